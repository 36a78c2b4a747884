/*
 * Turns the import window's values into a plan: it parses the count text, holds it against how
 * many copies fit from the start cell, and lays the copies out in bands. MakeImportPlan runs these
 * steps in that order, and the count must pass the capacity check before PlaceCopies runs, which
 * does not check the bottom edge. The functions share no state and report unusable input as an
 * empty optional or a zero capacity.
 */
#include "core/import/import_plan.h"

#include <algorithm>
#include <cstdint>

#include "core/stash/stash_file.h"

namespace core {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDigitText(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsAsciiDigit); }

// The value of a digit text, or nothing when it exceeds limit. Leading zeros are skipped
// first, so any number of digits is compared without overflow.
std::optional<std::int64_t> DigitValueUpTo(std::string_view digits, std::int64_t limit) {
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    // Text of zeros only, such as "000", is 0. Empty text would end up here too, so callers test
    // IsDigitText first.
    if (firstSignificant == std::string_view::npos) return 0;
    digits.remove_prefix(firstSignificant);
    if (digits.size() > 18) return std::nullopt;  // above any int limit, and would overflow below
    std::int64_t value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
    return value;
}

bool InsideArea(int coordinate) { return coordinate >= 0 && coordinate < kImportAreaSize; }

}  // namespace

std::optional<Footprint> ParseSizeCode(std::string_view code) {
    if (std::ranges::find(kSizeCodes, code) == kSizeCodes.end()) return std::nullopt;
    return Footprint{code.front() - '0', code.back() - '0'};
}

Capacity ComputeCapacity(Footprint size, int StartX, int StartY) {
    if (size.ItemW < 1 || size.ItemH < 1 || !InsideArea(StartX) || !InsideArea(StartY)) return Capacity{0, 0, 0};
    // Whole copies only: from StartX 3 with ItemW 2, 7 columns are left and 7 / 2 gives 3 copies.
    const int perRow = (kImportAreaSize - StartX) / size.ItemW;
    const int rowCount = (kImportAreaSize - StartY) / size.ItemH;
    return Capacity{perRow, rowCount, perRow * rowCount};
}

std::string LimitCount(std::string_view text, int MaxCount) {
    // Tests whether a value exists, not whether it is nonzero, so "0" stays, and "007" keeps its
    // zeros.
    if (IsDigitText(text) && DigitValueUpTo(text, MaxCount)) return std::string(text);
    return std::to_string(MaxCount);
}

std::optional<int> ParseCount(std::string_view text) {
    if (!IsDigitText(text)) return std::nullopt;
    const auto value = DigitValueUpTo(text, kMaxRecordCount);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

std::vector<Cell> PlaceCopies(Footprint size, int StartX, int StartY, int count) {
    std::vector<Cell> cells;
    if (count < 1) return cells;
    cells.reserve(static_cast<std::size_t>(count));
    Cell cell{StartX, StartY};
    for (int copy = 0; copy < count; ++copy) {
        cells.push_back(cell);
        // A new band starts when the next copy to the right would reach past the last column.
        if (cell.X + 2 * size.ItemW - 1 > kImportAreaSize - 1) {
            // With StartX 3 and ItemW 2, copies land at 3, 5 and 7; at 7, 7 + 4 - 1 = 10 exceeds
            // 9, so the band ends after the three copies ComputeCapacity counts.
            cell = Cell{StartX, cell.Y + size.ItemH};
        } else {
            cell.X += size.ItemW;
        }
    }
    return cells;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    return count;
}

std::optional<ImportPlan> MakeImportPlan(std::string recordText, Footprint size, int StartX, int StartY,
                                         std::string_view countText) {
    const std::optional<int> count = ParseCount(countText);
    // A start outside the area has capacity 0, so a count of 0 still passes and yields a plan
    // without cells.
    if (!count || *count > ComputeCapacity(size, StartX, StartY).MaxCount) return std::nullopt;
    // Only the parity is tested here; BuildImport also refuses text that is not hex or is too
    // short.
    if (CharacterCount(recordText) % 2 != 0) return std::nullopt;
    std::vector<Cell> cells = PlaceCopies(size, StartX, StartY, *count);
    return ImportPlan{std::move(recordText), size, StartX, StartY, *count, std::move(cells)};
}

}  // namespace core
