/*
 * Drives BuildImport and BuildImportAt with stashes held as byte vectors and compares the outcome
 * byte for byte or by refusal. An accepted import keeps the old records, raises the count in bytes
 * 2 and 3 and appends the copies, with the cell written into bytes 5 and 6 of each copy. The
 * refusal tables fix the order of the checks: record text, count or cells, stash mark, record
 * count, row byte, and last whether the result still scans as old records plus copies. The sweeps
 * add ComputeCapacity and PlaceCopies and share kVariedStash as the old stash.
 */
#include "core/import/import_writer.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/stash/stash_file.h"
#include "hex_bytes.h"
#include "refusal_names.h"

namespace {

using core::ImportRefusal;
using testing_support::Bytes;
using testing_support::Concat;

constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// Ten bytes that stand at cell (0, 0). A cell (X, Y) is written as 4 * X + 64 * Y: the low byte
// replaces byte 5, and the rest, 0 to 2 on this grid, is added to byte 6. The F8 there thus
// becomes FA at most.
const std::string kSeedHex = "1000A0000500F87CEF03";

// A stash of n records, each the seed record at cell (0, 0).
std::vector<std::uint8_t> StashOf(int n) {
    // The mark 4A 4D, then the record count with its low byte first: 261 is 0x0105 and is stored
    // as 05 01.
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
    for (int i = 0; i < n; ++i) bytes = Concat(std::move(bytes), Bytes(kSeedHex));
    return bytes;
}

// One call of BuildImport. The defaults are accepted, so a case names just the fields it changes
// and its refusal can be put down to them. Fields given by name must follow the order declared
// here. The default copy goes to cell (0, 0), where StashOf has already put its records; the
// import does not object to that overlap.
struct Import {
    std::vector<std::uint8_t> stash = StashOf(1);
    std::string text = kSeedHex;
    const char* code = "1X1";
    int startX = 0;
    int startY = 0;
    int count = 1;

    core::ImportResult Build() const {
        return core::BuildImport(stash, text, *core::ParseSizeCode(code), startX, startY, count);
    }
};

// ---- accepted imports ----

struct AcceptCase {
    const char* name;
    Import import;
    const char* header;    // bytes 2 and 3 afterwards
    const char* appended;  // the copies, in placement order
};
// GoogleTest finds this through the case type and prints the name on a failure, in place of the
// struct's raw bytes.
void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.name; }

// The plain TEST of the same name further down does not use this class; it runs under Accepted,
// the table under Cases/Accepted.
class Accepted : public testing::TestWithParam<AcceptCase> {};

TEST_P(Accepted, RaisesTheCountAndAppendsThePlacedCopies) {
    const AcceptCase& c = GetParam();
    const core::ImportResult result = c.import.Build();
    ASSERT_EQ(result.Refusal, ImportRefusal::None);

    // The expectation starts from the whole old stash, so a change to an old record or to its
    // trailing bytes is caught as well. The header is overwritten by index, so the stash of an
    // accepted case needs at least four bytes.
    std::vector<std::uint8_t> expected = c.import.stash;
    const auto header = Bytes(c.header);
    expected[2] = header[0];
    expected[3] = header[1];
    EXPECT_EQ(result.Bytes, Concat(expected, Bytes(c.appended)));

    // A second view of the same bytes: the scanner has to accept them and read the same count. For
    // 08 01 that is 8 + 256 * 1 = 264, the 261 old records and 3 copies.
    const core::ScanResult scan = core::ScanStash(result.Bytes);
    EXPECT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
    EXPECT_EQ(scan.HeaderCount, header[0] + 256 * header[1]);
}

