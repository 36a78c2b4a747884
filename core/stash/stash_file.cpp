#include "core/stash/stash_file.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

constexpr std::uint8_t kRecordFirstByte = 0x10;

// Offset of the next 0x10 byte at or after from and below end (end when there is none).
// memchr keeps the scan of large files close to memory speed. Portable loops that test all
// four conditions for a block of offsets at once, or that look for 0x10 eight bytes at a time,
// were both slower than memchr over 64 MiB of arbitrary bytes, and no faster on real files.
std::size_t NextCandidate(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t end) {
    if (from >= end) return end;
    const void* hit = std::memchr(bytes.data() + from, kRecordFirstByte, end - from);
    if (hit == nullptr) return end;
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data());
}

bool SignatureHoldsAt(const std::uint8_t* b) {
    const unsigned lowRow = b[6] & 0x0Fu;
    return b[0] == kRecordFirstByte && b[1] < 0x40 && (b[5] & 0x03u) == 0 && lowRow >= 0x8 &&
           lowRow <= 0xA;
}

void AppendItem(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last,
                std::vector<StashItem>& items) {
    const Position cell = DecodePosition(bytes, first);
    items.push_back(StashItem{cell.X, cell.Y, MakeItemHex(bytes, first, last)});
}

}  // namespace

bool IsRecordStart(std::span<const std::uint8_t> bytes, std::size_t p) {
    if (p >= bytes.size() || bytes.size() - p < kSignatureSize) return false;
    return SignatureHoldsAt(bytes.data() + p);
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
        return ScanResult{ScanOutcome::BadMark, 0, {}};
    }
    ScanResult result{ScanOutcome::Loaded, ReadHeaderCount(bytes), {}};
    // A valid file holds exactly HeaderCount records: reserving them up front spares the
    // reallocations of a growing list. The bound keeps a lying header from reserving much.
    if (result.HeaderCount > 0) {
        result.Items.reserve(std::min<std::size_t>(static_cast<std::size_t>(result.HeaderCount), bytes.size() - kHeaderSize));
    }

    // Candidate offsets run from 4 to size - 7, both included: the last six bytes are never
    // tested, so the last record is at least seven bytes long.
    const std::size_t end = bytes.size() >= kHeaderSize + kSignatureSize ? bytes.size() - kSignatureSize + 1
                                                                         : kHeaderSize;
    bool started = false;
    std::size_t start = 0;
    for (std::size_t p = NextCandidate(bytes, kHeaderSize, end); p < end; p = NextCandidate(bytes, p + 1, end)) {
        if (!SignatureHoldsAt(bytes.data() + p)) continue;
        if (!started) {
            if (p != kHeaderSize) return ScanResult{ScanOutcome::BadFirstRecord, result.HeaderCount, {}};
            started = true;
        } else {
            AppendItem(bytes, start, p - 1, result.Items);
        }
        start = p;
    }
    if (started) AppendItem(bytes, start, bytes.size() - 1, result.Items);

    // Compared as std::size_t so that a huge number of records can never wrap an int.
    const bool countMatches = result.HeaderCount >= 0 &&
                              result.Items.size() == static_cast<std::size_t>(result.HeaderCount);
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
