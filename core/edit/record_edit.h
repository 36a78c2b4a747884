// Edits of single records in a loaded stash: moving records to other cells and cutting them
// out. Like an import, an edit is bytes in and bytes (or a refusal) out, and it is refused
// rather than built whenever its result would not scan back to exactly the records expected:
// a changed position byte, or two records brought together by a cut, can make a record start
// appear where there was none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/stash/stash_file.h"

namespace core {

// Record: an index into ScanResult::Items; X, Y: the cell it moves to.
struct RecordMove {
    std::size_t Record;
    int X;
    int Y;
};

// Why an edit was refused, in the order the checks are made.
enum class EditRefusal {
    None,
    NotLoaded,         // the scan is not Loaded: the file's count disagrees with its records
    NoSuchRecord,      // an index past the scan's records
    OffGrid,           // a cell outside 0-9 on either axis
    PositionOverflow,  // the row would not fit the record's byte 6
    // The result would not scan as Loaded with exactly the expected records: the moved ones at
    // their new cells, the removed ones gone, every other record's bytes unchanged and in order.
    WouldBreakStash,
};

struct EditResult {
    EditRefusal Refusal;
    std::vector<std::uint8_t> Bytes;  // the whole new stash; empty when refused
};

inline constexpr int kEditGridSize = 10;  // cells 0-9 on each axis, the grid the tool shows

// The stash with each listed record's bytes 5 and 6 rewritten for its new cell and nothing
// else changed. A record listed twice moves once, to the first cell given for it.
EditResult MoveRecords(std::span<const std::uint8_t> bytes, const ScanResult& scan, std::span<const RecordMove> moves);

// The stash without the listed records' bytes and with its header count lowered by their
// number. A record listed twice counts once.
EditResult RemoveRecords(std::span<const std::uint8_t> bytes, const ScanResult& scan,
                         std::span<const std::size_t> records);

// What ScanStash gives for the bytes of an accepted edit of before's stash: the records that
// were not removed (removed sorted), back to back from the header, each cell read from result.
// Exact only for a result MoveRecords or RemoveRecords accepted, whose record starts they checked;
// it spares scanning the whole file again.
ScanResult ScanAfterEdit(std::span<const std::uint8_t> result, const ScanResult& before,
                         std::span<const std::size_t> removed);

}  // namespace core
