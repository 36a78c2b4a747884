#include "core/grid/grid_layout.h"

#include <algorithm>

#include "core/import/import_plan.h"

namespace core {
namespace {

GridRect Cover(const StashItem& item, std::optional<Footprint> size) {
    if (item.X >= kGridSize || item.Y >= kGridSize) return {};
    const Footprint footprint = size.value_or(Footprint{1, 1});
    return GridRect{item.X, item.Y, std::min(footprint.ItemW, kGridSize - item.X), std::min(footprint.ItemH, kGridSize - item.Y)};
}

}  // namespace

GridLayout GridLayout::Build(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                             const TemplateIndex& index, std::span<const DatabaseEntry> entries) {
    GridLayout layout;
    layout.places_.reserve(items.size());
    std::uint32_t counts[kGridSize * kGridSize] = {};
    for (std::size_t r = 0; r < items.size(); ++r) {
        const StashItem& item = items[r];
        RecordPlace place;
        place.Entry = index.Find(ItemBytes(bytes, item));
        const std::optional<Footprint> size = place.Entry ? ParseSizeCode(entries[*place.Entry].Size) : std::nullopt;
        place.Covered = Cover(item, size);
        place.OffGrid = place.Covered.Empty();
        if (place.OffGrid) layout.offGrid_.push_back(static_cast<std::uint32_t>(r));
        for (int y = place.Covered.Y; y < place.Covered.Y + place.Covered.H; ++y) {
            for (int x = place.Covered.X; x < place.Covered.X + place.Covered.W; ++x) ++counts[y * kGridSize + x];
        }
        layout.places_.push_back(place);
    }
    // Lists every cell's records in one buffer, in file order: counts first, then placing.
    for (int c = 0; c < kGridSize * kGridSize; ++c) layout.cellStart_[c + 1] = layout.cellStart_[c] + counts[c];
    layout.covering_.resize(layout.cellStart_[kGridSize * kGridSize]);
    std::uint32_t next[kGridSize * kGridSize];
    std::copy(std::begin(layout.cellStart_), std::end(layout.cellStart_) - 1, std::begin(next));
    for (std::size_t r = 0; r < layout.places_.size(); ++r) {
        const GridRect& covered = layout.places_[r].Covered;
        for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
            for (int x = covered.X; x < covered.X + covered.W; ++x) layout.covering_[next[y * kGridSize + x]++] = static_cast<std::uint32_t>(r);
        }
    }
    return layout;
}

std::span<const std::uint32_t> GridLayout::CoveringAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= kGridSize || y >= kGridSize) return {};
    const int c = y * kGridSize + x;
    return std::span(covering_).subspan(cellStart_[c], cellStart_[c + 1] - cellStart_[c]);
}

}  // namespace core