// Cell (8, 2) gives 32 + 128 = 160 = A0, so byte 6 stays; cell (3, 9) gives 12 + 576 = 588 =
// 0x24C, so byte 5 becomes 4C and byte 6 goes from F8 to FA. Fourteen characters are the shortest
// text accepted, seven bytes and so just enough to hold byte 6. With count 0 the old stash comes
// back unchanged, even where nothing would fit or the text is no record start.
INSTANTIATE_TEST_SUITE_P(
    Cases, Accepted,
    testing::Values(
        AcceptCase{"header_261_plus_3", {.stash = StashOf(261), .count = 3}, "08 01",
                   "10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 04 F8 7C EF 03  10 00 A0 00 05 08 F8 7C EF 03"},
        AcceptCase{"seed_twice_from_origin_into_empty_stash", {.stash = StashOf(0), .count = 2}, "02 00",
                   "10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 04 F8 7C EF 03"},
        AcceptCase{"copy_at_8_2_keeps_byte_6", {.startX = 8, .startY = 2}, "02 00", "10 00 A0 00 05 A0 F8 7C EF 03"},
        AcceptCase{"copy_at_3_9_raises_byte_6_by_2", {.startX = 3, .startY = 9}, "02 00",
                   "10 00 A0 00 05 4C FA 7C EF 03"},
        AcceptCase{"four_2X2_from_6_0",
                   {.code = "2X2", .startX = 6, .count = 4},
                   "05 00",
                   "10 00 A0 00 05 18 F8 7C EF 03  10 00 A0 00 05 20 F8 7C EF 03"
                   "10 00 A0 00 05 98 F8 7C EF 03  10 00 A0 00 05 A0 F8 7C EF 03"},
        AcceptCase{"lower_case_digits", {.text = "1000a0000500f87cef03", .startX = 1}, "02 00",
                   "10 00 A0 00 05 04 F8 7C EF 03"},
        // Byte 5 is written whole; the row part is added to the text's byte 6, whose low bits count.
        AcceptCase{"byte_5_replaced_and_byte_6_added_to", {.text = "1000A00005FCF97CEF03", .startX = 2}, "02 00",
                   "10 00 A0 00 05 08 F9 7C EF 03"},
        AcceptCase{"fourteen_characters", {.text = "1000A0000500F8", .count = 2}, "03 00",
                   "10 00 A0 00 05 00 F8  10 00 A0 00 05 04 F8"},
        // The pattern in a copy's last six bytes is never tested when nothing follows it.
        AcceptCase{"record_start_pattern_in_the_last_copys_tail",
                   {.text = "100008000500F87C10000000"}, "02 00", "10 00 08 00 05 00 F8 7C 10 00 00 00"},
        AcceptCase{"old_tail_byte_10_without_a_signature",
                   {.stash = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03 10 00 00 00")}, "02 00",
                   "10 00 A0 00 05 00 F8 7C EF 03"},
        AcceptCase{"count_0_leaves_the_stash_as_it_is", {.code = "2X2", .startX = 9, .count = 0}, "01 00", ""},
        AcceptCase{"count_0_needs_no_record_start", {.text = "1100A0000500F07CEF03", .count = 0}, "01 00", ""},
        AcceptCase{"count_0_on_a_record_less_stash_with_bytes",
                   {.stash = Bytes("4A 4D 00 00 11 22 33"), .count = 0}, "00 00", ""}),
    kCaseName);

// ---- refusals, one check at a time and in order ----

struct RefuseCase {
    const char* name;
    Import import;
    ImportRefusal refusal;
};
void PrintTo(const RefuseCase& c, std::ostream* out) { *out << c.name; }

// WouldBreakStash also covers record starts that arise where bytes meet. When a copy ending in 10
// 00 00 00 is followed by one beginning 10 00 08, the 08 falls on byte 6 of a new start. That is
// why one such copy is accepted in the table above and two are refused here.
class Refused : public testing::TestWithParam<RefuseCase> {};

TEST_P(Refused, GivesTheFirstReasonAndNoBytes) {
    const core::ImportResult result = GetParam().import.Build();
    EXPECT_EQ(result.Refusal, GetParam().refusal);
    // A refusal must not hand out a half-built stash that could be written by mistake.
    EXPECT_TRUE(result.Bytes.empty());
}

// Works on its own copy, so kSeedHex stays intact. The index has to lie inside the text. Replacing
// a character keeps the length even, which lets the case get past the length check.
std::string WithCharacter(std::string text, std::size_t at, char c) {
    text[at] = c;
    return text;
}

// Shows that length is counted in characters: 18 digits and this one are 19 characters in 20
// bytes, hence odd, while 19 digits and this one are 20 characters in 21 bytes, hence even and
// then refused as not hex.
const std::string kE = "\xC3\xA9";  // "é": one character, two bytes

// The header count is read as signed 16 bits, so 00 80 is refused even when nothing is added,
// whereas FF 7F with count 0 passes that check and fails later for want of records. Byte 6 may not
// exceed FF: row 4 adds 1 to FF, row 8 adds 2 to FE. A record start needs 10 first, a second byte
// below 40 and a low digit of 8 to A in byte 6; F9 in row 8 becomes FB and no longer qualifies.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        RefuseCase{"odd_length", {.text = kSeedHex.substr(0, 19)}, ImportRefusal::OddLength},
        RefuseCase{"odd_in_characters_though_even_in_bytes", {.text = kSeedHex.substr(0, 18) + kE}, ImportRefusal::OddLength},
        RefuseCase{"odd_length_before_not_hex", {.text = kSeedHex + "G"}, ImportRefusal::OddLength},
        RefuseCase{"odd_length_before_anything_about_the_stash", {.stash = {}, .text = "1"}, ImportRefusal::OddLength},

        RefuseCase{"blank", {.text = WithCharacter(kSeedHex, 8, ' ')}, ImportRefusal::NotHex},
        RefuseCase{"line_break", {.text = kSeedHex + "\r\n"}, ImportRefusal::NotHex},
        RefuseCase{"letter_G", {.text = WithCharacter(kSeedHex, 19, 'G')}, ImportRefusal::NotHex},
        RefuseCase{"hex_prefix", {.text = "0x" + kSeedHex.substr(2)}, ImportRefusal::NotHex},
        RefuseCase{"nul_character", {.text = WithCharacter(kSeedHex, 4, '\0')}, ImportRefusal::NotHex},
        RefuseCase{"even_in_characters_though_odd_in_bytes", {.text = kSeedHex.substr(0, 19) + kE}, ImportRefusal::NotHex},
        RefuseCase{"not_hex_before_too_short", {.text = "1G"}, ImportRefusal::NotHex},

        RefuseCase{"empty_text", {.text = ""}, ImportRefusal::TooShort},
        RefuseCase{"twelve_characters", {.text = "1000A0000500"}, ImportRefusal::TooShort},
        RefuseCase{"too_short_before_count", {.text = "1000", .count = -1}, ImportRefusal::TooShort},

        RefuseCase{"negative_count", {.count = -1}, ImportRefusal::CountOutOfRange},
        RefuseCase{"count_above_max", {.count = 101}, ImportRefusal::CountOutOfRange},
        RefuseCase{"count_where_nothing_fits", {.code = "2X2", .startX = 9}, ImportRefusal::CountOutOfRange},
        RefuseCase{"count_past_the_bottom", {.code = "1X4", .startY = 7}, ImportRefusal::CountOutOfRange},
        RefuseCase{"huge_count", {.count = INT_MAX}, ImportRefusal::CountOutOfRange},
        RefuseCase{"start_outside_the_area", {.startX = 10}, ImportRefusal::CountOutOfRange},
        RefuseCase{"count_before_the_stash", {.stash = {}, .count = 101}, ImportRefusal::CountOutOfRange},

        RefuseCase{"empty_file", {.stash = {}}, ImportRefusal::NotAStash},
        RefuseCase{"three_bytes", {.stash = Bytes("4A 4D 00")}, ImportRefusal::NotAStash},
        RefuseCase{"swapped_mark", {.stash = Concat(Bytes("4D 4A 01 00"), Bytes(kSeedHex))}, ImportRefusal::NotAStash},
        RefuseCase{"not_a_stash_before_full_count", {.stash = Bytes("4D 4A FF 7F")}, ImportRefusal::NotAStash},

        RefuseCase{"header_32767_plus_1", {.stash = Bytes("4A 4D FF 7F")}, ImportRefusal::RecordCountFull},
        RefuseCase{"negative_header_even_for_count_0", {.stash = Bytes("4A 4D 00 80"), .count = 0}, ImportRefusal::RecordCountFull},
        RefuseCase{"header_FFFF", {.stash = Bytes("4A 4D FF FF"), .count = 0}, ImportRefusal::RecordCountFull},
        RefuseCase{"full_before_row_overflow",
                   {.stash = Bytes("4A 4D FF 7F"), .text = "1000A0000500FF7CEF03", .startY = 4}, ImportRefusal::RecordCountFull},

        RefuseCase{"byte_6_FF_in_row_4", {.text = "1000A0000500FF7CEF03", .startY = 4}, ImportRefusal::RowByteOverflow},
        RefuseCase{"byte_6_FE_in_row_8", {.text = "1000A0000500FE7CEF03", .startY = 8}, ImportRefusal::RowByteOverflow},
        // Copies 1 to 10 sit in row 3 and would break the stash; copy 11 in row 4 overflows.
        RefuseCase{"row_overflow_before_a_broken_result",
                   {.text = "1000A0000500FF7CEF03", .startY = 3, .count = 11}, ImportRefusal::RowByteOverflow},

        RefuseCase{"first_byte_not_10", {.text = "1100A0000500F87CEF03"}, ImportRefusal::WouldBreakStash},
        RefuseCase{"byte_1_at_least_40", {.text = "1040A0000500F87CEF03"}, ImportRefusal::WouldBreakStash},
        RefuseCase{"byte_6_low_digit_not_8", {.text = "1000A0000500F07CEF03"}, ImportRefusal::WouldBreakStash},
        RefuseCase{"byte_6_low_digit_9_pushed_past_A_in_row_8",
                   {.text = "1000A0000500F97CEF03", .startY = 8}, ImportRefusal::WouldBreakStash},
        RefuseCase{"record_start_inside_the_record",
                   {.text = kSeedHex + "1000000000000800"}, ImportRefusal::WouldBreakStash},
        // Loaded with the right count, but the old last record would swallow the copy's head.
        RefuseCase{"record_start_only_inside_the_record",
                   {.text = "1100A0000500F87C1000000000000800"}, ImportRefusal::WouldBreakStash},
        RefuseCase{"two_copies_join_into_a_record_start",
                   {.text = "100008000500F87C10000000", .count = 2}, ImportRefusal::WouldBreakStash},
        RefuseCase{"copy_reveals_a_record_start_in_the_old_tail",
                   {.stash = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03 10 00 00 00"),
                    .text = "100008000500F87CEF03"},
                   ImportRefusal::WouldBreakStash},
        RefuseCase{"old_count_mismatch", {.stash = Concat(Bytes("4A 4D 02 00"), Bytes(kSeedHex))}, ImportRefusal::WouldBreakStash},
        RefuseCase{"old_count_mismatch_even_for_count_0",
                   {.stash = Concat(Bytes("4A 4D 02 00"), Bytes(kSeedHex)), .count = 0}, ImportRefusal::WouldBreakStash},
        RefuseCase{"old_records_beyond_the_header_count",
                   {.stash = Concat(Bytes("4A 4D 01 00"), Concat(Bytes(kSeedHex), Bytes(kSeedHex)))}, ImportRefusal::WouldBreakStash},
        RefuseCase{"old_records_beyond_the_header_count_even_for_count_0",
                   {.stash = Concat(Bytes("4A 4D 00 00"), Bytes(kSeedHex)), .count = 0}, ImportRefusal::WouldBreakStash},
        RefuseCase{"old_first_record_misplaced",
                   {.stash = Concat(Bytes("4A 4D 01 00 00"), Bytes(kSeedHex))}, ImportRefusal::WouldBreakStash},
        RefuseCase{"copy_behind_bytes_of_a_record_less_stash",
                   {.stash = Bytes("4A 4D 00 00 11 22 33")}, ImportRefusal::WouldBreakStash},
        RefuseCase{"header_32767_without_records", {.stash = Bytes("4A 4D FF 7F"), .count = 0}, ImportRefusal::WouldBreakStash}),
    kCaseName);

