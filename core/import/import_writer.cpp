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

ImportResult BuildImport(std::span<const std::uint8_t> stash, std::string_view recordText, Footprint size,
                         int StartX, int StartY, int count) {
    if (CharacterCount(recordText) % 2 != 0) return Refuse(ImportRefusal::OddLength);
    if (!std::ranges::all_of(recordText, IsHexDigit)) return Refuse(ImportRefusal::NotHex);
    if (recordText.size() < kMinRecordTextSize) return Refuse(ImportRefusal::TooShort);
    if (count < 0 || count > ComputeCapacity(size, StartX, StartY).MaxCount) {
        return Refuse(ImportRefusal::CountOutOfRange);
    }
    if (stash.size() < kHeaderSize || stash[0] != kMarkFirst || stash[1] != kMarkSecond) {
        return Refuse(ImportRefusal::NotAStash);
    }
    const int oldCount = ReadHeaderCount(stash);
    if (oldCount < 0 || oldCount + count > kMaxRecordCount) return Refuse(ImportRefusal::RecordCountFull);

    const std::vector<std::uint8_t> record = *DecodeHex(recordText);  // even length and hex, checked above
    std::vector<std::uint8_t> bytes;
    bytes.reserve(stash.size() + record.size() * static_cast<std::size_t>(count));
    bytes.assign(stash.begin(), stash.end());
    WriteHeaderCount(bytes, oldCount + count);
    for (const Cell cell : PlaceCopies(size, StartX, StartY, count)) {
        const std::size_t copyStart = bytes.size();
        bytes.insert(bytes.end(), record.begin(), record.end());
        // The record is long enough (checked above), so overflow is the only way to fail.
        if (EncodePosition(std::span(bytes).subspan(copyStart), cell.X, cell.Y) != EncodeStatus::Ok) {
            return Refuse(ImportRefusal::RowByteOverflow);
        }
    }
    if (!ReadsAsOldRecordsThenCopies(bytes, stash.size(), oldCount, record.size(), count)) {
        return Refuse(ImportRefusal::WouldBreakStash);
    }
    return ImportResult{ImportRefusal::None, std::move(bytes)};
}

}  // namespace core
