/*
 * Checks that an item's database entry is found from the bytes of its record, wherever the record
 * lies in the stash. An index is built from entries whose data is hex text and is then asked with
 * a record; the answer is the position of the first entry that has the same bytes outside the
 * packed cell. Entries that cannot match still count in the numbering.
 */
#include "core/identify/template_index.h"

#include <gtest/gtest.h>

#include "core/stash/stash_file.h"
#include "hex_bytes.h"

namespace {

using core::DatabaseEntry;
using testing_support::Bytes;

// The seed record placed at (3, 5): bytes 5 and 6 differ from its template.
const auto kPlacedSeed = Bytes("10 00 A0 00 05 4C F9 7C EF 03");

std::optional<std::size_t> FindIn(const std::vector<DatabaseEntry>& entries, const std::vector<std::uint8_t>& record) {
    return core::TemplateIndex::Build(entries).Find(record);
}

DatabaseEntry WithData(std::string data) { return DatabaseEntry{"名", "1X1", "", std::move(data)}; }

struct FindCase {
    const char* name;
    std::vector<DatabaseEntry> entries;
    std::vector<std::uint8_t> record;
    std::optional<std::size_t> expected;
};

class FindEntry : public testing::TestWithParam<FindCase> {};

TEST_P(FindEntry, GivesTheFirstEntryWithTheRecordsTemplate) {
    const FindCase& c = GetParam();
    EXPECT_EQ(FindIn(c.entries, c.record), c.expected);
}

// In first_entry_wins the one-byte entry takes position 0, so the answer is 1, and the equal entry
// at 2 is not reached. In seven_bytes_match A0 0A stands against 00 08: byte 5 is ignored, and the
// high digit of byte 6 is 0 in both. Seven bytes is the shortest length that contains byte 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindEntry,
    testing::Values(
        FindCase{"template_matches_a_placed_record", {WithData("1000A0000500F87CEF03")}, kPlacedSeed, 0},
        FindCase{"lower_case_data", {WithData("1000a0000500f87cef03")}, kPlacedSeed, 0},
        FindCase{"data_saved_with_a_position", {WithData("1000A000052CFA7CEF03")}, kPlacedSeed, 0},
        FindCase{"first_entry_wins", {WithData("00"), WithData("1000A0000500F87CEF03"), WithData("1000A0000500F87CEF03")}, kPlacedSeed, 1},
        FindCase{"high_digit_of_byte_6_counts", {WithData("1000A0000500E87CEF03")}, kPlacedSeed, std::nullopt},
        FindCase{"other_bytes_count", {WithData("1000A0000500F87CEF04")}, kPlacedSeed, std::nullopt},
        FindCase{"longer_data_is_another_item", {WithData("1000A0000500F87CEF0300")}, kPlacedSeed, std::nullopt},
        FindCase{"odd_length_data", {WithData("1000A0000500F87CEF0")}, kPlacedSeed, std::nullopt},
        FindCase{"data_that_is_not_hex", {WithData("1000A0000500F87CEF0G")}, kPlacedSeed, std::nullopt},
        FindCase{"data_with_a_line_break", {WithData("1000A0000500F87CEF03\r\n")}, kPlacedSeed, std::nullopt},
        FindCase{"seven_bytes_match", {WithData("1000A000050008")}, Bytes("10 00 A0 00 05 A0 0A"), 0},
        FindCase{"records_under_seven_bytes_match_nothing", {WithData("1000A00005")}, Bytes("10 00 A0 00 05"), std::nullopt},
        FindCase{"no_entries", {}, kPlacedSeed, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateIndex, KeepsOneKeyPerTemplate) {
    const std::vector<DatabaseEntry> entries = {WithData("1000A0000500F87CEF03"), WithData("1000A000054CF97CEF03"),
                                                WithData("zz"), WithData("1000A0000500F87CEF04")};
    // The first two entries differ only in the packed cell, 00 F8 against 4C F9, and share a key.
    // The text zz gives none, and the last byte 04 makes the second key.
    EXPECT_EQ(core::TemplateIndex::Build(entries).size(), 2u);
}

}  // namespace
