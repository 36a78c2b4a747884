// Records shown where a drag or a key would move them, before anything is written: each
// footprint at its new cell, and whether it would lie free there. A footprint clashes when it
// would leave the grid or cover a record that does not move with it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/grid/grid_layout.h"

namespace core {

struct MovedFootprint {
    std::size_t Record;
    GridRect At;  // the footprint at its new cell, not cut to the grid
    bool Clash;   // leaves the grid or covers a record that stays

    friend bool operator==(const MovedFootprint&, const MovedFootprint&) = default;
};

// Each record (whose own cell lies on the grid; others are left out) moved by (dx, dy).
std::vector<MovedFootprint> PreviewMove(const GridLayout& layout, std::span<const std::size_t> records, int dx, int dy);

// True when every record's own cell would lie on the grid, where a move can take it (its
// footprint may still reach past the edge, which is shown as a clash).
bool OwnCellsOnGrid(std::span<const MovedFootprint> moved);

// One footprint, of an entry dropped in at cell (x, y): clashes as a moved record does.
MovedFootprint PreviewDrop(const GridLayout& layout, int width, int height, int x, int y);

}  // namespace core
