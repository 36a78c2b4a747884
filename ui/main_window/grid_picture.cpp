#include "ui/main_window/grid_picture.h"

#include <algorithm>

namespace ui {

GridPicture PictureOf(const core::GridLayout& layout, std::optional<std::size_t> selectedRecord) {
    GridPicture picture;
    for (int y = 0; y < core::kGridSize; ++y) {
        for (int x = 0; x < core::kGridSize; ++x) {
            picture.Covering[static_cast<std::size_t>(y * core::kGridSize + x)] =
                static_cast<std::uint16_t>(layout.CoverCount(x, y));
        }
    }
    if (selectedRecord && *selectedRecord < layout.RecordCount()) {
        const core::GridRect covered = layout.CoveredBy(*selectedRecord);
        if (!covered.Empty()) picture.Selected = covered;
    }
    return picture;
}

}  // namespace ui