TEST(Refused, TheRecordCountFillsUpTo32767AndNoFurther) {
    // 32667 + 100 = 32767, stored as FF 7F. From the origin 100 is the largest count for 1X1, so
    // the count check passes and the record limit decides.
    const Import fills{.stash = StashOf(core::kMaxRecordCount - 100), .count = 100};
    const core::ImportResult result = fills.Build();
    // A refused result has no bytes, so the test must stop here before indexing them.
    ASSERT_EQ(result.Refusal, ImportRefusal::None);
    EXPECT_EQ(result.Bytes[2], 0xFF);
    EXPECT_EQ(result.Bytes[3], 0x7F);
    EXPECT_EQ(core::ScanStash(result.Bytes).Outcome, core::ScanOutcome::Loaded);

    // One old record more: 32668 + 100 = 32768 is past the limit.
    const Import overflows{.stash = StashOf(core::kMaxRecordCount - 99), .count = 100};
    EXPECT_EQ(overflows.Build().Refusal, ImportRefusal::RecordCountFull);
}

// ---- the whole area ----

// Old records of different lengths and cells, the last one ending in a lone 0x10.
const auto kVariedStash = Bytes("4A 4D 03 00  10 00 A0 00 05 00 F8 7C EF 03  10 3F 00 00 00 FC FA  10 01 02 03 04 4C 59 7C 10 EE");

