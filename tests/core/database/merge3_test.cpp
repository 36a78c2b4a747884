/*
 * Checks core::Merge3, which joins two edited versions of a line list given their common base.
 * Table rows give base, ours, theirs and the exact merged list, and one test body compares them. A
 * separate test feeds it two lists in opposite order and checks only that no line is lost.
 */
#include "core/database/merge3.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string_view>;

struct MergeCase {
    const char* name;
    Lines base, ours, theirs, merged;
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, AppliesBothSidesAndKeepsBothWhereTheyClash) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(core::Merge3(c.base, c.ours, c.theirs), c.merged);
}

// Where both sides change the same place, theirs comes first and ours follows: b to b1 and b to b2
// gives b2, b1. An identical change is taken once, and a deletion gives way to a change of the
// same line. Neighbouring lines are merged separately: p to y and q to x gives y, x.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    testing::Values(
        MergeCase{"nothing_changed", {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}},
        MergeCase{"all_empty", {}, {}, {}, {}},
        MergeCase{"ours_adds_at_end", {"a", "b"}, {"a", "b", "c"}, {"a", "b"}, {"a", "b", "c"}},
        MergeCase{"theirs_adds_at_end", {"a", "b"}, {"a", "b"}, {"a", "b", "c"}, {"a", "b", "c"}},
        MergeCase{"both_add_at_end_theirs_first", {"a"}, {"a", "x"}, {"a", "y"}, {"a", "y", "x"}},
        MergeCase{"both_add_the_same_line", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x"}},
        MergeCase{"adds_in_different_places", {"a", "b", "c"}, {"x", "a", "b", "c"}, {"a", "b", "c", "y"},
                  {"x", "a", "b", "c", "y"}},
        MergeCase{"ours_deletes", {"a", "b", "c"}, {"a", "c"}, {"a", "b", "c"}, {"a", "c"}},
        MergeCase{"theirs_deletes_while_ours_adds", {"a", "b", "c"}, {"a", "b", "c", "d"}, {"a", "c"},
                  {"a", "c", "d"}},
        MergeCase{"both_delete_the_same_line", {"a", "b", "c"}, {"a", "c"}, {"a", "c"}, {"a", "c"}},
        MergeCase{"each_deletes_another_line", {"a", "b", "c", "d"}, {"a", "c", "d"}, {"a", "b", "c"}, {"a", "c"}},
        MergeCase{"same_line_changed_both_ways", {"a", "b", "c"}, {"a", "b1", "c"}, {"a", "b2", "c"},
                  {"a", "b2", "b1", "c"}},
        MergeCase{"changed_on_one_side_deleted_on_the_other", {"a", "b", "c"}, {"a", "c"}, {"a", "b2", "c"},
                  {"a", "b2", "c"}},
        MergeCase{"neighbouring_lines_changed_and_deleted", {"a", "p", "q", "z"}, {"a", "p", "x", "z"},
                  {"a", "y", "q", "z"}, {"a", "y", "x", "z"}},
        MergeCase{"empty_base_both_add", {}, {"x", "y"}, {"p"}, {"p", "x", "y"}},
        MergeCase{"empty_base_same_lines", {}, {"x"}, {"x"}, {"x"}},
        MergeCase{"theirs_emptied_the_file", {"a", "b"}, {"a", "b", "c"}, {}, {"c"}},
        MergeCase{"duplicate_lines_one_deleted", {"a", "a", "b"}, {"a", "b"}, {"a", "a", "b", "c"},
                  {"a", "b", "c"}},
        MergeCase{"blank_and_comment_lines_stay_in_place", {"# list", "", "a", "b"}, {"# list", "", "a", "b", "n"},
                  {"# list", "", "a", "b", "# end"}, {"# list", "", "a", "b", "# end", "n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Far more changes than the edit search follows: the lines of both sides are still all kept.
TEST(Merge, AFileRewrittenWholeKeepsEveryLineOfBothSides) {
    std::vector<std::string> baseText, theirsText;
    for (int i = 0; i < 3000; ++i) {
        baseText.push_back("entry " + std::to_string(i));
        theirsText.push_back("entry " + std::to_string(2999 - i));  // reversed by another program
    }
    // Lines only point into the strings, so the views are made once both vectors are full; a
    // push_back that moved the strings would leave earlier views dangling. ours copies views, not
    // text, and so needs baseText alive too.
    Lines base(baseText.begin(), baseText.end());
    Lines theirs(theirsText.begin(), theirsText.end());
    Lines ours = base;
    ours.push_back("new");

    const Lines merged = core::Merge3(base, ours, theirs);

    // theirs holds the same 3000 texts as base, so finding them and "new" covers ours as well.
    // Presence is checked, not order or number.
    for (const std::string_view line : theirs) EXPECT_NE(std::find(merged.begin(), merged.end(), line), merged.end());
    EXPECT_NE(std::find(merged.begin(), merged.end(), "new"), merged.end());
}

}  // namespace
