/*
 * Counts how many planned copies cover each cell, then compares those counts with the existing
 * layout.
 */
#include "core/grid/plan_preview.h"

#include <algorithm>

namespace core {

PlanPreview PreviewPlan(const ImportPlan& plan, const GridLayout& existing) {
    PlanPreview preview;
    std::array<int, kGridSize * kGridSize> planned{};
    for (const Cell& cell : plan.Cells) {
        // Skipping these keeps the indices below in range, so Copies can be shorter than the
        // plan's cells and the two must not be paired by index.
        if (cell.X < 0 || cell.Y < 0 || cell.X >= kGridSize || cell.Y >= kGridSize) continue;
        const GridRect copy{cell.X, cell.Y, std::min(plan.Size.ItemW, kGridSize - cell.X),
                            std::min(plan.Size.ItemH, kGridSize - cell.Y)};
        preview.Copies.push_back(copy);
        for (int y = copy.Y; y < copy.Y + copy.H; ++y) {
            for (int x = copy.X; x < copy.X + copy.W; ++x) ++planned[static_cast<std::size_t>(y * kGridSize + x)];
        }
    }
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            const int copies = planned[static_cast<std::size_t>(y * kGridSize + x)];
            if (copies == 0) continue;
            const bool overExisting = existing.CoverCount(x, y) > 0;
            // Adds one per copy: two copies over the same existing cell add 2, though Clash marks
            // that cell once.
            if (overExisting) preview.CellsOverExisting += copies;
            preview.Clash[static_cast<std::size_t>(y * kGridSize + x)] = overExisting || copies >= 2;
        }
    }
    return preview;
}

}  // namespace core
