// Moves and drops shown before anything is written, as values: each footprint at its new cell,
// not cut to the grid, and whether it clashes there.
#include "core/grid/move_preview.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace core {

// gtest finds PrintTo through the namespace of its argument, so this one has to stand in core
// beside MovedFootprint. In the unnamed namespace below it would not be found.
void PrintTo(const MovedFootprint& moved, std::ostream* out) {
    *out << "{record " << moved.Record << " at (" << moved.At.X << ", " << moved.At.Y << ") " << moved.At.W << "x"
         << moved.At.H << (moved.Clash ? " clash}" : " free}");
}

}  // namespace core

namespace {

using core::GridRect;
using core::MovedFootprint;

const std::vector<std::uint8_t> kRune = {0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8, 0x7C, 0xEF, 0x03};
const std::vector<std::uint8_t> kArmour = {0x10, 0x01, 0xA0, 0x00, 0x05, 0x00, 0x08, 0x22};
const std::vector<std::uint8_t> kPlain = {0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x08, 0x33};  // named by no entry

const std::vector<core::DatabaseEntry> kEntries = {
    {"伊斯", "1X1", "", "1000A0000500F87CEF03"},
    {"铠甲", "2X3", "", "1001A00005000822"},
};

struct Placed {
    std::vector<std::uint8_t> record;
    int x;
    int y;
};

// The records of the fixture, by index:
//   0  armour (2X3) at (0, 0)        1  armour at (2, 0), right beside 0
//   2  rune at (5, 5)                5  rune at (5, 5) too, stacked on 2
//   3  armour at (12, 3), off the grid
//   4  an unknown record at (9, 9), covering its own cell
//   6  armour at (0, 8), its footprint cut to 2x2 by the bottom edge
//
//      0123456789
//   0  0011......
//   1  0011......
//   2  0011......
//   5  .....2....   (2 and 5)
//   8  66........
//   9  66.......4
const std::vector<Placed> kRecords = {{kArmour, 0, 0}, {kArmour, 2, 0}, {kRune, 5, 5},  {kArmour, 12, 3},
                                      {kPlain, 9, 9},  {kRune, 5, 5},   {kArmour, 0, 8}};

// Builds a new layout from kRecords on each call, in list order, so that the indexes in the
// drawing hold. The bytes and the scan are locals and end with the call; the tests use only the
// returned layout.
core::GridLayout Fixture() {
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(kRecords.size()), 0x00};
    for (const Placed& placed : kRecords) {
        std::vector<std::uint8_t> record = placed.record;
        core::EncodePosition(record, placed.x, placed.y);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    const core::ScanResult scan = core::ScanStash(bytes);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has to return a layout.
    EXPECT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
    return core::GridLayout::Build(bytes, scan.Items, core::TemplateIndex::Build(kEntries), kEntries);
}

// The case tables below take the drawing for granted, so it is checked by itself. Record 6 shows
// the two rectangles apart: CoveredBy stops at row 9 with height 2, FootprintOf keeps all 3 rows.
TEST(MovePreview, TheFixtureIsLaidOutAsDrawn) {
    const core::GridLayout layout = Fixture();
    ASSERT_EQ(layout.RecordCount(), kRecords.size());
    EXPECT_EQ(layout.CoveredBy(1), (GridRect{2, 0, 2, 3}));
    EXPECT_EQ(layout.CoverCount(5, 5), 2);
    EXPECT_EQ(layout.OffGridRecords(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(layout.CoveredBy(6), (GridRect{0, 8, 2, 2}));
    EXPECT_EQ(layout.FootprintOf(6), (GridRect{0, 8, 2, 3}));
}

struct MoveCase {
    const char* name;
    std::vector<std::size_t> records;
    int dx;
    int dy;
    // One entry for each record that can move, in the order first listed, with its whole footprint
    // at the new place.
    std::vector<MovedFootprint> expected;
    // Looks at the top left cells alone: armour moved to (9, 0) sticks out on the right and still
    // counts as on the grid. With nothing moved the answer is true.
    bool ownCellsOnGrid;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, ShowEachFootprintWhereItWouldGo) {
    const MoveCase& c = GetParam();
    const core::GridLayout layout = Fixture();
    // dx and dy are distances and not a target cell, so several records keep their places relative
    // to each other.
    const std::vector<MovedFootprint> moved = core::PreviewMove(layout, c.records, c.dx, c.dy);
    EXPECT_EQ(moved, c.expected);
    // Asked of the preview's result, so a record left out of it, such as record 3, has no say in
    // the answer.
    EXPECT_EQ(core::OwnCellsOnGrid(moved), c.ownCellsOnGrid);
}

// A footprint clashes when one of its cells is off the grid or covered by a record that is not
// moving too. Armour 0 moved right by 1 takes columns 1 and 2: column 1 is its own and does not
// count, column 2 belongs to record 1, so it clashes. Armour 1 moved by 6 takes columns 8 and 9
// and is free; moved by 7 it needs column 10. Index 99 is past the last record and is left out, as
// the off-grid record 3 is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Moves,
    testing::Values(
        MoveCase{"onto_a_free_cell", {2}, 1, 0, {{2, {6, 5, 1, 1}, false}}, true},
        MoveCase{"onto_another_record", {2}, 4, 4, {{2, {9, 9, 1, 1}, true}}, true},
        MoveCase{"half_over_its_own_cells_and_half_over_a_neighbour", {0}, 1, 0, {{0, {1, 0, 2, 3}, true}}, true},
        MoveCase{"up_to_the_edge", {1}, 6, 0, {{1, {8, 0, 2, 3}, false}}, true},
        MoveCase{"partly_past_the_right_edge", {1}, 7, 0, {{1, {9, 0, 2, 3}, true}}, true},
        // Moved whole: the rows the bottom edge cut off come back on the grid.
        MoveCase{"footprint_cut_by_the_edge_moved_up", {6}, 0, -1, {{6, {0, 7, 2, 3}, false}}, true},
        MoveCase{"footprint_cut_by_the_edge_moved_along_it", {6}, 2, 0, {{6, {2, 8, 2, 3}, true}}, true},
        MoveCase{"own_cell_past_the_right_edge", {2}, 5, 0, {{2, {10, 5, 1, 1}, true}}, false},
        MoveCase{"own_cell_past_the_left_edge", {0}, -1, 0, {{0, {-1, 0, 2, 3}, true}}, false},
        MoveCase{"own_cell_past_the_bottom_edge", {4}, 0, 1, {{4, {9, 10, 1, 1}, true}}, false},
        MoveCase{"one_of_two_off_the_grid", {2, 4}, 1, 0, {{2, {6, 5, 1, 1}, false}, {4, {10, 9, 1, 1}, true}}, false},
        // 0 goes where 1 was; 1 leaves it, so they do not clash with each other.
        MoveCase{"two_together_over_the_place_one_leaves",
                 {0, 1},
                 2,
                 0,
                 {{0, {2, 0, 2, 3}, false}, {1, {4, 0, 2, 3}, false}},
                 true},
        MoveCase{"one_alone_over_a_neighbour_that_stays", {0}, 2, 0, {{0, {2, 0, 2, 3}, true}}, true},
        MoveCase{"listed_twice_shown_once_in_the_order_first_listed",
                 {1, 0, 1},
                 2,
                 0,
                 {{1, {4, 0, 2, 3}, false}, {0, {2, 0, 2, 3}, false}},
                 true},
        // Taken off its cell once: the record stacked with it still covers the cell.
        MoveCase{"listed_twice_on_a_stacked_cell", {2, 2}, 0, 0, {{2, {5, 5, 1, 1}, true}}, true},
        MoveCase{"stacked_records_moved_together", {2, 5}, 0, 0, {{2, {5, 5, 1, 1}, false}, {5, {5, 5, 1, 1}, false}},
                 true},
        MoveCase{"off_grid_record_left_out", {3, 2}, 1, 0, {{2, {6, 5, 1, 1}, false}}, true},
        MoveCase{"nothing_that_can_move", {3, 99}, 1, 0, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The size comes before the cell here, while GridRect has the cell first: {2, 2, 4, 0} is a 2x2
// footprint at (4, 0).
struct DropCase {
    const char* name;
    int width;
    int height;
    int x;
    int y;
    bool clash;
};

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class Drops : public testing::TestWithParam<DropCase> {};

TEST_P(Drops, ClashWhereTheyWouldCoverARecordOrLeaveTheGrid) {
    const DropCase& c = GetParam();
    const MovedFootprint dropped = core::PreviewDrop(Fixture(), c.width, c.height, c.x, c.y);
    // What is dropped is not in the layout yet, so Record is 0 in each result and does not mean
    // record 0. The rectangle comes back as asked, even where it leaves the grid.
    EXPECT_EQ(dropped, (MovedFootprint{0, {c.x, c.y, c.width, c.height}, c.clash}));
}

// Record 1 covers columns 2 and 3, rows 0 to 2, so a 2x2 at (3, 2) shares just the cell (3, 2)
// with it, and that is enough. A 1x3 at (9, 6) ends on row 8, directly above record 4; with height
// 4 it reaches it. The 1x2 at (4, 9) has a free cell on row 9 but also needs row 10, so it clashes
// without touching a record.
INSTANTIATE_TEST_SUITE_P(
    Cases, Drops,
    testing::Values(DropCase{"free_right_beside_a_record", 2, 2, 4, 0, false},
                    DropCase{"one_cell_over_a_records_corner", 2, 2, 3, 2, true},
                    DropCase{"on_a_stacked_cell", 1, 1, 5, 5, true},
                    DropCase{"on_the_cut_footprint", 1, 1, 1, 9, true},
                    DropCase{"down_to_the_bottom_edge", 1, 3, 9, 6, false},
                    DropCase{"over_the_corner_record", 1, 4, 9, 6, true},
                    DropCase{"past_the_right_edge", 2, 2, 9, 0, true},
                    DropCase{"past_the_bottom_edge_on_free_cells", 1, 2, 4, 9, true},
                    DropCase{"off_the_grid", 1, 1, 10, 0, true},
                    DropCase{"before_the_grid", 1, 1, 4, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
