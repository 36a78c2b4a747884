#include "ui/main_window/grid_picture.h"

namespace ui {

GridPicture PictureOf(const core::GridLayout& layout, std::optional<std::size_t> selectedRecord,
                      const core::PlanPreview* preview) {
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
    if (preview) {
        for (std::size_t i = 0; i < preview->Copies.size(); ++i) {
            picture.Preview.push_back(PreviewCopy{preview->Copies[i], static_cast<int>(i) + 1});
        }
        picture.PreviewClash = preview->Clash;
    }
    return picture;
}

}  // namespace ui
