#include "core/stash/stash_file.h"

#include <algorithm>

#include "core/stash/record_search.h"

namespace core {
namespace {

// Records are at least one byte apart and the first one starts right after the header, so a
// file has at most this many: enough to reserve the list once instead of growing it.
std::size_t MostRecordsIn(std::size_t size) {
    const std::size_t lastTested = size >= kHeaderSize + kSignatureSize ? size - kSignatureSize : 0;
    return lastTested >= kHeaderSize ? lastTested - kHeaderSize + 1 : 0;
}

}  // namespace

bool IsRecordStart(std::span<const std::uint8_t> bytes, std::size_t p) {
    if (p >= bytes.size() || bytes.size() - p < kSignatureSize) return false;
    return record_search_detail::SignatureAt(bytes.data() + p);
}

Position DecodePosition(std::span<const std::uint8_t> bytes, std::size_t p) {
    const unsigned b5 = bytes[p + 5];
    const unsigned b6 = bytes[p + 6];
    return Position{static_cast<int>((b5 & 0x3Fu) >> 2), static_cast<int>((b5 >> 6) + (b6 & 0x07u) * 4)};
}

int ReadHeaderCount(std::span<const std::uint8_t> bytes) {
    const auto raw = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    return static_cast<std::int16_t>(raw);
}

ScanResult ScanStash(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || bytes[0] != kMarkFirst || bytes[1] != kMarkSecond) {
        return ScanResult{ScanOutcome::BadMark, 0, {}, 0, {}};
    }
    ScanResult result{ScanOutcome::Loaded, ReadHeaderCount(bytes), {}, 0, {}};
    // The first record start decides whether there are records at all; one anywhere but right
    // after the header rejects the file. The last six bytes are never tested, so the last
    // record is at least seven bytes long.
    const std::size_t first = NextRecordStart(bytes, kHeaderSize);
    if (first != bytes.size()) {
        if (first != kHeaderSize) return ScanResult{ScanOutcome::BadFirstRecord, result.HeaderCount, {}, 0, {}};
        result.Items.reserve(std::min(kMaxListedItems, MostRecordsIn(bytes.size())));
        // Each start ends the record before it; the list keeps the first kMaxListedItems, while
        // the count and the cells take in every record of the file. The state lives in locals
        // so that the per-record work stays in registers.
        std::vector<StashItem>& items = result.Items;
        std::uint64_t found = 0;
        std::uint32_t cellRows[kGridRows] = {};  // bit x of row y: cell (x, y) holds a record
        std::size_t start = kHeaderSize;
        const auto endRecordAt = [&](std::size_t end) {
            const Position cell = DecodePosition(bytes, start);
            cellRows[cell.Y] |= 1u << cell.X;
            if (found < kMaxListedItems) items.push_back(StashItem{cell.X, cell.Y, start, end - start});
            ++found;
            start = end;
            return true;
        };
        ForEachRecordStart(bytes, kHeaderSize + 1, endRecordAt);
        endRecordAt(bytes.size());  // the last record runs to the end of the file
        result.FoundCount = found;
        for (int y = 0; y < kGridRows; ++y) {
            for (int x = 0; x < kGridColumns; ++x) {
                if ((cellRows[y] >> x) & 1u) result.Cells.set(CellBit(x, y));
            }
        }
    }
    const bool countMatches = result.HeaderCount >= 0 &&
                              result.FoundCount == static_cast<std::uint64_t>(result.HeaderCount);
    result.Outcome = countMatches ? ScanOutcome::Loaded : ScanOutcome::CountMismatch;
    return result;
}

EncodeStatus EncodePosition(std::span<std::uint8_t> record, int x, int y) {
    if (record.size() < kSignatureSize) return EncodeStatus::RecordTooShort;
    const int rowByte = record[6] + y / 4;
    if (rowByte > 0xFF) return EncodeStatus::RowByteOverflow;
    record[5] = static_cast<std::uint8_t>((x * 4 + (y % 4) * 64) & 0xFF);
    record[6] = static_cast<std::uint8_t>(rowByte);
    return EncodeStatus::Ok;
}

}  // namespace core
