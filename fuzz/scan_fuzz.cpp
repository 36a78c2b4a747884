// ScanStash on any bytes: never crashes, and its result always agrees with the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/stash/stash_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const core::ScanResult result = core::ScanStash(bytes);

    const bool markRight = size >= 4 && data[0] == core::kMarkFirst && data[1] == core::kMarkSecond;
    if (!markRight) {
        Check(result.Outcome == core::ScanOutcome::BadMark && result.Items.empty());
        return 0;
    }
    Check(result.HeaderCount == static_cast<std::int16_t>(data[2] | (data[3] << 8)));

    // The first offset where a record starts decides BadFirstRecord.
    std::size_t firstStart = 0;
    for (std::size_t p = 4; p + core::kSignatureSize <= size; ++p) {
        if (core::IsRecordStart(bytes, p)) {
            firstStart = p;
            break;
        }
    }
    if (firstStart > 4) {
        Check(result.Outcome == core::ScanOutcome::BadFirstRecord && result.Items.empty());
        return 0;
    }

    // Items, decoded and joined, are bytes 4 to the end; each begins at a record start.
    if (!result.Items.empty()) {
        std::string expected;
        core::AppendHex(bytes.subspan(4), expected);
        std::string joined;
        std::size_t offset = 4;
        for (const core::StashItem& item : result.Items) {
            Check(!item.Hex.empty() && item.Hex.size() % 2 == 0);
            Check(core::IsRecordStart(bytes, offset));
            const core::Position cell = core::DecodePosition(bytes, offset);
            Check(item.X == cell.X && item.Y == cell.Y);
            Check(item.X >= 0 && item.X <= 15 && item.Y >= 0 && item.Y <= 11);
            joined += item.Hex;
            offset += item.Hex.size() / 2;
        }
        Check(joined == expected);
    } else {
        Check(firstStart == 0);
    }

    const bool countMatches = result.HeaderCount >= 0 && result.Items.size() == static_cast<std::size_t>(result.HeaderCount);
    Check(result.Outcome == (countMatches ? core::ScanOutcome::Loaded : core::ScanOutcome::CountMismatch));
    return 0;
}
