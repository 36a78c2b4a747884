// Where an item of a footprint can go without covering anything: free places on the grid.
#pragma once

#include <array>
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

// The grid's cells as taken or free, for a planner that fills them as it goes.
class TakenCells {
public:
    // Every cell a record of layout covers.
    static TakenCells Of(const GridLayout& layout);

    // The footprint at (x, y) lies wholly inside the grid on free cells.
    bool Fits(Footprint footprint, int x, int y) const;
    // The first cell in reading order where the footprint fits.
    std::optional<Cell> FirstFit(Footprint footprint) const;
    // Marks the cells of rect on the grid as taken; the part past the grid is ignored.
    void Take(const GridRect& rect);

private:
    std::array<bool, kGridSize * kGridSize> taken_{};
};

}  // namespace core
