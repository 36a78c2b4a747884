// Which entries are the same item across two collections, what a merge adds and under which
// names, which entries a tidy-up removes, and the text another player's tool reads.
#include "core/database/collection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/database/database_lines.h"

namespace {

using core::DatabaseEntry;

// The seed record's template, the same record placed at (3, 5) (bytes 5 and 6 as a cell sets
// them), and records of other items.
constexpr const char* kSeed = "1000A0000500F87CEF03";
// Bytes 5 and 6 are 4C F9 where the seed has 00 F8. Bits 2-5 of 4C give x = 3; its top two bits
// give 1 and the low bits of F9 add 1 * 4, so y = 5. The other bytes must stay equal to the
// seed's, or the cases that take the two for one item lose their meaning.
constexpr const char* kPlacedSeed = "1000A000054CF97CEF03";
// Differs from the seed in the last byte alone, so a comparison that stopped at byte 6 would take
// the two for one item.
constexpr const char* kOther = "1000A0000500F87CEF04";
constexpr const char* kThird = "2000A0000500F8";

// The second and third fields are the same for each entry made here, so entries differ by name and
// data alone; cases that must show all four fields being carried over spell the entry out.
DatabaseEntry Named(std::string name, std::string data) { return {std::move(name), "1X1", "", std::move(data)}; }

std::vector<std::string> Names(const std::vector<DatabaseEntry>& entries) {
    std::vector<std::string> names;
    for (const DatabaseEntry& entry : entries) names.push_back(entry.Name);
    return names;
}

struct KeyCase {
    const char* name;
    const char* a;
    const char* b;
    // Whether the two keys are equal; the form of a key is left open.
    bool same;
};

class EntryKeyOf : public testing::TestWithParam<KeyCase> {};

TEST_P(EntryKeyOf, TellsTheSameItem) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(core::EntryKey(c.a) == core::EntryKey(c.b), c.same);
}