// For every footprint and start cell, MaxCount copies scan back as the old records followed by
// the copies at their cells, each with the template's bytes; one copy more is refused.
TEST(Accepted, EveryFootprintAndStartCellReadsBackAsOldRecordsThenCopies) {
    const core::ScanResult old = core::ScanStash(kVariedStash);
    ASSERT_EQ(old.Outcome, core::ScanOutcome::Loaded);
    // Two texts of different length. Both have 00 in byte 5 and the low digit 8 in byte 6, as for
    // cell (0, 0), which is what allows the comparison with the template further down.
    for (const std::string& text : {kSeedHex, std::string("103F01020300387C7C7C7C7C7C7C7C")}) {
        for (const std::string_view code : core::kSizeCodes) {
            const core::Footprint size = *core::ParseSizeCode(code);
            for (int startY = 0; startY < core::kImportAreaSize; ++startY) {
                for (int startX = 0; startX < core::kImportAreaSize; ++startX) {
                    SCOPED_TRACE(text + " " + std::string(code) + " from " + std::to_string(startX) + "," +
                                 std::to_string(startY));
                    const int maxCount = core::ComputeCapacity(size, startX, startY).MaxCount;
                    // maxCount can be 0, as for 2X2 from column 9; the import then still succeeds
                    // and hands back the old stash.
                    const core::ImportResult result = core::BuildImport(kVariedStash, text, size, startX, startY, maxCount);
                    ASSERT_EQ(result.Refusal, ImportRefusal::None);
                    EXPECT_EQ(result.Bytes.size(), kVariedStash.size() + static_cast<std::size_t>(maxCount) * text.size() / 2);

                    const core::ScanResult scan = core::ScanStash(result.Bytes);
                    ASSERT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
                    ASSERT_EQ(scan.HeaderCount, 3 + maxCount);
                    // Both loops below index Items without a further check, so the size has to be
                    // right first.
                    ASSERT_EQ(scan.Items.size(), static_cast<std::size_t>(3 + maxCount));
                    for (std::size_t i = 0; i < old.Items.size(); ++i) {
                        EXPECT_EQ(scan.Items[i].X, old.Items[i].X);
                        EXPECT_EQ(scan.Items[i].Y, old.Items[i].Y);
                        // Compares whole records, so a last old record that ran on into the first
                        // copy would show up here.
                        EXPECT_EQ(core::ItemHex(result.Bytes, scan.Items[i]), core::ItemHex(kVariedStash, old.Items[i]));
                    }
                    const std::vector<core::Cell> cells = core::PlaceCopies(size, startX, startY, maxCount);
                    for (std::size_t i = 0; i < cells.size(); ++i) {
                        const core::StashItem& copy = scan.Items[old.Items.size() + i];
                        EXPECT_EQ(copy.X, cells[i].X) << "copy " << i + 1;
                        EXPECT_EQ(copy.Y, cells[i].Y) << "copy " << i + 1;
                        // The record read back carries its own cell, so MakeItemTemplate has to
                        // undo the placement to arrive at the text again. For the seed at (3, 9)
                        // that turns 4C back into 00 in byte 5 and FA into F8 in byte 6.
                        EXPECT_EQ(core::MakeItemTemplate(core::ItemHex(result.Bytes, copy)), text) << "copy " << i + 1;
                    }

                    EXPECT_EQ(core::BuildImport(kVariedStash, text, size, startX, startY, maxCount + 1).Refusal,
                              ImportRefusal::CountOutOfRange);
                }
            }
        }
    }
}

}  // namespace

