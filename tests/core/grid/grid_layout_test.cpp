// The grid layout as values: each case is a stash (records at cells), a database, and the
// grid written as ten strings, one character a cell: "." for no record, otherwise how many
// records cover it.
#include "core/grid/grid_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using core::DatabaseEntry;

// Templates of three different items; Plain is named by no entry.
const std::vector<std::uint8_t> kRune = {0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8, 0x7C, 0xEF, 0x03};
// The same ten and eight digit pairs as in kEntries, as bytes. Bytes 5 and 6 hold the values for
// cell (0, 0); MakeStash packs the real cell into a copy.
const std::vector<std::uint8_t> kArmour = {0x10, 0x01, 0xA0, 0x00, 0x05, 0x00, 0x08, 0x22};
const std::vector<std::uint8_t> kPlain = {0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x08, 0x33};

// The tests name an entry by its index in this list: a rune is 0 and armour is 2. Adding an entry
// in front of those, or changing the order, changes the expected values below.
const std::vector<DatabaseEntry> kEntries = {
    {"伊斯", "1X1", "", "1000A0000500F87CEF03"},
    {"铠甲", "2X3", "", "1001A000050008 22"},  // not hex: never matches
    {"铠甲", "2X3", "", "1001A00005000822"},
    {"怪物", "3X3", "", "1003000000000833"},  // a footprint that is none of the codes
};

struct Placed {
    std::vector<std::uint8_t> record;
    // May lie past the grid's 0 to 9: some cases use column 12 or 15 and row 10 or 11 to get a
    // record that is off the grid.
    int x;
    int y;
};

// scan.Items describes records inside bytes, so the two have to come from the same MakeStash call
// and travel together.
struct Stash {
    std::vector<std::uint8_t> bytes;
    core::ScanResult scan;
};

// Writes a four-byte header and then the records back to back in the order given, so a record's
// place in the argument is its index in the layout. The count goes into one byte with a zero after
// it, which limits a fixture to 255 records.
Stash MakeStash(const std::vector<Placed>& records) {
    Stash stash;
    stash.bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(records.size()), 0x00};
    for (const Placed& placed : records) {
        // A copy, because EncodePosition changes the bytes in place and the list of records is
        // const.
        std::vector<std::uint8_t> record = placed.record;
        core::EncodePosition(record, placed.x, placed.y);
        stash.bytes.insert(stash.bytes.end(), record.begin(), record.end());
    }
    // Scanned only when all records are in. The outcome is kept and not checked here, so a test
    // that depends on it asserts it.
    stash.scan = core::ScanStash(stash.bytes);
    return stash;
}

// The index and the list handed to Build are made from the same entries, so an index found in the
// one is valid in the other. Passing an empty list gives a layout in which no record has a name.
core::GridLayout Layout(const Stash& stash, const std::vector<DatabaseEntry>& entries = kEntries) {
    return core::GridLayout::Build(stash.bytes, stash.scan.Items, core::TemplateIndex::Build(entries), entries);
}

using Picture = std::array<std::string, 10>;

// Characters are added left to right, so rows[y][x] is the cell (x, y). On the way each cell's
// CoverCount is compared with the length of CoveringAt, so every picture also checks that the two
// agree.
Picture Draw(const core::GridLayout& layout) {
    Picture rows;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const std::size_t n = layout.CoveringAt(x, y).size();
            EXPECT_EQ(layout.CoverCount(x, y), static_cast<int>(n));
            // One character can show up to 9 records; a fixture with ten on one cell would need
            // another notation.
            rows[static_cast<std::size_t>(y)] += n == 0 ? '.' : static_cast<char>('0' + n);
        }
    }
    return rows;
}

struct LayoutCase {
    const char* name;
    std::vector<Placed> records;
    Picture expected;
};

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, CoverTheFootprintsOfNamedRecords) {
    const LayoutCase& c = GetParam();
    const Stash stash = MakeStash(c.records);
    // The picture is worth comparing only if the whole stash was scanned, so a failure ends the
    // case here.
    ASSERT_EQ(stash.scan.Outcome, core::ScanOutcome::Loaded);
    EXPECT_EQ(Draw(Layout(stash)), c.expected);
}

