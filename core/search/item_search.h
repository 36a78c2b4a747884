// Finding items by what the user types: each row's searchable text (a database entry's name,
// footprint and description, or a stash record's name, footprint and description through the
// entry naming it) and its data as hex are folded once when the index is built, so that a
// keystroke costs one pass over the folded text and no allocation a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/entry_table.h"
#include "core/grid/grid_layout.h"
#include "core/stash/stash_file.h"

namespace core {

// What the user typed, folded as the rows are: ASCII letters lower-cased (other characters,
// Chinese among them, compared as they are). Hex is the typed text without blanks, lower-cased,
// when what remains is hex digits only; empty otherwise, and then no row matches by its data.
struct SearchQuery {
    std::string Text;
    std::string Hex;

    bool Empty() const { return Text.empty(); }
};

// The query for a typed text (UTF-8). Leading and trailing blanks are ignored.
SearchQuery PrepareQuery(std::string_view typed);

class SearchIndex {
public:
    SearchIndex() = default;

    // Row i is entry i: its name, footprint and description, and its Data as hex.
    static SearchIndex ForEntries(const EntryTable& entries);
    static SearchIndex ForEntries(std::span<const DatabaseEntry> entries);
    // Row i is record i of items (the file's bytes given): the name, footprint and description
    // of the entry that layout says names it (none for an unknown record), and its bytes as hex.
    static SearchIndex ForRecords(std::span<const std::uint8_t> bytes, std::span<const StashItem> items,
                                  const GridLayout& layout, const EntryTable& entries);

    std::size_t RowCount() const { return rowCount_; }

    // Whether each row contains the query in its text or (query.Hex not empty) in its hex: one
    // byte a row, 1 for a match. Every row matches an empty query.
    std::vector<std::uint8_t> Match(const SearchQuery& query) const;

private:
    // Folded rows back to back, each field ended by a byte no one types, so that a query never
    // matches across fields or rows; row i is Text[Starts[i], Starts[i + 1]).
    struct Folded {
        std::string Text;
        std::vector<std::size_t> Starts;
    };
    template <typename Entries>
    static SearchIndex FromEntries(const Entries& entries);
    // Marks the rows of folded holding needle; a hit inside a row skips the rest of that row.
    static void MarkRows(const Folded& folded, std::string_view needle, std::vector<std::uint8_t>& matches);

    std::size_t rowCount_ = 0;
    Folded text_;  // name, footprint and description
    Folded hex_;   // the data
};

}  // namespace core
