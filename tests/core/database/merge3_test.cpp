/*
 * Checks core::Merge3, which combines two edited versions of a base list of lines, and
 * core::HoldsChange, which tells whether a result carries one step's change. Small cases sit in
 * tables with their exact outcome and run through parameterised tests; larger ones are built in
 * loops to go past the edit search's limit. Lines hold views, so the strings behind them must
 * outlive the lists: literals do by themselves, the built texts are kept in vectors of the test.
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

// Where both sides put lines at one place, theirs come first: base a, ours a x, theirs a y gives a
// y x. A line replaced on both sides keeps both replacements, b2 from theirs before b1 from ours,
// while a deletion against a change keeps the change. Test names come from the name field, so it
// must be unique and hold just letters, digits and underscores.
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
    // Both vectors are complete before a view is taken from them. A later push_back could move the
    // strings and leave the views dangling.
    std::vector<std::string> baseText, theirsText;
    for (int i = 0; i < 3000; ++i) {
        baseText.push_back("entry " + std::to_string(i));
        theirsText.push_back("entry " + std::to_string(2999 - i));  // reversed by another program
    }
    Lines base(baseText.begin(), baseText.end());
    Lines theirs(theirsText.begin(), theirsText.end());
    Lines ours = base;
    ours.push_back("new");

    const Lines merged = core::Merge3(base, ours, theirs);

    // Base and theirs hold the same 3000 entries in opposite order and ours is base plus one line,
    // so looking for theirs' lines and for "new" covers both sides. The order of the result is
    // left open here.
    for (const std::string_view line : theirs) EXPECT_NE(std::find(merged.begin(), merged.end(), line), merged.end());
    EXPECT_NE(std::find(merged.begin(), merged.end(), "new"), merged.end());
}

// An entry taken back (an undo: the step's after state is the base, its before state ours) while
// another program changed this many lines around it in the file. The edit search gives up beyond
// 1,000 edits (a line added is one, a line rewritten two); the entry is still found by its line,
// which occurs once on each side.
struct AroundCase {
    const char* name;
    int changed;  // lines, half before the entry and half after it
    bool edited;  // the file's lines around the entry rewritten, else lines added around it
    friend void PrintTo(const AroundCase& c, std::ostream* os) { *os << c.name; }
};

class MergeAroundAnEntry : public testing::TestWithParam<AroundCase> {};

TEST_P(MergeAroundAnEntry, TakesTheEntryOutOfTheFileWhateverChangedAroundIt) {
    const AroundCase& c = GetParam();
    // Rewritten lines need room on each side of the entry: with changed at 500 there are 500 lines
    // before it and 500 after, of which the nearest 250 each way are edited.
    const int context = c.edited ? c.changed : 3;  // lines before and after the entry in base
    std::vector<std::string> baseText, fileText;
    for (int i = 0; i < context; ++i) baseText.push_back("前" + std::to_string(i) + "|1X1||00");
    baseText.push_back("撤销的条目|1X1||EE");
    for (int i = 0; i < context; ++i) baseText.push_back("后" + std::to_string(i) + "|1X1||00");
    if (c.edited) {
        // Every line within changed/2 of the entry rewritten, on both sides of it.
        fileText = baseText;
        // Counts backwards from the line just before the entry: for context 500 and changed 500,
        // indexes 499 down to 250. The next loop takes 501 to 750.
        for (int i = 0; i < c.changed / 2; ++i) fileText[static_cast<std::size_t>(context - 1 - i)] += " 改";
        for (int i = 0; i < c.changed - c.changed / 2; ++i) fileText[static_cast<std::size_t>(context + 1 + i)] += " 改";
    } else {
        // Base's first lines, the added ones, the entry copied unchanged from index context, more
        // added ones, then base's last lines. An odd count puts the extra line after the entry:
        // 999 is 499 before and 500 after.
        fileText.assign(baseText.begin(), baseText.begin() + context);
        for (int i = 0; i < c.changed / 2; ++i) fileText.push_back("新前" + std::to_string(i) + "|1X1||00");
        fileText.push_back(baseText[static_cast<std::size_t>(context)]);
        for (int i = 0; i < c.changed - c.changed / 2; ++i) fileText.push_back("新后" + std::to_string(i) + "|1X1||00");
        fileText.insert(fileText.end(), baseText.begin() + context + 1, baseText.end());
    }
    const Lines base(baseText.begin(), baseText.end());
    Lines before = base;
    // Index context is the entry, so ours is base without it and the step to merge is a single
    // deletion.
    before.erase(before.begin() + context);
    const Lines file(fileText.begin(), fileText.end());
    Lines expected = file;
    std::erase(expected, "撤销的条目|1X1||EE");

    const Lines merged = core::Merge3(base, before, file);

    EXPECT_EQ(merged, expected);
    // The step goes from base to before and is made into file, so the result must hold one copy of
    // the entry fewer than file did.
    EXPECT_TRUE(core::HoldsChange(base, before, file, merged));
}

// The counts lie on both sides of the search's limit. A rewritten line costs two edits, so
// edited_500 is 1,000 edits and edited_2500 is 5,000.
INSTANTIATE_TEST_SUITE_P(Counts, MergeAroundAnEntry,
                         testing::Values(AroundCase{"added_999", 999, false}, AroundCase{"added_1000", 1000, false},
                                         AroundCase{"added_1001", 1001, false}, AroundCase{"added_5000", 5000, false},
                                         AroundCase{"edited_500", 500, true}, AroundCase{"edited_2500", 2500, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether a merge holds a step's change (from -> to) made into before: each line the step adds
// or takes out is counted.
struct HoldsCase {
    const char* name;
    Lines from, to, before, after;
    bool held;
    friend void PrintTo(const HoldsCase& c, std::ostream* os) { *os << c.name; }
};

class HoldsChange : public testing::TestWithParam<HoldsCase> {};

TEST_P(HoldsChange, CountsTheLinesTheStepAddsAndTakesOut) {
    const HoldsCase& c = GetParam();
    EXPECT_EQ(core::HoldsChange(c.from, c.to, c.before, c.after), c.held);
}

// Copies are counted, not mere presence. A step from two x to one, made into a file with three, is
// held when two are left and not when three are. A line that was already gone or already back
// counts as held, since nothing was left to do. A changed line is one taken out and one added, so
// b2 arriving while b1 stays is not enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldsChange,
    testing::Values(
        HoldsCase{"no_change", {"a"}, {"a"}, {"a", "x"}, {"a", "x"}, true},
        HoldsCase{"line_taken_out", {"a", "x"}, {"a"}, {"a", "x", "n"}, {"a", "n"}, true},
        HoldsCase{"line_still_there", {"a", "x"}, {"a"}, {"a", "n", "x"}, {"a", "n", "x"}, false},
        HoldsCase{"line_already_gone", {"a", "x"}, {"a"}, {"a", "n"}, {"a", "n"}, true},
        HoldsCase{"one_of_two_copies_taken_out", {"a", "x", "x"}, {"a", "x"}, {"x", "a", "x", "x"}, {"x", "a", "x"}, true},
        HoldsCase{"every_copy_left", {"a", "x", "x"}, {"a", "x"}, {"x", "a", "x", "x"}, {"x", "a", "x", "x"}, false},
        HoldsCase{"line_brought_back", {"a"}, {"a", "x"}, {"a", "n"}, {"a", "n", "x"}, true},
        HoldsCase{"line_not_brought_back", {"a"}, {"a", "x"}, {"a", "n"}, {"a", "n"}, false},
        HoldsCase{"line_already_back", {"a"}, {"a", "x"}, {"x", "a"}, {"x", "a"}, true},
        HoldsCase{"second_copy_not_brought_back", {"a", "x"}, {"a", "x", "x"}, {"a", "x"}, {"a", "x"}, false},
        HoldsCase{"line_changed", {"a", "b1"}, {"a", "b2"}, {"a", "b1", "n"}, {"a", "b2", "n"}, true},
        HoldsCase{"line_changed_only_half", {"a", "b1"}, {"a", "b2"}, {"a", "b1", "n"}, {"a", "b1", "b2", "n"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