// ---- copies at given cells ----

namespace {

// For every footprint and start cell, the planner's cells give the plain import's bytes.
TEST(ImportAt, ThePlannersCellsGiveThePlainImport) {
    for (const std::string_view code : core::kSizeCodes) {
        const core::Footprint size = *core::ParseSizeCode(code);
        for (int startY = 0; startY < core::kImportAreaSize; ++startY) {
            for (int startX = 0; startX < core::kImportAreaSize; ++startX) {
                SCOPED_TRACE(std::string(code) + " from " + std::to_string(startX) + "," + std::to_string(startY));
                const int maxCount = core::ComputeCapacity(size, startX, startY).MaxCount;
                const std::vector<core::Cell> cells = core::PlaceCopies(size, startX, startY, maxCount);
                const core::ImportResult at = core::BuildImportAt(kVariedStash, kSeedHex, size, cells);
                const core::ImportResult plain = core::BuildImport(kVariedStash, kSeedHex, size, startX, startY, maxCount);
                // Two equal refusals would pass here too; that the plain import succeeds with
                // these arguments is asserted in the sweep above.
                EXPECT_EQ(at.Refusal, plain.Refusal);
                EXPECT_EQ(at.Bytes, plain.Bytes);
            }
        }
    }
}

// One call of BuildImportAt, with a list of cells in place of a start and a count. The list is
// empty by default, which leaves the stash unchanged if the text is accepted. The code still
// matters, because a cell is judged together with its whole footprint.
struct AtCase {
    const char* name;
    std::vector<std::uint8_t> stash = StashOf(1);
    std::string text = kSeedHex;
    const char* code = "1X1";
    std::vector<core::Cell> cells = {};
    ImportRefusal refusal;
    const char* appended = "";  // the copies, when accepted
};
void PrintTo(const AtCase& c, std::ostream* out) { *out << c.name; }

class ImportAtCells : public testing::TestWithParam<AtCase> {};

TEST_P(ImportAtCells, AppendsACopyACellOrRefusesInOrder) {
    const AtCase& c = GetParam();
    const core::ImportResult result = core::BuildImportAt(c.stash, c.text, *core::ParseSizeCode(c.code), c.cells);
    EXPECT_EQ(result.Refusal, c.refusal);
    // Returns before the header byte is touched, since a refused case may have an empty stash.
    if (c.refusal != ImportRefusal::None) {
        EXPECT_TRUE(result.Bytes.empty());
        return;
    }
    std::vector<std::uint8_t> expected = c.stash;
    // Raises the low count byte without a carry into byte 3, so in an accepted case that byte plus
    // the number of cells must stay below 256.
    expected[2] = static_cast<std::uint8_t>(expected[2] + c.cells.size());
    EXPECT_EQ(result.Bytes, Concat(expected, Bytes(c.appended)));
}

// Copies keep the order of the list: (8, 8) comes first, and 32 + 512 = 544 = 0x220 puts 20 in
// byte 5 and adds 2 to byte 6. One cell that does not fit refuses the whole import: 2X2 at (9, 0)
// reaches 9 + 2 = 11, although (0, 0) before it fits. 2X4 at (8, 6) ends at 10 both ways and is
// accepted. The text is judged even when the list is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportAtCells,
    testing::Values(
        AtCase{.name = "no_cells_leave_the_stash_as_it_is", .refusal = ImportRefusal::None},
        // Any cells in any order: free places skip the taken ones.
        AtCase{.name = "cells_out_of_planned_order",
               .code = "2X2",
               .cells = {{8, 8}, {0, 0}, {4, 2}},
               .refusal = ImportRefusal::None,
               .appended = "10 00 A0 00 05 20 FA 7C EF 03  10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 90 F8 7C EF 03"},
        AtCase{.name = "up_to_the_bottom_right_corner", .code = "2X4", .cells = {{8, 6}}, .refusal = ImportRefusal::None,
               .appended = "10 00 A0 00 05 A0 F9 7C EF 03"},
        AtCase{.name = "past_the_right_edge", .code = "2X2", .cells = {{0, 0}, {9, 0}}, .refusal = ImportRefusal::CountOutOfRange},
        AtCase{.name = "past_the_bottom_edge", .code = "1X4", .cells = {{0, 7}}, .refusal = ImportRefusal::CountOutOfRange},
        AtCase{.name = "own_cell_off_the_grid", .cells = {{10, 0}}, .refusal = ImportRefusal::CountOutOfRange},
        AtCase{.name = "negative_cell", .cells = {{0, -1}}, .refusal = ImportRefusal::CountOutOfRange},
        AtCase{.name = "cells_before_the_stash", .stash = {}, .cells = {{10, 0}}, .refusal = ImportRefusal::CountOutOfRange},
        AtCase{.name = "not_a_stash", .stash = Bytes("4A 4D 00"), .cells = {{0, 0}}, .refusal = ImportRefusal::NotAStash},
        // The record text is judged before the cells.
        AtCase{.name = "odd_length_first", .text = "100", .cells = {{10, 0}}, .refusal = ImportRefusal::OddLength},
        AtCase{.name = "not_hex_first", .text = kSeedHex.substr(0, 18) + "GG", .cells = {{10, 0}},
               .refusal = ImportRefusal::NotHex},
        AtCase{.name = "too_short_first", .text = "1000", .cells = {{10, 0}}, .refusal = ImportRefusal::TooShort},
        AtCase{.name = "too_short_even_without_cells", .text = "1000", .refusal = ImportRefusal::TooShort},
        AtCase{.name = "a_broken_result", .text = "1100A0000500F87CEF03", .cells = {{1, 1}},
               .refusal = ImportRefusal::WouldBreakStash}),
    kCaseName);

}  // namespace
