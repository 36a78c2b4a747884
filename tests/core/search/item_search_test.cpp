// Finding items by typed text: database entries and stash records, matched by their name,
// footprint and description or by their data as hex.
#include "core/search/item_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/identify/template_index.h"
#include "hex_bytes.h"

namespace {

using core::DatabaseEntry;

const std::vector<DatabaseEntry> kEntries = {
    {"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"},
    {"Armour of Light", "2X3", "heavy", "1001A000050008 22"},
    {"盾牌", "2X2", "Shield", "0A1B2C3D"},
    {"", "", "", ""},
    // Long enough to be folded eight bytes at a time; "@", "[", "`" and "{" lie beside the letters.
    {"龙之MIGHTY@[Z]`{Blade", "1X4", "", "30"},
};

// The rows whose byte is 1.
std::vector<std::size_t> Rows(const std::vector<std::uint8_t>& matches) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i] == 1) rows.push_back(i);
        EXPECT_LE(matches[i], 1);
    }
    return rows;
}

struct SearchCase {
    const char* name;
    std::string typed;
    std::vector<std::size_t> rows;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class EntrySearch : public testing::TestWithParam<SearchCase> {};

// The list kept by the window (views into the file's text) and plain entries give the same rows.
TEST_P(EntrySearch, MatchesTheRowsHoldingTheText) {
    const SearchCase& c = GetParam();
    const core::SearchQuery query = core::PrepareQuery(c.typed);
    const core::SearchIndex fromTable = core::SearchIndex::ForEntries(core::EntryTable(kEntries));
    const core::SearchIndex fromEntries = core::SearchIndex::ForEntries(std::span<const DatabaseEntry>(kEntries));
    EXPECT_EQ(fromTable.RowCount(), kEntries.size());
    EXPECT_EQ(Rows(fromTable.Match(query)), c.rows);
    EXPECT_EQ(Rows(fromEntries.Match(query)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntrySearch,
    testing::Values(
        SearchCase{"empty_text_matches_every_row", "", {0, 1, 2, 3, 4}},
        SearchCase{"blanks_alone_are_empty", " \t ", {0, 1, 2, 3, 4}},
        SearchCase{"lower_case_finds_upper", "armour", {1}},
        SearchCase{"upper_case_finds_lower", "LIGHT", {1}},
        SearchCase{"blanks_around_are_ignored", "  of light ", {1}},
        SearchCase{"footprint", "2x3", {1}},
        SearchCase{"description", "SHIELD", {2}},
        SearchCase{"chinese_name", "伊斯", {0}},
        SearchCase{"chinese_part_of_a_description", "号符", {0}},
        SearchCase{"chinese_and_digit", "6号", {0}},
        SearchCase{"hex_with_a_blank", "0a 1b", {2}},
        SearchCase{"hex_upper_case", "2C3D", {2}},
        SearchCase{"hex_across_a_blank_in_the_data", "0822", {1}},
        SearchCase{"hex_in_two_rows", "a0000500", {0, 1}},
        SearchCase{"one_letter_in_text_or_hex", "f", {0, 1}},
        SearchCase{"nothing_matches", "zz", {}},
        SearchCase{"only_letters_fold", "Mighty@[z]`{BLADE", {4}},
        SearchCase{"signs_next_to_letters_stay", "`[", {}},
        SearchCase{"chinese_then_latin", "龙之m", {4}},
        // Fields and rows are kept apart.
        SearchCase{"name_into_footprint", "斯1x1", {}},
        SearchCase{"footprint_into_description", "1x16", {}},
        SearchCase{"description_into_the_next_rows_name", "文armour", {}},
        SearchCase{"data_into_the_next_rows_data", "0310", {}},
        SearchCase{"the_separator_typed", std::string("斯\x1f") + "1", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareQuery, FoldsTheTextAndKeepsHexOnlyWhenItIsHex) {
    EXPECT_EQ(core::PrepareQuery(" 0A 1b ").Text, "0a 1b");
    EXPECT_EQ(core::PrepareQuery(" 0A 1b ").Hex, "0a1b");
    EXPECT_EQ(core::PrepareQuery("盾牌A").Text, "盾牌a");
    EXPECT_EQ(core::PrepareQuery("盾牌A").Hex, "");
    EXPECT_EQ(core::PrepareQuery("0x1b").Hex, "");
    EXPECT_TRUE(core::PrepareQuery("  ").Empty());
}

// Records of a stash: named through the layout's entries, found by their own bytes (their cell
// included) as hex.
TEST(RecordSearch, NamedRecordsByTextAndEveryRecordByItsBytes) {
    const std::vector<std::uint8_t> bytes = testing_support::Bytes(
        "4A 4D 03 00  10 00 A0 00 05 0C F9 7C EF 03  10 00 A0 00 05 04 F8 11 22 33 44  10 01 A0 00 05 00 08 22");
    const core::ScanResult scan = core::ScanStash(bytes);
    ASSERT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
    const core::EntryTable table(kEntries);
    const core::GridLayout layout = core::GridLayout::Build(bytes, scan.Items, core::TemplateIndex::Build(table), table);
    const core::SearchIndex index = core::SearchIndex::ForRecords(bytes, scan.Items, layout, table);
    ASSERT_EQ(index.RowCount(), 3u);

    const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases = {
        {"伊斯", {0}},
        {"1X1", {0}},
        {"LIGHT", {}},           // an entry whose data is no hex names no record
        {"0c f9", {0}},          // the record's bytes at its cell, not its template
        {"04F8", {1}},
        {"11 22 33 44", {1}},
        {"a00005", {0, 1, 2}},
        {"4410", {}},            // across two records
        {"", {0, 1, 2}},
        {"盾牌", {}},
    };
    for (const auto& [typed, rows] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(Rows(index.Match(core::PrepareQuery(typed))), rows);
    }
}

TEST(RecordSearch, NoRecordsNoRows) {
    const std::vector<std::uint8_t> bytes = testing_support::Bytes("4A 4D 00 00");
    const core::SearchIndex index = core::SearchIndex::ForRecords(bytes, {}, core::GridLayout(), core::EntryTable());
    EXPECT_EQ(index.RowCount(), 0u);
    EXPECT_TRUE(index.Match(core::PrepareQuery("a")).empty());
    EXPECT_TRUE(index.Match(core::PrepareQuery("")).empty());
    EXPECT_TRUE(core::SearchIndex().Match(core::PrepareQuery("x")).empty());
}

}  // namespace