// Armour is 2 wide and 3 high. At (9, 0) only column 9 is left of it, rows 0 to 2; at (0, 8) only
// rows 8 and 9. In the overlap case cell (1, 2) shows 3: the last row of the armour at (0, 0), the
// first row of the armour at (1, 2), and the rune on the same cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layouts,
    testing::Values(
        LayoutCase{"named_2x3_and_unknown_and_1x1",
                   {{kArmour, 1, 1}, {kPlain, 5, 0}, {kRune, 9, 9}},
                   {".....1....",
                    ".11.......",
                    ".11.......",
                    ".11.......",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    ".........1"}},
        LayoutCase{"footprints_cut_at_the_edges",
                   {{kArmour, 9, 0}, {kArmour, 0, 8}, {kArmour, 9, 9}},
                   {".........1",
                    ".........1",
                    ".........1",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "11........",
                    "11.......1"}},
        LayoutCase{"overlaps_count_every_record",
                   {{kArmour, 0, 0}, {kRune, 1, 1}, {kArmour, 1, 2}, {kRune, 1, 2}},
                   {"11........",
                    "12........",
                    "131.......",
                    ".11.......",
                    ".11.......",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    ".........."}},
        LayoutCase{"unknown_footprint_code_covers_its_own_cell",
                   {{{0x10, 0x03, 0x00, 0x00, 0x00, 0x00, 0x08, 0x33}, 4, 4}},
                   {"..........",
                    "..........",
                    "..........",
                    "..........",
                    "....1.....",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    ".........."}},
        LayoutCase{"records_off_the_grid_cover_nothing",
                   {{kArmour, 12, 3}, {kRune, 3, 10}, {kRune, 15, 11}},
                   {"..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    "..........",
                    ".........."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridLayout, NamesRecordsAndListsThoseOffTheGrid) {
    const Stash stash = MakeStash({{kArmour, 12, 3}, {kRune, 0, 0}, {kPlain, 3, 10}, {kArmour, 2, 2}});
    const core::GridLayout layout = Layout(stash);
    ASSERT_EQ(layout.RecordCount(), 4u);
    EXPECT_EQ(layout.EntryOf(0), std::optional<std::size_t>(2));  // the first entry that is hex
    // Being off the grid does not cost a record its name: record 0 has entry 2 and still covers no
    // cell.
    EXPECT_TRUE(layout.CoveredBy(0).Empty());
    EXPECT_EQ(layout.EntryOf(1), std::optional<std::size_t>(0));
    // No name is nullopt and not 0, because 0 is a real entry, the one the rune has just been
    // given.
    EXPECT_EQ(layout.EntryOf(2), std::nullopt);
    EXPECT_EQ(layout.CoveredBy(3), (core::GridRect{2, 2, 2, 3}));
    // Column 12 and row 10 are both past 9. The list is in file order and holds the unnamed record
    // 2 as well as the named record 0.
    EXPECT_EQ(layout.OffGridRecords(), (std::vector<std::uint32_t>{0, 2}));
    // Without a database every record covers its own cell.
    EXPECT_EQ(Layout(stash, {}).CoveredBy(3), (core::GridRect{2, 2, 1, 1}));
}

// CoveredBy is cut to the grid; FootprintOf reaches past its edge, for a move to show whole.
TEST(GridLayout, FootprintsAreNotCutAtTheEdge) {
    struct Case {
        const char* name;
        Placed placed;
        core::GridRect covered;
        core::GridRect footprint;
    };
    // These bytes are the data of kEntries[3], so the record does have an entry; its 1x1 result
    // comes from the size text and not from a missing name.
    const std::vector<std::uint8_t> monster = {0x10, 0x03, 0x00, 0x00, 0x00, 0x00, 0x08, 0x33};  // 怪物, "3X3"
    // A 2X3 at (8, 8) needs rows 8 to 10. Row 10 does not exist, so covered is {8, 8, 2, 2} while
    // the footprint keeps its height of 3. At (4, 7) it needs rows 7 to 9 and the two are equal.
    // Off the grid covered is the empty rectangle, but the footprint still starts at the stored
    // cell.
    const std::vector<Case> cases = {
        {"2X3 inside the grid", {kArmour, 1, 1}, {1, 1, 2, 3}, {1, 1, 2, 3}},
        {"2X3 touching the bottom edge", {kArmour, 4, 7}, {4, 7, 2, 3}, {4, 7, 2, 3}},
        {"2X3 at (8, 8)", {kArmour, 8, 8}, {8, 8, 2, 2}, {8, 8, 2, 3}},
        {"2X3 at the corner", {kArmour, 9, 9}, {9, 9, 1, 1}, {9, 9, 2, 3}},
        {"2X3 off the grid", {kArmour, 12, 3}, {}, {12, 3, 2, 3}},
        {"unknown record at the corner", {kPlain, 9, 9}, {9, 9, 1, 1}, {9, 9, 1, 1}},
        // "3X3" is none of the size codes: the record takes its own cell only, at the edge too.
        {"3X3 entry at (8, 8)", {monster, 8, 8}, {8, 8, 1, 1}, {8, 8, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rune first, so that the record asked about is not the file's first.
        const Stash stash = MakeStash({{kRune, 0, 0}, c.placed});
        // A failed ASSERT leaves the whole test, so the cases after it are not run; the EXPECT
        // lines below let the loop go on.
        ASSERT_EQ(stash.scan.Outcome, core::ScanOutcome::Loaded);
        const core::GridLayout layout = Layout(stash);
        EXPECT_EQ(layout.CoveredBy(1), c.covered);
        EXPECT_EQ(layout.FootprintOf(1), c.footprint);
        EXPECT_EQ(layout.FootprintOf(0), (core::GridRect{0, 0, 1, 1}));
    }
}

// The third argument is the record picked before. Pick gives the next record in file order that
// covers the cell, and returns to the first one after the last. Cell (1, 1) is covered by records
// 0, 1 and 2; record 3 covers only (5, 5).
TEST(GridLayout, PickCyclesThroughTheRecordsCoveringACell) {
    const Stash stash = MakeStash({{kArmour, 0, 0}, {kRune, 1, 1}, {kPlain, 1, 1}, {kRune, 5, 5}});
    const core::GridLayout layout = Layout(stash);
    const auto any = [](std::size_t) { return true; };
    EXPECT_EQ(layout.Pick(1, 1, std::nullopt, any), std::optional<std::size_t>(0));
    EXPECT_EQ(layout.Pick(1, 1, 0, any), std::optional<std::size_t>(1));
    EXPECT_EQ(layout.Pick(1, 1, 1, any), std::optional<std::size_t>(2));
    EXPECT_EQ(layout.Pick(1, 1, 2, any), std::optional<std::size_t>(0));  // round again
    EXPECT_EQ(layout.Pick(1, 1, 3, any), std::optional<std::size_t>(0));  // a record elsewhere starts afresh
    EXPECT_EQ(layout.Pick(9, 9, std::nullopt, any), std::nullopt);
    // Column 10 is outside the grid and answers like an empty cell.
    EXPECT_EQ(layout.Pick(10, 0, std::nullopt, any), std::nullopt);
    // Records whose rows are gone are passed over; a cell with none left picks nothing.
    const auto notFirstTwo = [](std::size_t record) { return record >= 2; };
    // The predicate turns down records 0 and 1, so record 2 is the first choice at (1, 1). Only
    // record 0 covers (0, 0), so nothing is left there.
    EXPECT_EQ(layout.Pick(1, 1, std::nullopt, notFirstTwo), std::optional<std::size_t>(2));
    EXPECT_EQ(layout.Pick(0, 0, std::nullopt, notFirstTwo), std::nullopt);
    // An overlap needs more than one record on the cell: there are three at (1, 1) and a single
    // rune at (5, 5).
    EXPECT_TRUE(layout.IsOverlap(1, 1));
    EXPECT_FALSE(layout.IsOverlap(5, 5));
}

}  // namespace

namespace {

// Everything a layout answers, record by record and cell by cell.
void ExpectSameLayout(const core::GridLayout& a, const core::GridLayout& b) {
    // The loop uses one index for both layouts, so the counts must agree first. A failure here
    // leaves only this helper, and the calling test goes on with its next comparison.
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    for (std::size_t r = 0; r < a.RecordCount(); ++r) {
        EXPECT_EQ(a.EntryOf(r), b.EntryOf(r)) << "record " << r;
        EXPECT_EQ(a.FootprintOf(r), b.FootprintOf(r)) << "record " << r;
    }
    EXPECT_EQ(Draw(a), Draw(b));
    EXPECT_EQ(a.OffGridRecords(), b.OffGridRecords());
}

// After a move, a removal and a copy added, the layout built from the earlier one's names is
// the one a full build gives.
TEST(GridLayout, AfterAnEditItIsWhatAFullBuildGives) {
    // Four different situations: armour over rows 1 to 3, a rune inside its footprint, a record
    // without a name, and a rune off the grid.
    const Stash before = MakeStash({{kArmour, 1, 1}, {kRune, 2, 2}, {kPlain, 6, 0}, {kRune, 12, 3}});
    const core::TemplateIndex index = core::TemplateIndex::Build(kEntries);
    const core::EntryTable table(kEntries);
    const core::GridLayout old = Layout(before);
    // from[i] is the index that record i of the edited stash had in the old layout, which is where
    // its name is taken from. The lambda holds old, index and table by reference, so they must
    // outlive it.
    const auto afterEdit = [&](const Stash& after, const std::vector<std::size_t>& from) {
        return core::GridLayout::AfterEdit(old, from, after.bytes, after.scan.Items, index, table);
    };

    // The order is unchanged, so from is 0, 1, 2, 3. The armour now runs past the bottom edge, so
    // its covered cells must follow from the new position and not from the old layout.
    const Stash moved = MakeStash({{kArmour, 8, 8}, {kRune, 2, 2}, {kPlain, 0, 9}, {kRune, 12, 3}});
    ExpectSameLayout(afterEdit(moved, {0, 1, 2, 3}), Layout(moved));
    const Stash removed = MakeStash({{kArmour, 1, 1}, {kRune, 12, 3}});
    // With records 1 and 2 gone, the new record 1 is the old record 3.
    ExpectSameLayout(afterEdit(removed, {0, 3}), Layout(removed));
    const Stash added = MakeStash({{kArmour, 1, 1}, {kRune, 2, 2}, {kPlain, 6, 0}, {kRune, 12, 3}, {kArmour, 5, 5}});
    // Here from has four numbers for five records: a record past its end counts as new. The next
    // call says the same with kNewRecord, and either way the added armour must get its name.
    ExpectSameLayout(afterEdit(added, {0, 1, 2, 3}), Layout(added));
    ExpectSameLayout(afterEdit(added, {0, 1, 2, 3, core::GridLayout::kNewRecord}), Layout(added));
}

}  // namespace
