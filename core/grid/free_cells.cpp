/*
 * Answers where an item of a given footprint can lie on the grid. TakenCells::Of flattens a layout
 * into one flag per cell, row by row, and the searches test footprints against that snapshot, so
 * later changes to the layout do not show in it. Take marks further cells by hand.
 */
#include "core/grid/free_cells.h"

#include <algorithm>

namespace core {

TakenCells TakenCells::Of(const GridLayout& layout) {
    TakenCells cells;
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) cells.taken_[static_cast<std::size_t>(y * kGridSize + x)] = layout.CoverCount(x, y) > 0;
    }
    return cells;
}

bool TakenCells::Fits(Footprint footprint, int x, int y) const {
    if (footprint.ItemW < 1 || footprint.ItemH < 1 || x < 0 || y < 0) return false;
    // Subtracting from the grid size avoids the overflow that x plus the width could have for a
    // large x.
    if (x > kGridSize - footprint.ItemW || y > kGridSize - footprint.ItemH) return false;
    for (int row = y; row < y + footprint.ItemH; ++row) {
        for (int column = x; column < x + footprint.ItemW; ++column) {
            if (taken_[static_cast<std::size_t>(row * kGridSize + column)]) return false;
        }
    }
    return true;
}

// Scans row by row, so the topmost fit wins, and the leftmost within that row.
std::optional<Cell> TakenCells::FirstFit(Footprint footprint) const {
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            if (Fits(footprint, x, y)) return Cell{x, y};
        }
    }
    return std::nullopt;
}

// Parts of rect outside the grid are clipped: X -1 with W 3 marks columns 0 and 1.
void TakenCells::Take(const GridRect& rect) {
    for (int y = std::max(rect.Y, 0); y < std::min(rect.Y + rect.H, kGridSize); ++y) {
        for (int x = std::max(rect.X, 0); x < std::min(rect.X + rect.W, kGridSize); ++x) {
            taken_[static_cast<std::size_t>(y * kGridSize + x)] = true;
        }
    }
}

bool LiesFree(const GridLayout& layout, Footprint footprint, int x, int y) {
    return TakenCells::Of(layout).Fits(footprint, x, y);
}

std::optional<Cell> FirstFreeCell(const GridLayout& layout, Footprint footprint) {
    return TakenCells::Of(layout).FirstFit(footprint);
}

std::vector<Cell> FreePlaces(const GridLayout& layout, Footprint footprint, int startX, int startY) {
    const TakenCells taken = TakenCells::Of(layout);
    std::vector<Cell> places =
        PlaceCopies(footprint, startX, startY, ComputeCapacity(footprint, startX, startY).MaxCount);
    // The places were computed without regard to the layout, so those touching a taken cell are
    // dropped here, not moved.
    std::erase_if(places, [&](Cell cell) { return !taken.Fits(footprint, cell.X, cell.Y); });
    return places;
}

}  // namespace core
