/*
 * Works out what the grid should paint, as plain data without any drawing. PictureOf builds the
 * base picture from the layout, the selection and an optional import preview; AddSearchLayer then
 * adds search hits to that same picture and needs its cover counts in place. NamesOf and
 * OutlinesOf stand apart and produce the name captions and the outlines of moved records.
 */
#include "ui/main_window/grid_picture.h"

#include <algorithm>

namespace ui {
namespace {

// The comparisons are strict, so rectangles that only share an edge don't intersect: X 0 with W 2
// ends where X 2 begins.
bool Intersect(const core::GridRect& a, const core::GridRect& b) {
    return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

}  // namespace

GridPicture PictureOf(const core::GridLayout& layout, std::optional<std::size_t> selectedRecord,
                      const core::PlanPreview* preview) {
    GridPicture picture;
    for (int y = 0; y < core::kGridSize; ++y) {
        for (int x = 0; x < core::kGridSize; ++x) {
            picture.Covering[static_cast<std::size_t>(y * core::kGridSize + x)] =
                static_cast<std::uint16_t>(layout.CoverCount(x, y));
        }
    }
    picture.OffGrid = layout.OffGridRecords().size();
    // A record index past the layout's end is ignored, and so is a record that covers no cell;
    // Selected then stays as it was by default.
    if (selectedRecord && *selectedRecord < layout.RecordCount()) {
        const core::GridRect covered = layout.CoveredBy(*selectedRecord);
        if (!covered.Empty()) picture.Selected = covered;
    }
    if (preview) {
        for (std::size_t i = 0; i < preview->Copies.size(); ++i) {
            // Copies are numbered from 1 in the preview's order.
            picture.Preview.push_back(PreviewCopy{preview->Copies[i], static_cast<int>(i) + 1});
        }
        picture.PreviewClash = preview->Clash;
    }
    return picture;
}

void AddSearchLayer(GridPicture& picture, const core::GridLayout& layout, std::span<const std::uint8_t> matches) {
    std::array<bool, core::kGridSize * core::kGridSize> matched{};
    // The two lengths may differ; records without a match flag count as not matching.
    const std::size_t count = std::min(layout.RecordCount(), matches.size());
    for (std::size_t record = 0; record < count; ++record) {
        if (matches[record] == 0) continue;
        const core::GridRect covered = layout.CoveredBy(record);
        // Records stacked on the same footprint add it once. Skipping the repeat loses nothing,
        // since the first one already marked its cells.
        if (covered.Empty() || std::ranges::find(picture.Matched, covered) != picture.Matched.end()) continue;
        picture.Matched.push_back(covered);
        for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
            for (int x = covered.X; x < covered.X + covered.W; ++x) matched[static_cast<std::size_t>(y * core::kGridSize + x)] = true;
        }
    }
    // A covered cell fades unless a matching record lies on it, so a search without hits fades
    // every covered cell. Empty cells never fade.
    for (std::size_t cell = 0; cell < picture.Faded.size(); ++cell) picture.Faded[cell] = picture.Covering[cell] > 0 && !matched[cell];
}

std::vector<GridName> NamesOf(const core::GridLayout& layout, const core::EntryTable& entries) {
    // A stash holds many records on few cells: each footprint is named once, by its first record
    // in file order; a footprint lying on one already named keeps quiet, so that names never
    // write over each other.
    // A footprint cut to the grid is one of 10 x 10 cells times 10 x 10 sizes.
    constexpr int kSizes = core::kGridSize + 1;
    // Width and height run up to the full grid size, hence one more value than there are cells
    // along a side.
    std::vector<bool> seen(core::kGridSize * core::kGridSize * kSizes * kSizes);
    std::vector<std::pair<core::GridRect, std::size_t>> named;
    for (std::size_t record = 0; record < layout.RecordCount(); ++record) {
        const std::optional<std::size_t> entry = layout.EntryOf(record);
        if (!entry || *entry >= entries.size()) continue;
        const core::GridRect covered = layout.CoveredBy(record);
        if (covered.Empty() || entries[*entry].Name.empty()) continue;
        // Packs the footprint into a unique index into seen. On a grid of 10, X 2, Y 3, W 2, H 1
        // gives ((32 * 11) + 2) * 11 + 1 = 3895; the largest possible index is 12099, the last of
        // 12100 slots.
        const auto key = static_cast<std::size_t>(((covered.Y * core::kGridSize + covered.X) * kSizes + covered.W) * kSizes + covered.H);
        if (seen[key]) continue;
        // Marked only after the checks above, so a record without an entry or a name doesn't keep
        // a later named one on the same footprint from being shown.
        seen[key] = true;
        named.emplace_back(covered, *entry);
    }
    std::vector<GridName> names;
    for (const auto& [covered, entry] : named) {
        // Only names already kept are compared. If B overlaps A and is dropped, C may still be
        // named where it overlaps B alone.
        const bool overlaps = std::ranges::any_of(names, [&](const GridName& other) { return Intersect(covered, other.Covered); });
        if (overlaps) continue;
        const std::string_view name = entries[entry].Name;
        names.push_back(GridName{covered, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))});
    }
    return names;
}

// One outline per moved footprint, in the same order, each keeping its own clash flag.
std::vector<GridOutline> OutlinesOf(std::span<const core::MovedFootprint> moved) {
    std::vector<GridOutline> outlines;
    outlines.reserve(moved.size());
    for (const core::MovedFootprint& m : moved) outlines.push_back(GridOutline{m.At, m.Clash});
    return outlines;
}

}  // namespace ui
