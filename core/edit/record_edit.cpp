#include "core/edit/record_edit.h"

#include <algorithm>
#include <optional>

#include "core/stash/record_search.h"

namespace core {
namespace {

EditResult Refuse(EditRefusal why) { return EditResult{why, {}}; }

// The scan is Loaded and describes these bytes: its records lie back to back from the header
// to the end of the file, as many as the header says.
bool ScanFitsBytes(std::span<const std::uint8_t> bytes, const ScanResult& scan) {
    if (scan.Outcome != ScanOutcome::Loaded || bytes.size() < kHeaderSize) return false;
    if (scan.HeaderCount < 0 || scan.Items.size() != static_cast<std::size_t>(scan.HeaderCount)) return false;
    if (ReadHeaderCount(bytes) != scan.HeaderCount) return false;
    std::size_t next = kHeaderSize;
    for (const StashItem& item : scan.Items) {
        if (item.Offset != next || item.Size == 0) return false;
        next += item.Size;
    }
    return scan.Items.empty() || next == bytes.size();
}

// True when the record starts of bytes, past the header, are exactly the offsets given (in
// increasing order, the first of them right after the header): then the file scans as Loaded
// with those records, provided its header counts them.
bool StartsExactlyAt(std::span<const std::uint8_t> bytes, const std::vector<std::size_t>& starts) {
    std::size_t found = 0;
    const bool walked = ForEachRecordStart(bytes, kHeaderSize, [&](std::size_t p) {
        if (found == starts.size() || starts[found] != p) return false;
        ++found;
        return true;
    });
    return walked && found == starts.size();
}

void WriteHeaderCount(std::vector<std::uint8_t>& stash, std::size_t count) {
    stash[2] = static_cast<std::uint8_t>(count & 0xFF);
    stash[3] = static_cast<std::uint8_t>(count >> 8);
}

bool OnGrid(int value) { return value >= 0 && value < kEditGridSize; }

}  // namespace

EditResult MoveRecords(std::span<const std::uint8_t> bytes, const ScanResult& scan, std::span<const RecordMove> moves) {
    if (!ScanFitsBytes(bytes, scan)) return Refuse(EditRefusal::NotLoaded);
    for (const RecordMove& move : moves) {
        if (move.Record >= scan.Items.size()) return Refuse(EditRefusal::NoSuchRecord);
    }
    for (const RecordMove& move : moves) {
        if (!OnGrid(move.X) || !OnGrid(move.Y)) return Refuse(EditRefusal::OffGrid);
    }

    // The first cell given for a record is the one it takes.
    std::vector<std::optional<Position>> target(scan.Items.size());
    for (const RecordMove& move : moves) {
        if (!target[move.Record]) target[move.Record] = Position{move.X, move.Y};
    }

    std::vector<std::uint8_t> result(bytes.begin(), bytes.end());
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (!target[i]) continue;
        const StashItem& item = scan.Items[i];
        // A record shorter than its position bytes shares them with the next record, which a move
        // must not touch.
        if (item.Size < kSignatureSize) return Refuse(EditRefusal::WouldBreakStash);
        const std::span<std::uint8_t> record = std::span(result).subspan(item.Offset, item.Size);
        NeutralisePosition(record);
        if (EncodePosition(record, target[i]->X, target[i]->Y) != EncodeStatus::Ok) {
            return Refuse(EditRefusal::PositionOverflow);
        }
    }

    // Only bytes 5 and 6 of the moved records changed, so every record keeps its bytes exactly
    // when the record starts stay where they were; the moved ones must read their new cells.
    std::vector<std::size_t> starts;
    starts.reserve(scan.Items.size());
    for (const StashItem& item : scan.Items) starts.push_back(item.Offset);
    if (!StartsExactlyAt(result, starts)) return Refuse(EditRefusal::WouldBreakStash);
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (!target[i]) continue;
        const Position cell = DecodePosition(result, scan.Items[i].Offset);
        if (cell.X != target[i]->X || cell.Y != target[i]->Y) return Refuse(EditRefusal::WouldBreakStash);
    }
    return EditResult{EditRefusal::None, std::move(result)};
}

EditResult RemoveRecords(std::span<const std::uint8_t> bytes, const ScanResult& scan,
                         std::span<const std::size_t> records) {
    if (!ScanFitsBytes(bytes, scan)) return Refuse(EditRefusal::NotLoaded);
    std::vector<bool> removed(scan.Items.size(), false);
    std::size_t removedCount = 0;
    for (const std::size_t record : records) {
        if (record >= scan.Items.size()) return Refuse(EditRefusal::NoSuchRecord);
        if (!removed[record]) ++removedCount;
        removed[record] = true;
    }

    std::size_t removedBytes = 0;
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        if (removed[i]) removedBytes += scan.Items[i].Size;
    }
    std::vector<std::uint8_t> result;
    result.reserve(bytes.size() - removedBytes);
    result.assign(bytes.begin(), bytes.begin() + kHeaderSize);
    WriteHeaderCount(result, scan.Items.size() - removedCount);
    std::vector<std::size_t> starts;
    starts.reserve(scan.Items.size() - removedCount);
    // Runs of kept records are copied whole.
    for (std::size_t i = 0; i < scan.Items.size();) {
        if (removed[i]) {
            ++i;
            continue;
        }
        const std::size_t runStart = scan.Items[i].Offset;
        std::size_t runEnd = runStart;
        for (; i < scan.Items.size() && !removed[i]; ++i) {
            starts.push_back(result.size() + (scan.Items[i].Offset - runStart));
            runEnd = scan.Items[i].Offset + scan.Items[i].Size;
        }
        result.insert(result.end(), bytes.begin() + static_cast<std::ptrdiff_t>(runStart),
                      bytes.begin() + static_cast<std::ptrdiff_t>(runEnd));
    }

    // Where a cut brings two records together, the tail of the one before and the head of the
    // one after can form a record start: then a record would split in two.
    if (!StartsExactlyAt(result, starts)) return Refuse(EditRefusal::WouldBreakStash);
    return EditResult{EditRefusal::None, std::move(result)};
}

ScanResult ScanAfterEdit(std::span<const std::uint8_t> result, const ScanResult& before,
                         std::span<const std::size_t> removed) {
    ScanResult scan{ScanOutcome::Loaded, 0, {}, 0, {}};
    scan.Items.reserve(before.Items.size() - std::min(removed.size(), before.Items.size()));
    std::size_t next = kHeaderSize;
    auto cut = removed.begin();
    for (std::size_t r = 0; r < before.Items.size(); ++r) {
        if (cut != removed.end() && *cut == r) {
            while (cut != removed.end() && *cut == r) ++cut;  // repeated indices count once
            continue;
        }
        const std::size_t size = before.Items[r].Size;
        // Bytes that are not what an accepted edit gives get a scan of their own.
        if (!IsRecordStart(result, next)) return ScanStash(result);
        // A record shorter than seven bytes reads its cell from the one after it, which may have
        // changed: every cell is read from the result.
        const Position cell = DecodePosition(result, next);
        scan.Items.push_back(StashItem{cell.X, cell.Y, next, size});
        scan.Cells.set(CellBit(cell.X, cell.Y));
        next += size;
    }
    if (next != result.size() || (scan.Items.empty() && result.size() != kHeaderSize)) return ScanStash(result);
    scan.HeaderCount = static_cast<int>(scan.Items.size());
    scan.FoundCount = scan.Items.size();
    return scan;
}

}  // namespace core
