// BuildImport on any stash, record text and parameters: never crashes, and agrees with a plain
// reference that writes the copies blindly and asks ScanStash whether the result reads back as
// the old records followed by the copies.
//
// Input layout (FuzzedDataProvider): the last bytes choose footprint, start cell and count;
// the input starts with the record text, ended by a backslash and one more character; the
// bytes in between are the stash.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/import/import_writer.h"
#include "core/stash/stash_file.h"

namespace {

using core::ImportRefusal;

// Aborting makes the fuzzer stop and keep the input as a crash, so a failed comparison is reported
// the same way as a real fault.
void Check(bool condition) {
    if (!condition) std::abort();
}

// The -1 for anything but a hex digit doubles as the validity test in ReferenceImport, which must
// run before digits are combined into bytes.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lists of different lengths are unequal, and order counts: the same items in another order do not
// match.
bool SameItems(const std::vector<core::StashItem>& a, const std::vector<core::StashItem>& b) {
    return std::ranges::equal(a, b, [](const core::StashItem& x, const core::StashItem& y) {
        return x.X == y.X && x.Y == y.Y && x.Offset == y.Offset && x.Size == y.Size;
    });
}

// Bytes stays empty with every refusal, and the fuzz target compares it even then.
struct Reference {
    ImportRefusal Refusal;
    std::vector<std::uint8_t> Bytes;
};

// The import written the plain way, every check made directly and the last one by ScanStash.
Reference ReferenceImport(const std::vector<std::uint8_t>& stash, const std::string& text, core::Footprint size,
                          int startX, int startY, int count) {
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (0x80 to 0xBF). A lone
    // two-byte character counts as one and gives OddLength, where a byte count of two would go on
    // to NotHex. The order of these checks matters because the exact refusal is compared.
    const auto characters = std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters % 2 != 0) return {ImportRefusal::OddLength, {}};
    // Past this check each character is one byte, so text.size() is even and text[t + 1] below
    // stays in range. Empty text passes here and is refused as TooShort.
    if (!std::ranges::all_of(text, [](char c) { return HexValue(c) >= 0; })) return {ImportRefusal::NotHex, {}};
    if (text.size() < 14) return {ImportRefusal::TooShort, {}};
    if (count < 0 || count > core::ComputeCapacity(size, startX, startY).MaxCount) return {ImportRefusal::CountOutOfRange, {}};
    if (stash.size() < 4 || stash[0] != 0x4A || stash[1] != 0x4D) return {ImportRefusal::NotAStash, {}};
    // The count is signed 16-bit: bytes FF FF read as -1 and are refused, and so is a sum such as
    // 32760 + 8, which would wrap to a negative count.
    const int oldCount = static_cast<std::int16_t>(stash[2] | (stash[3] << 8));
    if (oldCount < 0 || oldCount + count > 32767) return {ImportRefusal::RecordCountFull, {}};

    std::vector<std::uint8_t> bytes = stash;
    const int newCount = oldCount + count;
    bytes[2] = static_cast<std::uint8_t>(newCount % 256);
    bytes[3] = static_cast<std::uint8_t>(newCount / 256);
    std::vector<core::StashItem> expectedItems = core::ScanStash(stash).Items;
    for (const core::Cell cell : core::PlaceCopies(size, startX, startY, count)) {
        Check(cell.X >= 0 && cell.Y >= 0 && cell.X + size.ItemW <= 10 && cell.Y + size.ItemH <= 10);
        std::vector<std::uint8_t> copy;
        for (std::size_t t = 0; t < text.size(); t += 2) {
            int value = HexValue(text[t]) * 16 + HexValue(text[t + 1]);
            // t counts digits, so 10 is byte 5, which is replaced whole, and 12 is byte 6, which
            // is added to. Cell (3, 6) gives 3 * 4 + 2 * 64 = 140 in byte 5 and adds 1 to byte 6.
            if (t == 10) value = cell.X * 4 + (cell.Y % 4) * 64;
            if (t == 12) value += cell.Y / 4;
            // A byte 6 of FF still fits in rows 0 to 3, but row 4 makes it 256 and refuses the
            // whole import, copies already written included.
            if (value > 255) return {ImportRefusal::RowByteOverflow, {}};
            copy.push_back(static_cast<std::uint8_t>(value));
        }
        // The expected position comes from the bytes written, not from cell, because the text's
        // own bits in byte 6 take part in it. The offset must be taken before the copy is
        // appended.
        const core::Position decoded = core::DecodePosition(copy, 0);
        expectedItems.push_back({decoded.X, decoded.Y, bytes.size(), copy.size()});
        bytes.insert(bytes.end(), copy.begin(), copy.end());
    }

    const core::ScanResult before = core::ScanStash(stash);
    const core::ScanResult after = core::ScanStash(bytes);
    // Comparing the whole list also catches old records whose bounds or cells change once copies
    // follow them.
    const bool readsBack = before.Outcome == core::ScanOutcome::Loaded && after.Outcome == core::ScanOutcome::Loaded &&
                           after.HeaderCount == newCount && SameItems(after.Items, expectedItems);
    if (!readsBack) return {ImportRefusal::WouldBreakStash, {}};
    return {ImportRefusal::None, std::move(bytes)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The range includes its upper end, so one value past the last code selects the free footprint
    // below.
    const int sizeChoice = input.ConsumeIntegralInRange<int>(0, static_cast<int>(core::kSizeCodes.size()));
    core::Footprint footprint{1, 1};
    if (sizeChoice < static_cast<int>(core::kSizeCodes.size())) {
        footprint = *core::ParseSizeCode(core::kSizeCodes[static_cast<std::size_t>(sizeChoice)]);
    } else {  // any footprint, beyond the offered ones
        footprint.ItemW = input.ConsumeIntegralInRange<int>(-1, 11);
        footprint.ItemH = input.ConsumeIntegralInRange<int>(-1, 11);
    }
    // The ranges reach just past both ends of the 10 by 10 grid, and 101 is one more than its
    // cells.
    const int startX = input.ConsumeIntegralInRange<int>(-1, 10);
    const int startY = input.ConsumeIntegralInRange<int>(-1, 10);
    const int count = input.ConsumeIntegralInRange<int>(-2, 101);
    const std::string text = input.ConsumeRandomLengthString(1 << 12);
    // This takes everything left, so it has to come after all other reads.
    const std::vector<std::uint8_t> stash = input.ConsumeRemainingBytes<std::uint8_t>();

    const core::ImportResult result = core::BuildImport(stash, text, footprint, startX, startY, count);
    const Reference expected = ReferenceImport(stash, text, footprint, startX, startY, count);

    Check(result.Refusal == expected.Refusal);
    Check(result.Bytes == expected.Bytes);
    if (result.Refusal == ImportRefusal::None) {
        const core::ScanResult scan = core::ScanStash(result.Bytes);
        Check(scan.Outcome == core::ScanOutcome::Loaded);
        Check(scan.HeaderCount == core::ReadHeaderCount(stash) + count);
    }
    return 0;
}
