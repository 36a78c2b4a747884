/*
 * Turns records into places and per-cell cover counts, and answers the grid queries from them.
 * Building names each record through the index, stores its uncut footprint in places_ and adds the
 * part on the grid to counts_. AfterEdit reaches the same result from an earlier layout by adding
 * and taking away only what changed. The places, counts and off-grid list must describe the same
 * records, so a changed place needs its old cover taken away, its new cover added and the list
 * kept in step.
 */
#include "core/grid/grid_layout.h"

#include <algorithm>
#include <limits>

#include "core/import/import_plan.h"

namespace core {
namespace {

// The cells of a footprint on the grid; none when its own cell lies off the grid.
GridRect Cut(const GridRect& footprint) {
    // Only the far edges are tested, because a Place holds unsigned coordinates. The empty
    // rectangle makes the cover loops run zero times, and callers test for it to recognise a
    // record off the grid.
    if (footprint.X >= kGridSize || footprint.Y >= kGridSize) return {};
    // A footprint 3 wide at column 8 keeps min(3, 10 - 8) = 2 columns.
    return GridRect{footprint.X, footprint.Y, std::min(footprint.W, kGridSize - footprint.X),
                    std::min(footprint.H, kGridSize - footprint.Y)};
}

}  // namespace

// An entry whose Size does not parse still names the record, so EntryOf can return an entry for a
// record that merely covers its own cell.
template <typename Entries>
GridLayout::Naming GridLayout::LookUp(std::span<const std::uint8_t> bytes, const StashItem& item, const TemplateIndex& index,
                                      const Entries& entries) {
    const std::optional<std::size_t> entry = index.size() > 0 ? index.Find(ItemBytes(bytes, item)) : std::nullopt;
    const Footprint footprint = (entry ? ParseSizeCode(entries[*entry].Size) : std::nullopt).value_or(Footprint{1, 1});
    return Naming{entry ? static_cast<std::int32_t>(*entry) : -1, footprint.ItemW, footprint.ItemH};
}

// The index must have been built from these same entries, since the number it finds is used
// directly as a position in them.
template <typename Entries>
GridLayout GridLayout::BuildFrom(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                 const TemplateIndex& index, const Entries& entries) {
    GridLayout layout;
    layout.places_.reserve(items.size());
    const bool anyNames = index.size() > 0;  // spares a lookup a record when there is no database
    for (std::size_t r = 0; r < items.size(); ++r) {
        const StashItem& item = items[r];
        const std::optional<std::size_t> entry = anyNames ? index.Find(ItemBytes(bytes, item)) : std::nullopt;
        const Footprint footprint = entry ? ParseSizeCode(entries[*entry].Size).value_or(Footprint{1, 1}) : Footprint{1, 1};
        const Place place{entry ? static_cast<std::int32_t>(*entry) : -1, static_cast<std::uint8_t>(item.X),
                          static_cast<std::uint8_t>(item.Y), static_cast<std::uint8_t>(footprint.ItemW),
                          static_cast<std::uint8_t>(footprint.ItemH)};
        layout.places_.push_back(place);
        // Most records lie on the grid and cover their own cell alone.
        if (place.X < kGridSize && place.Y < kGridSize && place.W == 1 && place.H == 1) {
            // Cells are stored row by row: cell (3, 2) is at 2 * 10 + 3 = 23.
            std::uint16_t& count = layout.counts_[place.Y * kGridSize + place.X];
            // Stops at 65535 instead of wrapping to 0, which would show a crowded cell as free.
            if (count < std::numeric_limits<std::uint16_t>::max()) ++count;
            continue;
        }
        const GridRect covered = Cut(GridRect{place.X, place.Y, place.W, place.H});
        if (covered.Empty()) layout.offGrid_.push_back(static_cast<std::uint32_t>(r));
        for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
            for (int x = covered.X; x < covered.X + covered.W; ++x) {
                std::uint16_t& count = layout.counts_[y * kGridSize + x];
                if (count < std::numeric_limits<std::uint16_t>::max()) ++count;
            }
        }
    }
    return layout;
}

GridLayout GridLayout::Build(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                             const TemplateIndex& index, std::span<const DatabaseEntry> entries) {
    return BuildFrom(bytes, items, index, entries);
}

GridLayout GridLayout::Build(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                             const TemplateIndex& index, const EntryTable& entries) {
    return BuildFrom(bytes, items, index, entries);
}

// Has no cap, unlike the counting in BuildFrom: a capped count has lost its true value, so taking
// one away would give a wrong number. AfterEdit rules such layouts out before it calls this.
void GridLayout::Count(const Place& place, int step) {
    const GridRect covered = Cut(GridRect{place.X, place.Y, place.W, place.H});
    for (int y = covered.Y; y < covered.Y + covered.H; ++y) {
        for (int x = covered.X; x < covered.X + covered.W; ++x) counts_[y * kGridSize + x] = static_cast<std::uint16_t>(counts_[y * kGridSize + x] + step);
    }
}

