// ScanStash on any bytes: never crashes, and its result always agrees with the bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/stash/record_search.h"
#include "core/stash/stash_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The vector search and the portable one find the same record starts.
void CheckSearchesAgree(std::span<const std::uint8_t> bytes) {
    std::vector<std::size_t> vector;
    std::vector<std::size_t> portable;
    core::ForEachRecordStart<core::SearchMethod::Vector>(bytes, 0, [&](std::size_t p) {
        vector.push_back(p);
        return true;
    });
    core::ForEachRecordStart<core::SearchMethod::Portable>(bytes, 0, [&](std::size_t p) {
        portable.push_back(p);
        return true;
    });
    Check(vector == portable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckSearchesAgree(bytes);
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

    // Items lie back to back from offset 4, each at a record start with its own cell; unless
    // the list was capped, they cover bytes 4 to the end. Every bit of Cells comes from a record.
    Check(result.FoundCount >= result.Items.size());
    Check(result.Items.size() <= core::kMaxListedItems);
    if (!result.Items.empty()) {
        std::size_t offset = 4;
        for (const core::StashItem& item : result.Items) {
            Check(item.Offset == offset && item.Size > 0);
            Check(core::IsRecordStart(bytes, offset));
            const core::Position cell = core::DecodePosition(bytes, offset);
            Check(item.X == cell.X && item.Y == cell.Y);
            Check(item.X >= 0 && item.X <= 15 && item.Y >= 0 && item.Y <= 11);
            offset += item.Size;
        }
        if (result.FoundCount == result.Items.size()) Check(offset == size);
        if (result.FoundCount == result.Items.size()) {
            core::CellSet cells;
            for (const core::StashItem& item : result.Items) cells.set(core::CellBit(item.X, item.Y));
            Check(cells == result.Cells);
        }
    } else {
        Check(firstStart == 0 && result.FoundCount == 0 && result.Cells.none());
    }

    // Every bit of Cells belongs to some record start of the file.
    core::CellSet seen;
    for (std::size_t p = 4; p + core::kSignatureSize <= size; ++p) {
        if (!core::IsRecordStart(bytes, p)) continue;
        const core::Position cell = core::DecodePosition(bytes, p);
        seen.set(core::CellBit(cell.X, cell.Y));
    }
    Check((result.Cells & ~seen).none());

    const bool countMatches = result.HeaderCount >= 0 && result.FoundCount == static_cast<std::uint64_t>(result.HeaderCount);
    Check(result.Outcome == (countMatches ? core::ScanOutcome::Loaded : core::ScanOutcome::CountMismatch));
    return 0;
}
