// Two states of a stash side by side: which records were added, removed, moved to another cell
// or changed, each with its cell and the name the database gives it. Records are paired by
// their bytes, not by where they stand in the file, so a reordered file is the same stash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/database/entry_table.h"
#include "core/identify/template_index.h"
#include "core/stash/stash_file.h"

namespace core {

// One scanned stash: the file's bytes and its records as ScanStash lists them.
struct ScannedStash {
    std::span<const std::uint8_t> Bytes;
    std::span<const StashItem> Items;
};

struct ComparedRecord {
    std::size_t Record;  // index into the Items of the stash it comes from
    int X, Y;            // its cell
    std::string Name;    // the database entry's name when the index knows the record, else empty
};

struct MovedRecord {
    ComparedRecord From;  // in a
    ComparedRecord To;    // in b
};

// The same template, other bytes.
struct ChangedRecord {
    ComparedRecord Before;
    ComparedRecord After;
};

struct StashDifference {
    std::vector<ComparedRecord> Added;    // in b only (indices into b)
    std::vector<ComparedRecord> Removed;  // in a only (indices into a)
    std::vector<MovedRecord> Moved;
    std::vector<ChangedRecord> Changed;

    bool Same() const;  // nothing in any list
};

// Pairs the records of a and b, each record at most once, in three rounds over those still
// unpaired: equal bytes (the cell included) are the same record; bytes equal but for the bits
// that hold the cell are a move; two records the index takes for the same entry are a change.
// What is left is added or removed. Within a round the lowest indices pair first, so of two
// equal records in a against one in b the first is kept and the second removed. Records
// shorter than seven bytes hold no cell of their own and pair by their bytes alone. Every list
// is in record order (Moved and Changed by the record in a).
//
// In stashes as ScanStash lists them, two records of one template differ in their cells
// alone: the record start fixes the other bits of bytes 5 and 6. There a change cannot occur;
// it shows only for records listed otherwise.
StashDifference CompareStashes(const ScannedStash& a, const ScannedStash& b, const TemplateIndex& index,
                               const EntryTable& entries);

}  // namespace core
