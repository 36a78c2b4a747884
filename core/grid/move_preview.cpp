/*
 * Tests shifted or dropped footprints against a private copy of the layout's cover counts, leaving
 * the layout itself unchanged. PreviewMove first takes the moving records out of that copy, so
 * they clash neither with one another nor with the cells they leave; PreviewDrop tests against the
 * full counts.
 */
#include "core/grid/move_preview.h"

#include <algorithm>
#include <array>

namespace core {
namespace {

using Counts = std::array<int, kGridSize * kGridSize>;

// A width of 2 fits at column 8 (8 + 2 = 10) but not at column 9.
bool InsideGrid(const GridRect& r) { return r.X >= 0 && r.Y >= 0 && r.X + r.W <= kGridSize && r.Y + r.H <= kGridSize; }

// True when a cell of r on the grid is covered in counts.
bool CoversAny(const Counts& counts, const GridRect& r) {
    // A shifted footprint can start at a negative cell or end past the edge; clamping keeps the
    // index inside the array.
    for (int y = std::max(r.Y, 0); y < std::min(r.Y + r.H, kGridSize); ++y) {
        for (int x = std::max(r.X, 0); x < std::min(r.X + r.W, kGridSize); ++x) {
            if (counts[static_cast<std::size_t>(y * kGridSize + x)] > 0) return true;
        }
    }
    return false;
}

Counts CountsOf(const GridLayout& layout) {
    Counts counts{};
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) counts[static_cast<std::size_t>(y * kGridSize + x)] = layout.CoverCount(x, y);
    }
    return counts;
}

}  // namespace

std::vector<MovedFootprint> PreviewMove(const GridLayout& layout, std::span<const std::size_t> records, int dx, int dy) {
    // What stays: every record's cover less the moving ones'.
    Counts staying = CountsOf(layout);
    std::vector<std::size_t> moving;
    for (const std::size_t record : records) {
        // The range test must come first, as CoveredBy does not check its index.
        if (record >= layout.RecordCount() || layout.CoveredBy(record).Empty()) continue;
        // A record listed twice would be subtracted twice: on a cell it shares with a staying
        // record, 2 would drop to 0 and hide the clash.
        if (std::ranges::find(moving, record) != moving.end()) continue;
        moving.push_back(record);
        const GridRect covered = layout.CoveredBy(record);
        for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
            for (int x = covered.X; x < covered.X + covered.W; ++x) --staying[static_cast<std::size_t>(y * kGridSize + x)];
        }
    }
    std::vector<MovedFootprint> moved;
    moved.reserve(moving.size());
    // Runs after every moving record has been subtracted, otherwise an early footprint could clash
    // with one that moves later.
    for (const std::size_t record : moving) {
        GridRect at = layout.FootprintOf(record);
        at.X += dx;
        at.Y += dy;
        moved.push_back(MovedFootprint{record, at, !InsideGrid(at) || CoversAny(staying, at)});
    }
    return moved;
}

bool OwnCellsOnGrid(std::span<const MovedFootprint> moved) {
    return std::ranges::all_of(moved, [](const MovedFootprint& m) {
        return m.At.X >= 0 && m.At.Y >= 0 && m.At.X < kGridSize && m.At.Y < kGridSize;
    });
}

// Record is filled with 0 here and refers to no record of the layout.
MovedFootprint PreviewDrop(const GridLayout& layout, int width, int height, int x, int y) {
    const GridRect at{x, y, width, height};
    return MovedFootprint{0, at, !InsideGrid(at) || CoversAny(CountsOf(layout), at)};
}

}  // namespace core
