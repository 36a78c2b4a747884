#include "core/import/import_writer.h"

#include <algorithm>

#include "core/stash/record_search.h"
#include "core/stash/stash_file.h"

namespace core {
namespace {

// A copy needs its bytes 0 to 6: the signature's bytes and the two position bytes.
constexpr std::size_t kMinRecordTextSize = 2 * kSignatureSize;

ImportResult Refuse(ImportRefusal why) { return ImportResult{why, {}}; }

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void WriteHeaderCount(std::vector<std::uint8_t>& stash, int count) {
    stash[2] = static_cast<std::uint8_t>(count & 0xFF);
    stash[3] = static_cast<std::uint8_t>(count >> 8);
}

// True when ScanStash of result gives Loaded with the old stash's records, unchanged, followed
// by one record per copy. Counting record starts is enough and spares building every record's
// text. Appending makes the old stash's last six bytes testable as record starts for the first
// time, so they are checked together with the copies. One walk over the record starts, as the
// scan makes it: a search started afresh at each record would test every byte again.
bool ReadsAsOldRecordsThenCopies(std::span<const std::uint8_t> result, std::size_t oldSize, int oldCount,
                                 std::size_t copySize, int count) {
    // The old stash's scan tested the offsets from 4 up to, not including, oldTestedEnd.
    const std::size_t oldTestedEnd = oldSize >= kHeaderSize + kSignatureSize ? oldSize - kSignatureSize + 1 : kHeaderSize;
    const auto oldExpected = static_cast<std::size_t>(oldCount);
    const auto copiesExpected = static_cast<std::size_t>(count);
    std::size_t oldFound = 0;
    std::size_t copiesFound = 0;
    const bool walked = ForEachRecordStart(result, kHeaderSize, [&](std::size_t p) {
        if (p < oldTestedEnd) {
            // The old stash's first record must start right after the header, and it holds no
            // more records than its header says.
            if (oldFound == 0 && p != kHeaderSize) return false;
            return ++oldFound <= oldExpected;
        }
        // From the old tail on, records start exactly where the copies do.
        if (oldFound != oldExpected || copiesFound == copiesExpected) return false;
        if (p != oldSize + copiesFound * copySize) return false;
        ++copiesFound;
        return true;
    });
    if (!walked || oldFound != oldExpected || copiesFound != copiesExpected) return false;

    // A stash without records may still hold bytes after its header; a first copy behind them
    // would not start right after the header.
    return !(oldCount == 0 && count > 0 && oldSize != kHeaderSize);
}

}  // namespace

namespace {

bool CopyInsideArea(Footprint size, Cell cell) {
    return cell.X >= 0 && cell.Y >= 0 && size.ItemW >= 1 && size.ItemH >= 1 &&
           cell.X + size.ItemW <= kImportAreaSize && cell.Y + size.ItemH <= kImportAreaSize;
}

// The checks before the count's, in BuildImport's order.
ImportRefusal CheckRecordText(std::string_view recordText) {
    if (CharacterCount(recordText) % 2 != 0) return ImportRefusal::OddLength;
    if (!std::ranges::all_of(recordText, IsHexDigit)) return ImportRefusal::NotHex;
    if (recordText.size() < kMinRecordTextSize) return ImportRefusal::TooShort;
    return ImportRefusal::None;
}

// The copies appended at cells, once the record text and the count have passed.
ImportResult AppendCopies(std::span<const std::uint8_t> stash, std::string_view recordText,
                          std::span<const Cell> cells) {
    if (stash.size() < kHeaderSize || stash[0] != kMarkFirst || stash[1] != kMarkSecond) {
        return Refuse(ImportRefusal::NotAStash);
    }
    const int count = static_cast<int>(cells.size());
    const int oldCount = ReadHeaderCount(stash);
    if (oldCount < 0 || oldCount + count > kMaxRecordCount) return Refuse(ImportRefusal::RecordCountFull);

    const std::vector<std::uint8_t> record = *DecodeHex(recordText);  // even length and hex, checked before
    std::vector<std::uint8_t> bytes;
    bytes.reserve(stash.size() + record.size() * cells.size());
    bytes.assign(stash.begin(), stash.end());
    WriteHeaderCount(bytes, oldCount + count);
    for (const Cell cell : cells) {
        const std::size_t copyStart = bytes.size();
        bytes.insert(bytes.end(), record.begin(), record.end());
        // The record is long enough (checked before), so overflow is the only way to fail.
        if (EncodePosition(std::span(bytes).subspan(copyStart), cell.X, cell.Y) != EncodeStatus::Ok) {
            return Refuse(ImportRefusal::RowByteOverflow);
        }
    }
    if (!ReadsAsOldRecordsThenCopies(bytes, stash.size(), oldCount, record.size(), count)) {
        return Refuse(ImportRefusal::WouldBreakStash);
    }
    return ImportResult{ImportRefusal::None, std::move(bytes)};
}

}  // namespace

ImportResult BuildImport(std::span<const std::uint8_t> stash, std::string_view recordText, Footprint size,
                         int StartX, int StartY, int count) {
    if (const ImportRefusal refusal = CheckRecordText(recordText); refusal != ImportRefusal::None) {
        return Refuse(refusal);
    }
    if (count < 0 || count > ComputeCapacity(size, StartX, StartY).MaxCount) {
        return Refuse(ImportRefusal::CountOutOfRange);
    }
    return AppendCopies(stash, recordText, PlaceCopies(size, StartX, StartY, count));
}

ImportResult BuildImportAt(std::span<const std::uint8_t> stash, std::string_view recordText, Footprint size,
                           std::span<const Cell> cells) {
    if (const ImportRefusal refusal = CheckRecordText(recordText); refusal != ImportRefusal::None) {
        return Refuse(refusal);
    }
    if (!std::ranges::all_of(cells, [size](Cell cell) { return CopyInsideArea(size, cell); })) {
        return Refuse(ImportRefusal::CountOutOfRange);
    }
    return AppendCopies(stash, recordText, cells);
}

}  // namespace core
