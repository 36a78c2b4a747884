// What the grid paints beneath its lines and marks, as values: how many records cover each
// cell (tinted, red where two or more overlap), the selected record's footprint (outlined), and
// the copies an import would place (filled in the preview colour, numbered, red where they
// would cover an existing record or each other).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/grid/grid_layout.h"
#include "core/grid/plan_preview.h"

namespace ui {

struct PreviewCopy {
    core::GridRect Covered;
    int Number;  // 1, 2, ... in placement order

    friend bool operator==(const PreviewCopy&, const PreviewCopy&) = default;
};

struct GridPicture {
    std::array<std::uint16_t, core::kGridSize * core::kGridSize> Covering{};  // cell y * 10 + x
    std::optional<core::GridRect> Selected;
    std::vector<PreviewCopy> Preview;
    std::array<bool, core::kGridSize * core::kGridSize> PreviewClash{};

    friend bool operator==(const GridPicture&, const GridPicture&) = default;
};

// The stash's layers: every record's footprint, the selected record's outline, and an import's
// preview when there is one.
GridPicture PictureOf(const core::GridLayout& layout, std::optional<std::size_t> selectedRecord,
                      const core::PlanPreview* preview = nullptr);

}  // namespace ui
