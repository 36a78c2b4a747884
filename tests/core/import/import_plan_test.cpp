/*
 * Checks how a size code becomes a footprint, how many footprints fit from a start cell, how a
 * typed count is limited and read, and where the copies land. The functions are chained:
 * ParseSizeCode supplies the footprint, ComputeCapacity the MaxCount and PlaceCopies the cells, so
 * a wrong footprint shows up in the later tests too. Tables pin single results, and a closing
 * sweep over the start cells ties capacity to placement. The expected numbers rest on an area of
 * ten by ten cells.
 */
#include "core/import/import_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace {

using core::Cell;
using core::Footprint;

// Turns the name field into the test's name. GoogleTest accepts letters, digits and underscores
// here and wants the names within one table to be unique.
constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// ---- footprint codes ----

TEST(SizeCode, EachOfferedCodeGivesWidthFromItsFirstAndHeightFromItsLastCharacter) {
    // Matched to kSizeCodes by index, so a code added or moved there needs its footprint at the
    // same place here.
    const std::array<Footprint, 7> expected = {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}}};
    for (std::size_t i = 0; i < core::kSizeCodes.size(); ++i) {
        const auto size = core::ParseSizeCode(core::kSizeCodes[i]);
        ASSERT_TRUE(size) << core::kSizeCodes[i];
        EXPECT_EQ(size->ItemW, expected[i].ItemW) << core::kSizeCodes[i];
        EXPECT_EQ(size->ItemH, expected[i].ItemH) << core::kSizeCodes[i];
    }
}

TEST(SizeCode, AnythingElseIsNoFootprint) {
    // Near misses: lower-case x, 1X2 turned round, a well-formed code not on offer, a missing
    // side, stray characters around a valid code. The whole text has to match; nothing is trimmed.
    for (const std::string_view code : {"", "1x1", "2X1", "3X3", "1X", "X1", " 1X1", "1X1 ", "1X10", "0X0", "1X1\n"}) {
        EXPECT_FALSE(core::ParseSizeCode(code)) << '"' << code << '"';
    }
}

// ---- capacity ----

struct CapacityCase {
    const char* name;
    const char* code;
    int startX;
    int startY;
    int perRow;
    int rowCount;
    int maxCount;
};
void PrintTo(const CapacityCase& c, std::ostream* out) { *out << c.name; }

class CapacityTest : public testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, CountsBandsAndCopiesPerBand) {
    const CapacityCase& c = GetParam();
    // The star takes the footprint without a check, so the table may hold offered codes only.
    const core::Capacity capacity = core::ComputeCapacity(*core::ParseSizeCode(c.code), c.startX, c.startY);
    EXPECT_EQ(capacity.PerRow, c.perRow);
    EXPECT_EQ(capacity.RowCount, c.rowCount);
    EXPECT_EQ(capacity.MaxCount, c.maxCount);
}

// Each direction divides what is left of the ten cells and drops the remainder. 1X3 from (3, 4)
// leaves 7 columns and 6 rows: 7 / 1 = 7 per band, 6 / 3 = 2 bands, 14 copies. The factors stay
// separate where nothing fits: 2X2 from column 9 has 0 per band but still 5 bands.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapacityTest,
    testing::Values(CapacityCase{"size_1X1_from_origin", "1X1", 0, 0, 10, 10, 100},
                    CapacityCase{"size_1X2_from_origin", "1X2", 0, 0, 10, 5, 50},
                    CapacityCase{"size_1X3_from_origin", "1X3", 0, 0, 10, 3, 30},
                    CapacityCase{"size_1X4_from_origin", "1X4", 0, 0, 10, 2, 20},
                    CapacityCase{"size_2X2_from_origin", "2X2", 0, 0, 5, 5, 25},
                    CapacityCase{"size_2X3_from_origin", "2X3", 0, 0, 5, 3, 15},
                    CapacityCase{"size_2X4_from_origin", "2X4", 0, 0, 5, 2, 10},
                    CapacityCase{"size_1X3_from_3_4", "1X3", 3, 4, 7, 2, 14},
                    CapacityCase{"size_2X2_from_column_9_fits_none", "2X2", 9, 0, 0, 5, 0},
                    CapacityCase{"size_1X4_from_row_7_fits_none", "1X4", 0, 7, 10, 0, 0},
                    CapacityCase{"size_1X1_from_last_cell", "1X1", 9, 9, 1, 1, 1},
                    CapacityCase{"size_2X4_from_8_6", "2X4", 8, 6, 1, 1, 1}),
    kCaseName);

