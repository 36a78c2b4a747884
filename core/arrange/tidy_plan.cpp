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

    // Once a footprint fits nowhere it never will: the taken cells only grow.
    std::array<bool, (kGridSize + 1) * (kGridSize + 1)> full{};
    for (const ToPlace& next : toPlace) {
        const GridRect footprint = layout.FootprintOf(next.Record);
        const Footprint size{footprint.W, footprint.H};
        if (taken.Fits(size, footprint.X, footprint.Y)) {
            taken.Take(footprint);
            continue;
        }
        bool& knownFull = full[static_cast<std::size_t>(std::min(size.ItemW, kGridSize) * (kGridSize + 1) +
                                                        std::min(size.ItemH, kGridSize))];
        const std::optional<Cell> cell = knownFull ? std::nullopt : taken.FirstFit(size);
        if (!cell) {
            knownFull = true;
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