// The seven-byte pair has 00 08 against 7A 0B in bytes 5 and 6. 7A sets bit 1, which lies outside
// the cell, so the key has to disregard more than the position. Hex too short to hold a cell falls
// back to plain text, where case counts. The case names become part of the test names, so they
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryKeyOf,
    testing::Values(KeyCase{"same_data", kSeed, kSeed, true},
                    KeyCase{"another_position", kSeed, kPlacedSeed, true},
                    KeyCase{"lower_case_hex", kSeed, "1000a000054cf97cef03", true},
                    KeyCase{"seven_bytes_at_another_position", "1000A000050008", "1000A000057A0B", true},
                    KeyCase{"high_digit_of_byte_6_counts", kSeed, "1000A0000500E87CEF03", false},
                    KeyCase{"later_bytes_count", kSeed, kOther, false},
                    KeyCase{"longer_record", kSeed, "1000A0000500F87CEF0300", false},
                    KeyCase{"equal_text_that_is_not_hex", "盾牌 zz", "盾牌 zz", true},
                    KeyCase{"text_that_is_not_hex_keeps_its_case", "zz", "ZZ", false},
                    KeyCase{"short_hex_is_compared_as_text", "1000A00005", "1000a00005", false},
                    KeyCase{"odd_length_hex_is_text", "1000A0000500F87CEF0", "1000A0000500F87CEF0", true},
                    KeyCase{"empty_data", "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MergeCase {
    const char* name;
    std::vector<DatabaseEntry> ours;
    std::vector<DatabaseEntry> theirs;
    // Whole entries in the order they are added, under the names they end up with.
    std::vector<DatabaseEntry> added;
    std::vector<std::string> skipped;  // names
};

class PlanMergeOf : public testing::TestWithParam<MergeCase> {};

TEST_P(PlanMergeOf, AddsNewItemsUnderFreeNames) {
    const MergeCase& c = GetParam();
    // The table is a temporary, gone at the end of this statement, so the plan must not refer into
    // it.
    const core::MergePlan plan = core::PlanMerge(core::EntryTable(c.ours), c.theirs);
    EXPECT_EQ(plan.Added, c.added);
    EXPECT_EQ(Names(plan.Skipped), c.skipped);
}

// In clashes_within_theirs, names given out earlier in the merge count as taken: the first 甲
// becomes 甲 (2), so the entry that came as 甲 (2) becomes 甲 (2) (2), and the last 甲 finds 2 taken
// and gets 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanMergeOf,
    testing::Values(
        MergeCase{"new_items_in_their_order",
                  {Named("甲", kSeed)},
                  {{"乙", "2X3", "说明", kOther}, Named("丙", kThird)},
                  {{"乙", "2X3", "说明", kOther}, Named("丙", kThird)},
                  {}},
        MergeCase{"placed_copy_of_ours", {Named("甲", kSeed)}, {Named("乙", kPlacedSeed)}, {}, {"乙"}},
        MergeCase{"lower_case_copy_of_ours", {Named("甲", kSeed)}, {Named("乙", "1000a0000500f87cef03")}, {}, {"乙"}},
        MergeCase{"name_clash", {Named("甲", kSeed)}, {Named("甲", kOther)}, {Named("甲 (2)", kOther)}, {}},
        MergeCase{"name_clash_with_2_taken",
                  {Named("甲", kSeed), Named("甲 (2)", kOther)},
                  {Named("甲", kThird)},
                  {Named("甲 (3)", kThird)},
                  {}},
        MergeCase{"clashes_within_theirs",
                  {Named("甲", kSeed)},
                  {Named("甲", kOther), Named("甲 (2)", "AA"), Named("甲", kThird)},
                  {Named("甲 (2)", kOther), Named("甲 (2) (2)", "AA"), Named("甲 (3)", kThird)},
                  {}},
        MergeCase{"a_skipped_entry_takes_no_name",
                  {Named("甲", kSeed)},
                  {Named("乙", kPlacedSeed), Named("乙", kOther)},
                  {Named("乙", kOther)},
                  {"乙"}},
        MergeCase{"repeat_within_theirs",
                  {},
                  {Named("甲", kSeed), Named("乙", kOther), Named("丙", kPlacedSeed)},
                  {Named("甲", kSeed), Named("乙", kOther)},
                  {"丙"}},
        MergeCase{"data_that_is_not_hex",
                  {Named("甲", "zz")},
                  {Named("乙", "zz"), Named("丙", "ZZ"), Named("丁", "ZZ")},
                  {Named("丙", "ZZ")},
                  {"乙", "丁"}},
        MergeCase{"nothing_of_theirs", {Named("甲", kSeed)}, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A database of items at other positions, a repeat, odd entries and names with numbers:
// merged into itself, every entry is already there.
TEST(PlanMerge, OnesOwnEntriesAddNothing) {
    const std::vector<DatabaseEntry> entries = {Named("甲", kSeed),        Named("甲 (2)", kPlacedSeed),
                                                Named("乙", kOther),       Named("", ""),
                                                Named("丙", "非十六进制"), Named("甲", "1000a0000500f87cef04")};
    const core::MergePlan plan = core::PlanMerge(core::EntryTable(entries), entries);
    EXPECT_TRUE(plan.Added.empty());
    // Whole entries are compared: skipped ones keep their own names, with no number added, and
    // repeats within the list are each reported.
    EXPECT_EQ(plan.Skipped, entries);
}

// Each clash takes the first number no entry has, numbers taken by ours included.
TEST(PlanMerge, ManyClashesOnOneNameTakeEachFreeNumberOnce) {
    const std::vector<DatabaseEntry> ours = {Named("甲", "00"), Named("甲 (3)", "01"), Named("甲 (5)", "02")};
    std::vector<DatabaseEntry> theirs;
    // The data run from "10" to "19" and from "110" to "139": forty different texts, none of them
    // in ours, so no entry is skipped as a copy.
    for (int i = 0; i < 40; ++i) theirs.push_back(Named("甲", "1" + std::to_string(i)));
    const core::MergePlan plan = core::PlanMerge(core::EntryTable(ours), theirs);
    std::vector<std::string> expected;
    // 2 to 43 is 42 numbers; without the taken 3 and 5, one is left for each of the 40 entries.
    // The bound has to follow the loop count above.
    for (int n = 2; n <= 43; ++n) {
        if (n != 3 && n != 5) expected.push_back("甲 (" + std::to_string(n) + ")");
    }
    EXPECT_EQ(Names(plan.Added), expected);
}

struct DuplicatesCase {
    const char* name;
    std::vector<const char*> data;
    // Indices into data, counted from 0 and ascending.
    std::vector<std::size_t> duplicates;
};

class DuplicateEntriesOf : public testing::TestWithParam<DuplicatesCase> {};

TEST_P(DuplicateEntriesOf, KeepTheEarliestOfEach) {
    const DuplicatesCase& c = GetParam();
    std::vector<DatabaseEntry> entries;
    // All entries share one name, so only the data can decide what is a duplicate.
    for (const char* data : c.data) entries.push_back(Named("名", data));
    EXPECT_EQ(core::DuplicateEntries(core::EntryTable(entries)), c.duplicates);
}

// The earliest copy stays even when it is the placed one and the plain seed comes later. In the
// interleaved case, 2 repeats 0, 4 is the seed of 1 at another cell and 5 repeats 3, while ZZ
// differs from zz by case and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateEntriesOf,
    testing::Values(DuplicatesCase{"none", {kSeed, kOther, kThird, "zz"}, {}},
                    DuplicatesCase{"later_copies_of_the_first",
                                   {kPlacedSeed, kOther, kSeed, "1000a0000500f87cef03", kThird},
                                   {2, 3}},
                    DuplicatesCase{"several_items_interleaved", {kOther, kSeed, kOther, "zz", kPlacedSeed, "zz", "ZZ"}, {2, 4, 5}},
                    DuplicatesCase{"empty_data", {"", kSeed, ""}, {2}},
                    DuplicatesCase{"no_entries", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What another player's tool reads: a byte-order mark, then each entry on a line ended by
// CR LF; the tool's own reading gives the entries back.
TEST(FormatSharedEntries, WritesAByteOrderMarkAndCrLfLines) {
    // The entry with four empty fields must still get its line, three separators and a line end.
    const std::vector<DatabaseEntry> entries = {{"伊斯", "1X1", "6号符文", kSeed}, {"", "", "", ""}};
    const std::string text = core::FormatSharedEntries(entries);
    // A hex escape takes in every hex digit that follows it. 伊 ends the last one here; a name
    // starting with a letter such as A would need the literal split after the mark.
    EXPECT_EQ(text, "\xEF\xBB\xBF伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n|||\r\n");
    // The first name must come back as exactly 伊斯, so the reader has to drop the mark.
    EXPECT_EQ(core::ParseDatabaseLines(text, core::LineEnds::AsWritten, nullptr).Entries(), entries);
    EXPECT_EQ(core::FormatSharedEntries({}), "\xEF\xBB\xBF");
}

}  // namespace