TEST(CapacityTest, AStartOutsideTheAreaOrAFootprintOfNoCellsFitsNothing) {
    // Negative bands times negative copies must never turn into a positive count.
    for (const auto& [x, y] : {std::pair{10, 0}, {0, 10}, {12, 12}, {-1, 0}, {0, -1}, {INT_MIN, INT_MIN}}) {
        // For (12, 12), -2 bands of -2 copies would multiply to 4. INT_MIN is the extreme case, as
        // 10 - INT_MIN does not fit an int.
        const core::Capacity capacity = core::ComputeCapacity({1, 1}, x, y);
        EXPECT_EQ(capacity.MaxCount, 0) << x << "," << y;
    }
    // A side of 0 would otherwise mean a division by zero, and sides of -1 would multiply -10 by
    // -10 into 100.
    EXPECT_EQ(core::ComputeCapacity({0, 1}, 0, 0).MaxCount, 0);
    EXPECT_EQ(core::ComputeCapacity({1, 0}, 0, 0).MaxCount, 0);
    EXPECT_EQ(core::ComputeCapacity({-1, -1}, 0, 0).MaxCount, 0);
}

// ---- the count box ----

struct LimitCase {
    const char* name;
    std::string text;
    int maxCount;
    std::string shown;
};
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class LimitCountTest : public testing::TestWithParam<LimitCase> {};

// An accepted text comes back character for character, not rewritten from its value, so 007 keeps
// its zeros. A text that is not accepted becomes maxCount in digits.
TEST_P(LimitCountTest, ShowsTheTextOrMaxCount) {
    const LimitCase& c = GetParam();
    const std::string shown = core::LimitCount(c.text, c.maxCount);
    EXPECT_EQ(shown, c.shown);
    // The replacement is itself a change of the text; it must then stay as it is.
    EXPECT_EQ(core::LimitCount(shown, c.maxCount), shown);
}

// The text has to consist of the digits 0 to 9: 1e1 and 2.5 are below 100 as numbers and are still
// replaced. Length does not decide, since forty zeros and a 5 stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitCountTest,
    testing::Values(LimitCase{"smaller_number_stays", "7", 100, "7"},
                    LimitCase{"max_itself_stays", "100", 100, "100"},
                    LimitCase{"zero_stays", "0", 100, "0"},
                    LimitCase{"leading_zeros_stay", "007", 100, "007"},
                    LimitCase{"many_leading_zeros_stay", std::string(40, '0') + "5", 100, std::string(40, '0') + "5"},
                    LimitCase{"above_max", "101", 100, "100"},
                    LimitCase{"far_above_max", "99999999999999999999999999", 100, "100"},
                    LimitCase{"empty", "", 100, "100"},
                    LimitCase{"letter", "a", 100, "100"},
                    LimitCase{"digits_then_letter", "12a", 100, "100"},
                    LimitCase{"negative", "-1", 100, "100"},
                    LimitCase{"plus_sign", "+5", 100, "100"},
                    LimitCase{"fraction", "2.5", 100, "100"},
                    LimitCase{"exponent", "1e1", 100, "100"},
                    LimitCase{"leading_blank", " 5", 100, "100"},
                    LimitCase{"trailing_blank", "5 ", 100, "100"},
                    LimitCase{"full_width_digit", "\xEF\xBC\x95", 100, "100"},  // "５"
                    LimitCase{"nothing_fits_zero_stays", "0", 0, "0"},
                    LimitCase{"nothing_fits_one_becomes_zero", "1", 0, "0"},
                    LimitCase{"nothing_fits_empty_becomes_zero", "", 0, "0"}),
    kCaseName);

struct ParseCountCase {
    const char* name;
    std::string text;
    std::optional<int> count;
};
void PrintTo(const ParseCountCase& c, std::ostream* out) { *out << c.name; }

class ParseCountTest : public testing::TestWithParam<ParseCountCase> {};

// Unlike LimitCount, a bad text is not replaced but answered with no value, which keeps it apart
// from a count of 0. The bound is on the value: 32767 behind thirty zeros is read, 32768 is not.
TEST_P(ParseCountTest, ReadsDigitTextsUpTo32767) { EXPECT_EQ(core::ParseCount(GetParam().text), GetParam().count); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCountTest,
    testing::Values(ParseCountCase{"zero", "0", 0}, ParseCountCase{"hundred", "100", 100},
                    ParseCountCase{"leading_zeros", "007", 7},
                    ParseCountCase{"many_leading_zeros", std::string(30, '0') + "32767", 32767},
                    ParseCountCase{"largest", "32767", 32767}, ParseCountCase{"above_16_bit", "32768", std::nullopt},
                    ParseCountCase{"huge", "99999999999999999999", std::nullopt},
                    ParseCountCase{"empty", "", std::nullopt}, ParseCountCase{"negative", "-1", std::nullopt},
                    ParseCountCase{"fraction", "1.0", std::nullopt}, ParseCountCase{"blank", " 1", std::nullopt}),
    kCaseName);

