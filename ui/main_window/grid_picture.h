// What the grid paints, as values: how many records cover each cell (tinted, red where two or
// more overlap), the selected records' footprints (outlined), named records' names, the copies
// an import would place (filled in the preview colour, numbered, red where they would cover an
// existing record or each other), all beneath the lines and marks; and over them the outlines
// of records or an entry being dragged (green where free, red where they would clash). A search
// fades what does not match and outlines what does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "core/grid/grid_layout.h"
#include "core/grid/move_preview.h"
#include "core/grid/plan_preview.h"

namespace ui {

struct PreviewCopy {
    core::GridRect Covered;
    int Number;  // 1, 2, ... in placement order

    friend bool operator==(const PreviewCopy&, const PreviewCopy&) = default;
};

// A named record's footprint, where its name is written.
struct GridName {
    core::GridRect Covered;
    QString Name;

    friend bool operator==(const GridName&, const GridName&) = default;
};

// A footprint following the pointer (a drag of records, or of a database entry).
struct GridOutline {
    core::GridRect At;  // not cut to the grid
    bool Clash;         // red: it would leave the grid or cover a record that stays

    friend bool operator==(const GridOutline&, const GridOutline&) = default;
};

struct GridPicture {
    std::array<std::uint16_t, core::kGridSize * core::kGridSize> Covering{};  // cell y * 10 + x
    std::optional<core::GridRect> Selected;
    std::vector<core::GridRect> AlsoSelected;  // the other selected records, outlined the same way
    std::vector<PreviewCopy> Preview;
    std::array<bool, core::kGridSize * core::kGridSize> PreviewClash{};
    std::vector<GridName> Names;
    std::vector<GridOutline> Outlines;
    std::optional<core::GridRect> Band;  // the cells a Shift+drag spans
    // A search from the find bar: cells covered only by records that do not match are faded,
    // the footprints of those that match outlined.
    std::array<bool, core::kGridSize * core::kGridSize> Faded{};
    std::vector<core::GridRect> Matched;
    std::size_t OffGrid = 0;  // how many records lie off the grid

    friend bool operator==(const GridPicture&, const GridPicture&) = default;
};

// The stash's layers: every record's footprint, the selected record's outline, and an import's
// preview when there is one.
GridPicture PictureOf(const core::GridLayout& layout, std::optional<std::size_t> selectedRecord,
                      const core::PlanPreview* preview = nullptr);

// The names to write on the grid: for each footprint that named records cover, the name of the
// first of them in file order, unless it lies on a footprint named before it.
std::vector<GridName> NamesOf(const core::GridLayout& layout, const core::EntryTable& entries);

// The search layer for matches (one byte a record of layout, 1 for a match): each matching
// footprint once, and every covered cell that no match covers faded.
void AddSearchLayer(GridPicture& picture, const core::GridLayout& layout, std::span<const std::uint8_t> matches);

// The outlines of records moved as shown.
std::vector<GridOutline> OutlinesOf(std::span<const core::MovedFootprint> moved);

}  // namespace ui
