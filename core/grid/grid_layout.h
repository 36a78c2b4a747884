// What the 10 x 10 grid shows of a scanned stash: which records cover which cells. A record
// that the item database names covers its entry's footprint from its own cell (columns X to
// X + W - 1, rows Y to Y + H - 1, cut off at the grid's edge); an unknown record, or one whose
// entry's footprint is none of the offered codes, covers its own cell. A cell covered by two
// or more records is an overlap: the game then shows one of them, or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/database/entry_table.h"
#include "core/database/item_database.h"
#include "core/identify/template_index.h"
#include "core/stash/stash_file.h"

namespace core {

inline constexpr int kGridSize = 10;  // the grid shows columns and rows 0 to 9

// Cells [X, X + W) x [Y, Y + H) of the grid; empty (W or H of 0) for a record off the grid.
struct GridRect {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;

    bool Empty() const { return W <= 0 || H <= 0; }
    bool Contains(int x, int y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

class GridLayout {
public:
    GridLayout() = default;

    // The places of items (records of the file whose bytes are given), named through index
    // from entries.
    static GridLayout Build(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                            const TemplateIndex& index, std::span<const DatabaseEntry> entries);
    static GridLayout Build(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                            const TemplateIndex& index, const EntryTable& entries);

    // The layout after an edit that kept records' bytes but for their cells: record r of items
    // was record from[r] of before, whose entry and footprint it keeps; records past from, or
    // whose from is kNewRecord, are looked up as Build does. Spares a lookup a record.
    static constexpr std::size_t kNewRecord = static_cast<std::size_t>(-1);
    static GridLayout AfterEdit(const GridLayout& before, std::span<const std::size_t> from,
                                std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                const TemplateIndex& index, const EntryTable& entries);

    std::size_t RecordCount() const { return places_.size(); }
    // The database entry that names a record.
    std::optional<std::size_t> EntryOf(std::size_t record) const;
    // The cells a record covers, cut to the grid; empty when its own cell lies off the grid.
    GridRect CoveredBy(std::size_t record) const;
    // The record's footprint from its own cell, not cut to the grid.
    GridRect FootprintOf(std::size_t record) const;

    // How many records cover cell (x, y); 0 outside the grid.
    int CoverCount(int x, int y) const;
    bool IsOverlap(int x, int y) const { return CoverCount(x, y) >= 2; }
    // The records covering cell (x, y), in file order; empty outside the grid. Made on demand
    // (for a click or a tooltip), so that an open stores no list per cell.
    std::vector<std::uint32_t> CoveringAt(int x, int y) const;

    // The record a click on the cell picks: the first covering it in file order that counts
    // (see usable) when after is none or does not cover the cell, otherwise the next such record
    // after it, round to the first again. Nothing when no covering record counts.
    template <typename Usable>
    std::optional<std::size_t> Pick(int x, int y, std::optional<std::size_t> after, Usable usable) const;

    // The records whose own cell lies outside the grid, in file order.
    const std::vector<std::uint32_t>& OffGridRecords() const { return offGrid_; }

private:
    // The entry naming a record (-1: none) and its footprint's size.
    struct Naming {
        std::int32_t Entry;
        int W, H;
    };
    template <typename Entries>
    static Naming LookUp(std::span<const std::uint8_t> bytes, const StashItem& item, const TemplateIndex& index,
                         const Entries& entries);
    template <typename Entries>
    static GridLayout BuildFrom(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                const TemplateIndex& index, const Entries& entries);

    // Eight bytes a record, so that the layout of the largest stash stays small and quick to
    // make at every open.
    struct Place {
        std::int32_t Entry;      // -1: no entry names the record
        std::uint8_t X, Y, W, H;  // the own cell and the footprint, not cut to the grid
    };
    // Adds (step 1) or takes away (step -1) a place's cover from the counts.
    void Count(const Place& place, int step);

    std::vector<Place> places_;
    std::uint16_t counts_[kGridSize * kGridSize] = {};
    std::vector<std::uint32_t> offGrid_;
};

template <typename Usable>
std::optional<std::size_t> GridLayout::Pick(int x, int y, std::optional<std::size_t> after, Usable usable) const {
    const std::vector<std::uint32_t> records = CoveringAt(x, y);
    std::size_t from = 0;
    if (after) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i] == *after) from = i + 1;
        }
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::uint32_t record = records[(from + k) % records.size()];
        if (usable(record)) return record;
    }
    return std::nullopt;
}

}  // namespace core
