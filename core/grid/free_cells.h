// Where an item of a footprint can go without covering anything: free places on the grid.
#pragma once

#include <optional>
#include <vector>

#include "core/grid/grid_layout.h"
#include "core/import/import_plan.h"

namespace core {

// True when the footprint placed at (x, y) lies wholly inside the grid and covers no cell that
// a record of layout covers.
bool LiesFree(const GridLayout& layout, Footprint footprint, int x, int y);

// The first cell in reading order (row 0 left to right, then row 1, ...) where the footprint
// lies free; nothing when there is none, or the footprint is less than one cell wide or high.
std::optional<Cell> FirstFreeCell(const GridLayout& layout, Footprint footprint);

// The import's places in the described order from the start cell (PlaceCopies up to the
// capacity from there) whose whole footprint lies free, in that order. The copies never cover
// one another, so each place is judged against the layout alone.
std::vector<Cell> FreePlaces(const GridLayout& layout, Footprint footprint, int startX, int startY);

}  // namespace core
