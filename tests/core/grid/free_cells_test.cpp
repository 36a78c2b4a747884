// Free places for an import: cells where a whole footprint lies inside the grid on cells no
// record covers, against stashes drawn as ten strings.
#include "core/grid/free_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "grid_picture.h"

namespace core {

bool operator==(const Cell& a, const Cell& b) { return a.X == b.X && a.Y == b.Y; }
void PrintTo(const Cell& cell, std::ostream* out) { *out << "(" << cell.X << ", " << cell.Y << ")"; }

}  // namespace core

namespace {

using core::Cell;
using testing_support::ExtraRecord;
using testing_support::GridPicture;
using testing_support::kEmptyGrid;
using testing_support::kMixed;
using testing_support::kOnlyBottomRight;
using testing_support::StashOf;

struct FreeCase {
    const char* name;
    GridPicture picture;
    std::vector<ExtraRecord> extras;
    const char* code;
    Cell start;
    std::vector<Cell> places;              // FreePlaces from start
    std::optional<Cell> first;             // FirstFreeCell
};

void PrintTo(const FreeCase& c, std::ostream* out) { *out << c.name; }

class FreePlaces : public testing::TestWithParam<FreeCase> {};

TEST_P(FreePlaces, AreThePlannedPlacesWhoseWholeFootprintIsFree) {
    const FreeCase& c = GetParam();
    const core::GridLayout layout = StashOf(c.picture, c.extras).Layout;
    const core::Footprint footprint = *core::ParseSizeCode(c.code);
    const std::vector<Cell> places = core::FreePlaces(layout, footprint, c.start.X, c.start.Y);
    EXPECT_EQ(places, c.places);
    for (const Cell cell : places) EXPECT_TRUE(core::LiesFree(layout, footprint, cell.X, cell.Y));
    EXPECT_EQ(core::FirstFreeCell(layout, footprint), c.first);
}

const std::vector<Cell> kFirstRowOf1X1 = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FreePlaces,
    testing::Values(
        FreeCase{"empty_grid_2X2_from_6_6", kEmptyGrid, {}, "2X2", {6, 6}, {{6, 6}, {8, 6}, {6, 8}, {8, 8}}, Cell{0, 0}},
        FreeCase{"full_grid_has_nothing", kOnlyBottomRight, {{"2X3", 8, 7}}, "1X1", {0, 0}, {}, std::nullopt},
        FreeCase{"mixed_1X1_along_the_first_row", kMixed, {}, "1X1", {0, 0},
                 // Rows 0 to 3 lose A, B and E; row 5 loses C and D.
                 [] {
                     std::vector<Cell> cells;
                     for (int y = 0; y < 10; ++y) {
                         for (int x = 0; x < 10; ++x) {
                             if (kMixed[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.') cells.push_back({x, y});
                         }
                     }
                     return cells;
                 }(),
                 Cell{3, 0}},
        FreeCase{"mixed_2X2_bands_skip_the_taken", kMixed, {}, "2X2", {2, 1},
                 // Bands at rows 1, 3, 5, 7; columns 2, 4, 6, 8.
                 {{4, 1}, {6, 1}, {4, 3}, {6, 3}, {8, 3}, {2, 5}, {4, 5}, {6, 5}, {8, 5},
                  {2, 7}, {4, 7}, {6, 7}, {8, 7}},
                 Cell{3, 0}},
        FreeCase{"a_2X3_fits_only_at_the_bottom_right", kOnlyBottomRight, {}, "2X3", {2, 1}, {{8, 7}}, Cell{8, 7}},
        FreeCase{"from_a_start_that_misses_the_one_place", kOnlyBottomRight, {}, "2X3", {7, 7}, {}, Cell{8, 7}},
        FreeCase{"a_2X4_fits_nowhere", kOnlyBottomRight, {}, "2X4", {0, 0}, {}, std::nullopt},
        // Records whose own cell lies off the grid cover nothing on it.
        FreeCase{"records_off_the_grid_take_nothing", kEmptyGrid, {{"2X4", 12, 3}, {"1X1", 3, 10}, {"2X2", 15, 11}},
                 "1X1", {0, 0}, [] {
                     std::vector<Cell> cells;
                     for (int y = 0; y < 10; ++y) {
                         for (int x = 0; x < 10; ++x) cells.push_back({x, y});
                     }
                     return cells;
                 }(),
                 Cell{0, 0}},
        // Cut at the bottom edge, a footprint still takes the cells it covers on the grid.
        FreeCase{"a_footprint_cut_by_the_edge_takes_its_cells", kEmptyGrid, {{"2X4", 0, 8}}, "1X1", {0, 8},
                 {{2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}, {9, 8},
                  {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}},
                 Cell{0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LiesFree, NeedsTheWholeFootprintInsideTheGridOnFreeCells) {
    const core::GridLayout layout = StashOf(kMixed).Layout;
    EXPECT_TRUE(core::LiesFree(layout, {2, 2}, 3, 0));
    EXPECT_FALSE(core::LiesFree(layout, {2, 2}, 2, 0));   // over B
    EXPECT_FALSE(core::LiesFree(layout, {2, 2}, 7, 1));   // over E's corner
    EXPECT_TRUE(core::LiesFree(layout, {1, 4}, 9, 6));
    EXPECT_FALSE(core::LiesFree(layout, {1, 4}, 9, 7));   // past the bottom edge
    EXPECT_FALSE(core::LiesFree(layout, {2, 2}, 9, 8));   // past the right edge
    EXPECT_FALSE(core::LiesFree(layout, {1, 1}, -1, 4));
    EXPECT_FALSE(core::LiesFree(layout, {0, 1}, 4, 4));   // no footprint at all
    EXPECT_EQ(core::FirstFreeCell(layout, {0, 1}), std::nullopt);
}

// Where nothing is taken, importing into free cells only plans exactly as the plain import.
TEST(FreePlaces, OnAnEmptyGridAreThePlainImportsCells) {
    const core::GridLayout empty = StashOf(kEmptyGrid).Layout;
    for (const std::string_view code : core::kSizeCodes) {
        const core::Footprint footprint = *core::ParseSizeCode(code);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                SCOPED_TRACE(std::string(code) + " from " + std::to_string(x) + "," + std::to_string(y));
                EXPECT_EQ(core::FreePlaces(empty, footprint, x, y),
                          core::PlaceCopies(footprint, x, y, core::ComputeCapacity(footprint, x, y).MaxCount));
            }
        }
    }
}

}  // namespace
