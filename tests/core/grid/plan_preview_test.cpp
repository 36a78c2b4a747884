// The import window's plan and its preview on the grid, as values.
#include "core/grid/plan_preview.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Picture = std::array<std::string, 10>;
const std::string kSeed = "1000A0000500F87CEF03";

struct PlanCase {
    const char* name;
    const char* code;
    int x;
    int y;
    // Text and not a number, because MakeImportPlan does the parsing and refuses what is not a
    // plain count.
    const char* count;
    std::vector<std::pair<int, int>> cells;  // nothing planned when empty and count is not "0"
};

class Plans : public testing::TestWithParam<PlanCase> {};

TEST_P(Plans, FollowThePlacementOrder) {
    const PlanCase& c = GetParam();
    // The result of ParseSizeCode is used without a check, so each code in the table has to be one
    // that it accepts.
    const std::optional<core::ImportPlan> plan = core::MakeImportPlan(kSeed, *core::ParseSizeCode(c.code), c.x, c.y, c.count);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->RecordText, kSeed);
    EXPECT_EQ(plan->Count, static_cast<int>(c.cells.size()));
    std::vector<std::pair<int, int>> cells;
    for (const core::Cell& cell : plan->Cells) cells.emplace_back(cell.X, cell.Y);
    EXPECT_EQ(cells, c.cells);
}

// Copies go right from the start cell in steps of the item's width, then down by its height and
// back to the start column, not to column 0. A 2X2 from (6, 0) gives (6, 0), (8, 0), (6, 2), (8,
// 2). From (9, 0) no 2X2 fits, and a count of 0 still gives a plan, one without cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, Plans,
    testing::Values(PlanCase{"four_2x2_from_6_0", "2X2", 6, 0, "4", {{6, 0}, {8, 0}, {6, 2}, {8, 2}}},
                    PlanCase{"five_1x1_from_7_5", "1X1", 7, 5, "5", {{7, 5}, {8, 5}, {9, 5}, {7, 6}, {8, 6}}},
                    PlanCase{"all_2x4_from_0_0", "2X4", 0, 0, "10",
                             {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {0, 4}, {2, 4}, {4, 4}, {6, 4}, {8, 4}}},
                    PlanCase{"three_1x3_from_3_4", "1X3", 3, 4, "3", {{3, 4}, {4, 4}, {5, 4}}},
                    PlanCase{"one_2x3_at_the_corner", "2X3", 8, 7, "1", {{8, 7}}},
                    PlanCase{"none_fits_and_none_asked", "2X2", 9, 0, "0", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Plans, NoPlanForACountOrTextTheWindowWouldRefuse) {
    const core::Footprint twoByTwo{2, 2};
    // From column 6 two 2x2 copies fit across and five down, which makes 10, so 11 is one too
    // many. A sign, a point or a leading space is refused as well.
    for (const char* count : {"", "-1", "1.5", " 4", "11", "a", "99999"}) {
        EXPECT_FALSE(core::MakeImportPlan(kSeed, twoByTwo, 6, 0, count)) << count;  // at most 10 fit
    }
    EXPECT_FALSE(core::MakeImportPlan(kSeed + "0", twoByTwo, 6, 0, "4"));       // odd length
    EXPECT_FALSE(core::MakeImportPlan("一二三", twoByTwo, 6, 0, "4"));          // odd in characters
    EXPECT_TRUE(core::MakeImportPlan("一二三四", twoByTwo, 6, 0, "4"));          // even: refused later
    // Length 0 is even, so even an empty text gets a plan; whether the text is a record is not
    // decided here.
    EXPECT_TRUE(core::MakeImportPlan("", twoByTwo, 6, 0, "0"));
}

// An existing layout of one 2X3 armour at (7, 1), named by the database.
core::GridLayout ArmourAt7x1() {
    static const std::vector<core::DatabaseEntry> entries = {{"铠甲", "2X3", "", "1001A00005000822"}};
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, 0x01, 0x00, 0x10, 0x01, 0xA0, 0x00, 0x05, 0x00, 0x08, 0x22};
    // EncodePosition expects the start of a record, which lies behind the four header bytes.
    core::EncodePosition(std::span(bytes).subspan(4), 7, 1);
    const core::ScanResult scan = core::ScanStash(bytes);
    return core::GridLayout::Build(bytes, scan.Items, core::TemplateIndex::Build(entries), entries);
}

// "." free, "o" a planned cell, "x" a planned cell shown red.
Picture Draw(const core::PlanPreview& preview) {
    Picture rows;
    // Counts the copies on each cell, so a cell shared by two still gets one character. Each copy
    // must lie wholly on the grid, since its cells index these 100 slots directly.
    std::array<int, 100> planned{};
    for (const core::GridRect& copy : preview.Copies) {
        for (int y = copy.Y; y < copy.Y + copy.H; ++y) {
            for (int x = copy.X; x < copy.X + copy.W; ++x) ++planned[static_cast<std::size_t>(y * 10 + x)];
        }
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Clash is indexed the same way, row by row: the cell (7, 1) is number 17.
            const std::size_t c = static_cast<std::size_t>(y * 10 + x);
            rows[static_cast<std::size_t>(y)] += planned[c] == 0 ? '.' : (preview.Clash[c] ? 'x' : 'o');
        }
    }
    return rows;
}

TEST(PlanPreview, MarksPlannedCellsOverExistingRecordsRed) {
    // The four copies fill columns 6 to 9, rows 0 to 3. The armour covers columns 7 and 8, rows 1
    // to 3, all inside that block, which makes 2 * 3 = 6 red cells.
    const core::ImportPlan plan = *core::MakeImportPlan(kSeed, {2, 2}, 6, 0, "4");
    const core::PlanPreview preview = core::PreviewPlan(plan, ArmourAt7x1());
    EXPECT_EQ(Draw(preview), (Picture{"......oooo",
                                      "......oxxo",
                                      "......oxxo",
                                      "......oxxo",
                                      "..........",
                                      "..........",
                                      "..........",
                                      "..........",
                                      "..........",
                                      ".........."}));
    EXPECT_EQ(preview.CellsOverExisting, 6);
}

TEST(PlanPreview, CopiesCoveringEachOtherAreRed) {
    // A plan made by hand, two copies on the same cells: the window never makes one, but the
    // preview must still show it.
    core::ImportPlan plan{kSeed, {1, 2}, 0, 0, 2, {{0, 0}, {0, 1}}};
    // Each copy is 1 wide and 2 high, at (0, 0) and (0, 1), so they share the cell (0, 1) and only
    // that one is red. The layout is empty, so no cell counts as lying over an existing record.
    const core::PlanPreview preview = core::PreviewPlan(plan, core::GridLayout());
    EXPECT_EQ(Draw(preview)[0], "o.........");
    EXPECT_EQ(Draw(preview)[1], "x.........");
    EXPECT_EQ(Draw(preview)[2], "o.........");
    EXPECT_EQ(preview.CellsOverExisting, 0);
}

}  // namespace