// Each earlier record may appear at most once in from: the counts are adjusted on the basis that
// one old place becomes one new place.
GridLayout GridLayout::AfterEdit(const GridLayout& before, std::span<const std::size_t> from,
                                 std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                 const TemplateIndex& index, const EntryTable& entries) {
    const auto naming = [&](std::size_t r) {
        // kNewRecord is the largest size_t, so it fails the second test and leads to a lookup.
        if (r < from.size() && from[r] < before.places_.size()) {
            const Place& place = before.places_[from[r]];
            return Naming{place.Entry, place.W, place.H};
        }
        return LookUp(bytes, items[r], index, entries);
    };
    // Counts that may have been capped are counted afresh.
    const bool capped = std::ranges::any_of(before.counts_, [](std::uint16_t n) { return n == std::numeric_limits<std::uint16_t>::max(); });
    // With fewer than 65535 records no final count can reach the cap. Sums may pass the 16-bit
    // range on the way, while new records are in and removed ones not yet out, but they wrap back
    // to the exact value.
    if (capped || items.size() >= std::numeric_limits<std::uint16_t>::max()) return BuildFrom(bytes, items, index, entries);

    // The same records, some at other cells (a move): the layout before, those records changed.
    bool sameRecords = from.size() == items.size() && items.size() == before.places_.size();
    // Equal sizes are not enough: with from = {1, 0} two records swapped places, and each would
    // take the other's entry and footprint.
    for (std::size_t r = 0; sameRecords && r < from.size(); ++r) sameRecords = from[r] == r;
    if (sameRecords) {
        GridLayout layout = before;
        bool offGridChanged = false;
        for (std::size_t r = 0; r < items.size(); ++r) {
            Place& place = layout.places_[r];
            if (place.X == items[r].X && place.Y == items[r].Y) continue;
            // CoveredBy reads the stored place, so this test and the subtraction must come before
            // X and Y are overwritten. Testing again afterwards catches a record that leaves the
            // grid as well as one that returns to it.
            offGridChanged |= layout.CoveredBy(r).Empty();
            layout.Count(place, -1);
            place.X = static_cast<std::uint8_t>(items[r].X);
            place.Y = static_cast<std::uint8_t>(items[r].Y);
            layout.Count(place, +1);
            offGridChanged |= layout.CoveredBy(r).Empty();
        }
        // The list is made anew instead of patched, which keeps it in file order.
        if (offGridChanged) {
            layout.offGrid_.clear();
            for (std::size_t r = 0; r < layout.places_.size(); ++r) {
                if (layout.CoveredBy(r).Empty()) layout.offGrid_.push_back(static_cast<std::uint32_t>(r));
            }
        }
        return layout;
    }

    // Most records stay where they were: the counts change by the records that left, moved or came.
    GridLayout layout;
    std::copy(std::begin(before.counts_), std::end(before.counts_), std::begin(layout.counts_));
    layout.places_.resize(items.size());
    // Marks the earlier records that live on. Deleting record 2 of five gives from = {0, 1, 3, 4},
    // so kept[2] stays false and the last pass over the earlier places takes its cover away.
    std::vector<bool> kept(before.places_.size(), false);
    for (std::size_t r = 0; r < items.size(); ++r) {
        const StashItem& item = items[r];
        const Naming named = naming(r);
        const Place place{named.Entry, static_cast<std::uint8_t>(item.X), static_cast<std::uint8_t>(item.Y),
                          static_cast<std::uint8_t>(named.W), static_cast<std::uint8_t>(named.H)};
        layout.places_[r] = place;
        const bool wasThere = r < from.size() && from[r] < before.places_.size();
        if (wasThere) kept[from[r]] = true;
        const Place* old = wasThere ? &before.places_[from[r]] : nullptr;
        // The copied counts already include this cover, so an unchanged place needs no adjustment
        // even when its record number shifted.
        if (old && old->X == place.X && old->Y == place.Y && old->W == place.W && old->H == place.H) continue;
        if (old) layout.Count(*old, -1);
        layout.Count(place, +1);
    }
    for (std::size_t r = 0; r < before.places_.size(); ++r) {
        if (!kept[r]) layout.Count(before.places_[r], -1);
    }
    // Needed even when no record moved, since a removal or insertion renumbers the records that
    // the list names.
    for (std::size_t r = 0; r < layout.places_.size(); ++r) {
        if (layout.CoveredBy(r).Empty()) layout.offGrid_.push_back(static_cast<std::uint32_t>(r));
    }
    return layout;
}

// The record number is not checked here or in FootprintOf and CoveredBy; callers must keep it
// below RecordCount().
std::optional<std::size_t> GridLayout::EntryOf(std::size_t record) const {
    const std::int32_t entry = places_[record].Entry;
    if (entry < 0) return std::nullopt;
    return static_cast<std::size_t>(entry);
}

GridRect GridLayout::FootprintOf(std::size_t record) const {
    const Place& place = places_[record];
    return GridRect{place.X, place.Y, place.W, place.H};
}

GridRect GridLayout::CoveredBy(std::size_t record) const { return Cut(FootprintOf(record)); }

int GridLayout::CoverCount(int x, int y) const {
    if (x < 0 || y < 0 || x >= kGridSize || y >= kGridSize) return 0;
    return counts_[y * kGridSize + x];
}

// The count spares empty cells and cells outside the grid the pass over all records. That pass
// runs in ascending order, which Pick relies on to step through the covering records in file
// order.
std::vector<std::uint32_t> GridLayout::CoveringAt(int x, int y) const {
    std::vector<std::uint32_t> records;
    if (CoverCount(x, y) == 0) return records;
    for (std::size_t r = 0; r < places_.size(); ++r) {
        if (CoveredBy(r).Contains(x, y)) records.push_back(static_cast<std::uint32_t>(r));
    }
    return records;
}

}  // namespace core
