#include "core/arrange/tidy_plan.h"

#include <algorithm>
#include <array>

#include "core/grid/free_cells.h"

namespace core {
namespace {

bool OnGrid(const GridRect& r) { return r.X >= 0 && r.Y >= 0 && r.X + r.W <= kGridSize && r.Y + r.H <= kGridSize; }

// True when a cell of the record's cover is covered by another record too.
bool Overlaps(const GridLayout& layout, std::size_t record) {
    const GridRect covered = layout.CoveredBy(record);
    for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
        for (int x = covered.X; x < covered.X + covered.W; ++x) {
            if (layout.IsOverlap(x, y)) return true;
        }
    }
    return false;
}

// How many records still to be placed cover each cell.
class Pending {
public:
    void Count(const GridRect& covered, int step) {
        for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
            for (int x = covered.X; x < covered.X + covered.W; ++x) counts_[static_cast<std::size_t>(y * kGridSize + x)] += step;
        }
    }
    bool Clear(Footprint size, int x, int y) const {
        for (int row = y; row < y + size.ItemH; ++row) {
            for (int column = x; column < x + size.ItemW; ++column) {
                if (counts_[static_cast<std::size_t>(row * kGridSize + column)] > 0) return false;
            }
        }
        return true;
    }

private:
    std::array<int, kGridSize * kGridSize> counts_{};
};

// The first cell in reading order where the footprint fits the taken cells and covers no
// pending record.
std::optional<Cell> FirstFit(const TakenCells& taken, const Pending& pending, Footprint size) {
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            if (taken.Fits(size, x, y) && pending.Clear(size, x, y)) return Cell{x, y};
        }
    }
    return std::nullopt;
}

struct ToPlace {
    std::size_t Record;
    bool Overlapping;
    int Area;
};

}  // namespace

TidyPlan PlanTidy(const GridLayout& layout) {
    TidyPlan plan;
    TakenCells taken;
    std::vector<ToPlace> toPlace;
    for (std::size_t r = 0; r < layout.RecordCount(); ++r) {
        if (layout.CoveredBy(r).Empty()) {
            plan.OffGrid.push_back(r);
            continue;
        }
        const GridRect footprint = layout.FootprintOf(r);
        const bool overlapping = Overlaps(layout, r);
        if (OnGrid(footprint) && !overlapping) {
            taken.Take(footprint);  // lies free: stays, and holds its cells against the rest
            continue;
        }
        toPlace.push_back({r, overlapping, footprint.W * footprint.H});
    }
    std::ranges::stable_sort(toPlace, [](const ToPlace& a, const ToPlace& b) {
        if (a.Overlapping != b.Overlapping) return a.Overlapping;
        return a.Area > b.Area;
    });

    // The cover of the records still to be placed: no record moves onto those cells, since one of
    // them may find no room and stay.
    Pending pending;
    for (const ToPlace& next : toPlace) pending.Count(layout.CoveredBy(next.Record), 1);
    for (const ToPlace& next : toPlace) {
        const GridRect footprint = layout.FootprintOf(next.Record);
        pending.Count(layout.CoveredBy(next.Record), -1);
        const Footprint size{footprint.W, footprint.H};
        if (taken.Fits(size, footprint.X, footprint.Y)) {
            taken.Take(footprint);
            continue;
        }
        const std::optional<Cell> cell = FirstFit(taken, pending, size);
        if (!cell) {
            plan.NoRoom.push_back(next.Record);
            taken.Take(footprint);
            continue;
        }
        plan.Moves.push_back(RecordMove{next.Record, cell->X, cell->Y});
        taken.Take(GridRect{cell->X, cell->Y, size.ItemW, size.ItemH});
    }
    std::ranges::sort(plan.Moves, {}, &RecordMove::Record);
    std::ranges::sort(plan.NoRoom);
    return plan;
}

}  // namespace core
