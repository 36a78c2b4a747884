// Tidying a stash drawn as ten strings: which records move where, which find no room and which
// lie off the grid, and the grid once the moves are written and read back.
#include "core/arrange/tidy_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "grid_picture.h"

namespace core {

bool operator==(const RecordMove& a, const RecordMove& b) { return a.Record == b.Record && a.X == b.X && a.Y == b.Y; }
void PrintTo(const RecordMove& move, std::ostream* out) {
    *out << "{" << move.Record << " to (" << move.X << ", " << move.Y << ")}";
}

}  // namespace core

namespace {

using core::RecordMove;
using testing_support::ExtraRecord;
using testing_support::GridPicture;
using testing_support::kEmptyGrid;
using testing_support::kMixed;
using testing_support::kOnlyBottomRight;
using testing_support::PictureOf;
using testing_support::StashOf;

struct TidyCase {
    const char* name;
    GridPicture picture;
    std::vector<ExtraRecord> extras;
    std::vector<RecordMove> moves;
    std::vector<std::size_t> noRoom;
    std::vector<std::size_t> offGrid;
    GridPicture after;  // the grid once the moves are written (extras go on from the last letter)
};

void PrintTo(const TidyCase& c, std::ostream* out) { *out << c.name; }

class Tidy : public testing::TestWithParam<TidyCase> {};

TEST_P(Tidy, MovesWhatOverlapsOrLeavesTheGridToFreeCells) {
    const TidyCase& c = GetParam();
    const testing_support::DrawnStash stash = StashOf(c.picture, c.extras);
    const core::TidyPlan plan = core::PlanTidy(stash.Layout);
    EXPECT_EQ(plan.Moves, c.moves);
    EXPECT_EQ(plan.NoRoom, c.noRoom);
    EXPECT_EQ(plan.OffGrid, c.offGrid);
    EXPECT_EQ(plan.Empty(), c.moves.empty());

    // Written and read back: the moved records at their new cells, every other one where it was.
    const core::EditResult edited = core::MoveRecords(stash.Bytes, stash.Scan, plan.Moves);
    ASSERT_EQ(edited.Refusal, core::EditRefusal::None);
    const testing_support::DrawnStash tidied = testing_support::LayOut(edited.Bytes);
    ASSERT_EQ(tidied.Scan.Items.size(), stash.Scan.Items.size());
    for (std::size_t r = 0; r < stash.Scan.Items.size(); ++r) {
        const auto moved = std::ranges::find(plan.Moves, r, &RecordMove::Record);
        const core::StashItem& was = stash.Scan.Items[r];
        const core::StashItem& is = tidied.Scan.Items[r];
        EXPECT_EQ(is.X, moved == plan.Moves.end() ? was.X : moved->X) << "record " << r;
        EXPECT_EQ(is.Y, moved == plan.Moves.end() ? was.Y : moved->Y) << "record " << r;
    }
    EXPECT_EQ(PictureOf(tidied.Layout), c.after);

    // Unless some record found no room, no two footprints overlap and all lie on the grid.
    if (c.noRoom.empty()) {
        for (std::size_t r = 0; r < tidied.Layout.RecordCount(); ++r) {
            if (std::ranges::find(plan.OffGrid, r) != plan.OffGrid.end()) continue;
            EXPECT_EQ(tidied.Layout.CoveredBy(r), tidied.Layout.FootprintOf(r)) << "record " << r;
        }
    }
    // Tidy once, tidy for good.
    const core::TidyPlan again = core::PlanTidy(tidied.Layout);
    EXPECT_TRUE(again.Empty());
    EXPECT_EQ(again.NoRoom, plan.NoRoom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tidy,
    testing::Values(
        TidyCase{"already_tidy", kMixed, {}, {}, {}, {}, kMixed},
        // F over A and G over B: A and B keep their cells, F and G take the first free ones;
        // H reaches past the bottom edge and goes up to the first column it fits.
        TidyCase{"mixed_footprints_with_overlaps",
                 kMixed,
                 {{"2X2", 0, 1}, {"1X1", 2, 0}, {"1X4", 9, 8}},
                 {{5, 3, 0}, {6, 5, 0}, {7, 6, 0}},
                 {},
                 {},
                 {"AABFFGH...",
                  "AABFF.H.EE",
                  "AAB...H.EE",
                  "..B...H...",
                  "..........",
                  "CD........",
                  "..........",
                  "..........",
                  "..........",
                  ".........."}},
        TidyCase{"a_footprint_past_the_right_edge_moves",
                 kEmptyGrid,
                 {{"2X2", 9, 0}},
                 {{0, 0, 0}},
                 {},
                 {},
                 {"AA........", "AA........", "..........", "..........", "..........",
                  "..........", "..........", "..........", "..........", ".........."}},
        // The grid is full: the 1X1 over A has nowhere to go and stays.
        TidyCase{"full_grid_with_an_overlap",
                 kOnlyBottomRight,
                 {{"2X3", 8, 7}, {"1X1", 0, 0}},
                 {},
                 {17},
                 {},
                 {"*ABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "EEFFGGHHNN",
                  "EEFFGGHHNN", "EEFFGGHHOP", "EEFFGGHHQQ", "IIJJKKLLQQ", "IIJJKKLLQQ"}},
        // Of two overlapping records wanting the one place, the larger footprint goes first.
        TidyCase{"the_larger_of_two_overlapping_gets_the_place",
                 kOnlyBottomRight,
                 {{"1X1", 0, 0}, {"2X3", 2, 0}},
                 {{17, 8, 7}},
                 {16},
                 {},
                 {"*ABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "EEFFGGHHNN",
                  "EEFFGGHHNN", "EEFFGGHHOP", "EEFFGGHHRR", "IIJJKKLLRR", "IIJJKKLLRR"}},
        // An overlapping record goes before a larger one that only reaches past the edge.
        TidyCase{"overlapping_before_past_the_edge",
                 kOnlyBottomRight,
                 {{"2X3", 9, 7}, {"1X1", 0, 0}},
                 {{17, 8, 7}},
                 {16},
                 {},
                 {"AABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "EEFFGGHHNN",
                  "EEFFGGHHNN", "EEFFGGHHOP", "EEFFGGHHRQ", "IIJJKKLL.Q", "IIJJKKLL.Q"}},
        // The free cells are R's, which reaches past the bottom edge and finds no room: Q, over
        // A, is not moved onto R, which would stay and be covered again.
        TidyCase{"no_record_moves_onto_one_that_then_stays",
                 kOnlyBottomRight,
                 {{"1X1", 0, 0}, {"2X4", 8, 7}},
                 {},
                 {16, 17},
                 {},
                 {"*ABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "AABBCCDDMM", "EEFFGGHHNN",
                  "EEFFGGHHNN", "EEFFGGHHOP", "EEFFGGHHRR", "IIJJKKLLRR", "IIJJKKLLRR"}},
        // Records whose own cell lies off the grid are listed and left where they are.
        TidyCase{"records_off_the_grid_are_left_alone",
                 kEmptyGrid,
                 {{"2X4", 12, 3}, {"1X1", 3, 10}, {"1X1", 4, 4}, {"1X1", 4, 4}},
                 {{3, 0, 0}},
                 {},
                 {0, 1},
                 {"D.........", "..........", "..........", "..........", "....C.....",
                  "..........", "..........", "..........", "..........", ".........."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
