// The byte work of an import: the stash with its record count raised and copies of one record
// appended, each carrying the cell it is placed at. An import is refused rather than written
// whenever the result would not read back as the old records followed by the copies.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/import/import_plan.h"

namespace core {

// Why an import was refused, in the order the checks are made.
enum class ImportRefusal {
    None,
    OddLength,        // the record text has an odd number of characters
    NotHex,           // a character other than 0-9, A-F, a-f (blanks and line breaks included)
    TooShort,         // fewer than 14 characters: the copies would lack their position bytes
    CountOutOfRange,  // count below 0 or above the MaxCount of footprint and start cell
    NotAStash,        // the stash is shorter than its four-byte header or lacks the "JM" mark
    RecordCountFull,  // header count below 0, or header count + count above 32767
    RowByteOverflow,  // byte 6 of the record plus the row part of some copy's cell exceeds 255
    // The result would not scan as Loaded with the old records followed by the copies: the
    // record is no record start once placed, its bytes hold a record start, appending reveals
    // one in the old stash's tail, or the old stash itself does not scan as Loaded.
    WouldBreakStash,
};

struct ImportResult {
    ImportRefusal Refusal;
    std::vector<std::uint8_t> Bytes;  // the whole new stash; empty unless Refusal is None
};

// The stash with count copies of the record appended in PlaceCopies order: its header count
// raised by count, each copy's byte 5 and byte 6 set for its cell, every other byte taken from
// recordText (UTF-8; two hex digits a byte, either case). A count of 0 gives the stash
// unchanged. Refusals come back as values; the stash is never read past its end.
ImportResult BuildImport(std::span<const std::uint8_t> stash, std::string_view recordText, Footprint size,
                         int StartX, int StartY, int count);

// The same with the copies' cells given (one copy a cell, in that order), as an import into
// free places only takes them: CountOutOfRange when a copy's footprint would reach past the
// grid's right or bottom edge, every other check as BuildImport makes it.
ImportResult BuildImportAt(std::span<const std::uint8_t> stash, std::string_view recordText, Footprint size,
                           std::span<const Cell> cells);

}  // namespace core