// ---- placement ----

struct PlaceCase {
    const char* name;
    const char* code;
    int startX;
    int startY;
    int count;
    std::vector<Cell> cells;
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class PlaceCopiesTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceCopiesTest, FillsBandsLeftToRightThenTopToBottom) {
    const PlaceCase& c = GetParam();
    const std::vector<Cell> cells = core::PlaceCopies(*core::ParseSizeCode(c.code), c.startX, c.startY, c.count);
    ASSERT_EQ(cells.size(), c.cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].X, c.cells[i].X) << "copy " << i + 1;
        EXPECT_EQ(cells[i].Y, c.cells[i].Y) << "copy " << i + 1;
    }
}

// A new band goes back to the start column, not to column 0. From (6, 0), 4 / 2 = 2 copies of 2X2
// fit side by side, at columns 6 and 8, so the third lands at (6, 2). For 1X3 from (8, 1) the
// third copy goes to row 1 + 3 = 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceCopiesTest,
    testing::Values(PlaceCase{"four_2X2_from_6_0", "2X2", 6, 0, 4, {{6, 0}, {8, 0}, {6, 2}, {8, 2}}},
                    PlaceCase{"five_1X1_from_7_5", "1X1", 7, 5, 5, {{7, 5}, {8, 5}, {9, 5}, {7, 6}, {8, 6}}},
                    PlaceCase{"three_1X3_from_8_1", "1X3", 8, 1, 3, {{8, 1}, {9, 1}, {8, 4}}},
                    PlaceCase{"none", "1X1", 0, 0, 0, {}},
                    PlaceCase{"negative_count_places_none", "1X1", 0, 0, -3, {}}),
    kCaseName);

// For every footprint and start cell: MaxCount copies stay inside the area without overlapping,
// and one copy more would leave it, so MaxCount is exactly what fits in placement order.
TEST(PlaceCopiesTest, MaxCountCopiesFillTheAreaExactly) {
    for (const std::string_view code : core::kSizeCodes) {
        const Footprint size = *core::ParseSizeCode(code);
        for (int startY = 0; startY < core::kImportAreaSize; ++startY) {
            for (int startX = 0; startX < core::kImportAreaSize; ++startX) {
                SCOPED_TRACE(std::string(code) + " from " + std::to_string(startX) + "," + std::to_string(startY));
                const int maxCount = core::ComputeCapacity(size, startX, startY).MaxCount;
                // PlaceCopies does not stop at the edge of the area, so one cell too many can be
                // requested. Where nothing fits, as for 2X2 from column 9, one cell must still
                // come back.
                const std::vector<Cell> cells = core::PlaceCopies(size, startX, startY, maxCount + 1);
                ASSERT_EQ(cells.size(), static_cast<std::size_t>(maxCount) + 1);

                std::array<std::array<bool, core::kImportAreaSize>, core::kImportAreaSize> taken{};
                for (int copy = 0; copy < maxCount; ++copy) {
                    const Cell cell = cells[static_cast<std::size_t>(copy)];
                    // The bounds are checked before the marking because taken has no entries
                    // outside the area. A failed assertion ends the whole test, so later
                    // combinations are not tried.
                    ASSERT_GE(cell.X, startX);
                    ASSERT_GE(cell.Y, startY);
                    ASSERT_LE(cell.X + size.ItemW, core::kImportAreaSize) << "copy " << copy + 1;
                    ASSERT_LE(cell.Y + size.ItemH, core::kImportAreaSize) << "copy " << copy + 1;
                    for (int y = cell.Y; y < cell.Y + size.ItemH; ++y) {
                        for (int x = cell.X; x < cell.X + size.ItemW; ++x) {
                            ASSERT_FALSE(taken[y][x]) << "copy " << copy + 1 << " overlaps at " << x << "," << y;
                            taken[y][x] = true;
                        }
                    }
                }
                // The list has maxCount + 1 cells and so is not empty. For 1X1 from the origin
                // this is copy 101 at (0, 10), where 10 + 1 exceeds 10.
                const Cell beyond = cells.back();
                EXPECT_TRUE(beyond.X + size.ItemW > core::kImportAreaSize || beyond.Y + size.ItemH > core::kImportAreaSize);
            }
        }
    }
}

}  // namespace
