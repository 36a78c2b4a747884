// An import shown on the grid before it is written: where each planned copy goes, and which of
// its cells would cover an existing record's footprint or another planned copy.
#pragma once

#include <array>
#include <vector>

#include "core/grid/grid_layout.h"
#include "core/import/import_plan.h"

namespace core {

struct PlanPreview {
    std::vector<GridRect> Copies;                        // in placement order, cut to the grid
    std::array<bool, kGridSize * kGridSize> Clash{};     // cell y * 10 + x
    int CellsOverExisting = 0;                           // planned cells on an existing record's footprint

    friend bool operator==(const PlanPreview&, const PlanPreview&) = default;
};

PlanPreview PreviewPlan(const ImportPlan& plan, const GridLayout& existing);

}  // namespace core
