#include "ui/main_window/grid_picture.h"

#include <map>
#include <tuple>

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

std::vector<GridName> NamesOf(const core::GridLayout& layout, const core::EntryTable& entries) {
    // A stash holds many records on few cells: each footprint is named once.
    std::map<std::tuple<int, int, int, int>, std::size_t> firstNamed;
    for (std::size_t record = 0; record < layout.RecordCount(); ++record) {
        const std::optional<std::size_t> entry = layout.EntryOf(record);
        const core::GridRect covered = layout.CoveredBy(record);
        if (!entry || covered.Empty() || *entry >= entries.size()) continue;
        firstNamed.try_emplace({covered.Y, covered.X, covered.W, covered.H}, *entry);
    }
    std::vector<GridName> names;
    for (const auto& [rect, entry] : firstNamed) {
        const std::string_view name = entries[entry].Name;
        if (name.empty()) continue;
        const auto& [y, x, w, h] = rect;
        names.push_back(GridName{core::GridRect{x, y, w, h}, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))});
    }
    return names;
}

std::vector<GridOutline> OutlinesOf(std::span<const core::MovedFootprint> moved) {
    std::vector<GridOutline> outlines;
    outlines.reserve(moved.size());
    for (const core::MovedFootprint& m : moved) outlines.push_back(GridOutline{m.At, m.Clash});
    return outlines;
}

}  // namespace ui
