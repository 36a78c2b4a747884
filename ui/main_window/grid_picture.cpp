#include "ui/main_window/grid_picture.h"

#include <algorithm>

namespace ui {

GridPicture PictureOf(const core::GridLayout& layout, std::optional<std::size_t> selectedRecord) {
    GridPicture picture;
    for (int y = 0; y < core::kGridSize; ++y) {
        for (int x = 0; x < core::kGridSize; ++x) {
            const std::size_t covering = layout.CoveringAt(x, y).size();
            picture.Covering[static_cast<std::size_t>(y * core::kGridSize + x)] =
                static_cast<std::uint16_t>(std::min<std::size_t>(covering, 0xFFFF));
        }
    }
    if (selectedRecord && *selectedRecord < layout.Places().size()) {
        const core::GridRect& covered = layout.Places()[*selectedRecord].Covered;
        if (!covered.Empty()) picture.Selected = covered;
    }
    return picture;
}

}  // namespace ui
