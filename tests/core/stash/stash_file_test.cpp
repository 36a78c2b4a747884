/*
 * Checks the stash format from single bytes up to whole buffers: the seven-byte test for a record
 * start, the cell packed into bytes 5 and 6, the hex and position-free text of a record, and the
 * scan that cuts a buffer into records. Tables of named cases feed the parameterised tests, with
 * byte input written as hex text. Later groups lean on earlier ones: encoding is checked by
 * decoding again, and the large scan buffers are built with EncodePosition, so look at the
 * earliest failing group first.
 */
#include "core/stash/stash_file.h"

#include <gtest/gtest.h>

#include "hex_bytes.h"

namespace {

using core::ScanOutcome;
using testing_support::Bytes;

// Bytes 5 and 6 are 00 F8, which is cell (0, 0), so this text is also its own template.
const std::string kSeedHex = "1000A0000500F87CEF03";

// ---- the record start signature ----

struct SignatureCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    const char* bytes;  // seven bytes from the candidate offset
    bool expected;
};

class Signature : public testing::TestWithParam<SignatureCase> {};

TEST_P(Signature, HoldsExactlyWhenAllFourConditionsHold) {
    const auto bytes = Bytes(GetParam().bytes);
    EXPECT_EQ(core::IsRecordStart(bytes, 0), GetParam().expected);
}

// The cases sit on both sides of the limits: byte 1 passes at 3F and fails at 40, byte 5 needs its
// two lowest bits clear (4C passes, 4D and 4E fail), and only the low half of byte 6 counts, from
// 8 to A, so 59 passes while F7 and 0B fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, Signature,
    testing::Values(SignatureCase{"seed_record", "10 00 A0 00 05 00 F8", true},
                    SignatureCase{"first_byte_not_10", "11 00 A0 00 05 00 F8", false},
                    SignatureCase{"byte1_3F_passes", "10 3F A0 00 05 00 F8", true},
                    SignatureCase{"byte1_40_fails", "10 40 A0 00 05 00 F8", false},
                    SignatureCase{"byte5_4C_passes", "10 00 A0 00 05 4C F8", true},
                    SignatureCase{"byte5_4D_fails", "10 00 A0 00 05 4D F8", false},
                    SignatureCase{"byte5_4E_fails", "10 00 A0 00 05 4E F8", false},
                    SignatureCase{"byte6_low_8", "10 00 A0 00 05 00 08", true},
                    SignatureCase{"byte6_low_9", "10 00 A0 00 05 00 59", true},
                    SignatureCase{"byte6_low_A", "10 00 A0 00 05 00 FA", true},
                    SignatureCase{"byte6_low_7", "10 00 A0 00 05 00 F7", false},
                    SignatureCase{"byte6_low_B", "10 00 A0 00 05 00 0B", false},
                    SignatureCase{"byte6_low_F", "10 00 A0 00 05 00 8F", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Signature, IsNeverTestedPastTheEndOfTheBuffer) {
    const auto bytes = Bytes("10 00 A0 00 05 00 F8");
    EXPECT_TRUE(core::IsRecordStart(bytes, 0));
    EXPECT_FALSE(core::IsRecordStart(std::span(bytes).first(6), 0));
    EXPECT_FALSE(core::IsRecordStart(bytes, 1));
    // An unsigned size minus offset would wrap to a huge number here, so a bound check written
    // that way would pass and read out of range.
    EXPECT_FALSE(core::IsRecordStart(bytes, 100));
}

// ---- positions ----

struct DecodeCase {
    const char* name;
    const char* bytes;
    int x;
    int y;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ReadsColumnAndRowFromBytes5And6) {
    const auto bytes = Bytes(GetParam().bytes);
    const core::Position cell = core::DecodePosition(bytes, 0);
    EXPECT_EQ(cell.X, GetParam().x);
    EXPECT_EQ(cell.Y, GetParam().y);
}

// The column is bits 2 to 5 of byte 5. The row has its low two bits in bits 6 and 7 of byte 5 and
// the rest in byte 6, counted from 8. For 4C F9, 4C is 01 0011 00 in binary, giving column 3 and
// low row bits 1, and the 9 adds 1 * 4, so the row is 5.
INSTANTIATE_TEST_SUITE_P(Cases, Decode,
                         testing::Values(DecodeCase{"seed_at_origin", "10 00 A0 00 05 00 F8", 0, 0},
                                         DecodeCase{"worked_example_3_5", "10 00 A0 00 05 4C F9", 3, 5},
                                         DecodeCase{"cell_8_2", "10 00 A0 00 05 A0 F8", 8, 2},
                                         DecodeCase{"outside_grid_15_11", "10 00 A0 00 05 FC FA", 15, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
    const char* name;
    int x;
    int y;
    const char* expected;  // the seed record after encoding
};

class Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, SetsBytes5And6AndRoundTrips) {
    auto record = Bytes(kSeedHex);
    ASSERT_EQ(core::EncodePosition(record, GetParam().x, GetParam().y), core::EncodeStatus::Ok);
    EXPECT_EQ(record, Bytes(GetParam().expected));
    const core::Position cell = core::DecodePosition(record, 0);
    EXPECT_EQ(cell.X, GetParam().x);
    EXPECT_EQ(cell.Y, GetParam().y);
    // The last index is inclusive, hence size - 1. Reducing the placed copy to its template must
    // give the seed back, which shows that encoding changed nothing but the position digits.
    EXPECT_EQ(core::MakeItemTemplate(core::MakeItemHex(record, 0, record.size() - 1)), kSeedHex);
}

// For column 3 and row 9, byte 5 becomes 3 * 4 + 1 * 64 = 4C hex and byte 6 grows by 9 / 4 = 2,
// from F8 to FA. Rows 0 to 3 leave byte 6 alone.
INSTANTIATE_TEST_SUITE_P(Cases, Encode,
                         testing::Values(EncodeCase{"origin", 0, 0, "10 00 A0 00 05 00 F8 7C EF 03"},
                                         EncodeCase{"worked_example_3_5", 3, 5, "10 00 A0 00 05 4C F9 7C EF 03"},
                                         EncodeCase{"cell_8_2_keeps_byte6", 8, 2, "10 00 A0 00 05 A0 F8 7C EF 03"},
                                         EncodeCase{"cell_3_9_raises_byte6_by_2", 3, 9, "10 00 A0 00 05 4C FA 7C EF 03"},
                                         EncodeCase{"cell_15_11", 15, 11, "10 00 A0 00 05 FC FA 7C EF 03"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Encode, EveryCellOfTheWholeRangeRoundTrips) {
    for (int x = 0; x <= 15; ++x) {
        for (int y = 0; y <= 11; ++y) {
            // A fresh seed each time, so that byte 6 starts from F8 and the row added for one cell
            // does not carry into the next.
            auto record = Bytes(kSeedHex);
            ASSERT_EQ(core::EncodePosition(record, x, y), core::EncodeStatus::Ok);
            // Rows up to 11 add at most 11 / 4 = 2 to byte 6, so its low half stays within 8 to A
            // and the moved record still counts as a start.
            ASSERT_TRUE(core::IsRecordStart(record, 0)) << x << "," << y;
            const core::Position cell = core::DecodePosition(record, 0);
            EXPECT_EQ(cell.X, x);
            EXPECT_EQ(cell.Y, y);
        }
    }
}

TEST(Encode, ReportsOverflowAndShortRecordsWithoutTouchingTheBytes) {
    // Row 8 would add 2 to byte 6, and FE + 2 no longer fits in a byte. A refused call has to
    // leave the whole record as it was, not a half-written cell.
    auto full = Bytes("10 00 A0 00 05 00 FE 7C");
    EXPECT_EQ(core::EncodePosition(full, 0, 8), core::EncodeStatus::RowByteOverflow);  // FE + 2
    EXPECT_EQ(full, Bytes("10 00 A0 00 05 00 FE 7C"));
    EXPECT_EQ(core::EncodePosition(full, 0, 4), core::EncodeStatus::Ok);  // FE + 1 = FF still fits
    EXPECT_EQ(full[6], 0xFF);

    auto shortRecord = Bytes("10 00 A0 00 05 00");
    EXPECT_EQ(core::EncodePosition(shortRecord, 1, 1), core::EncodeStatus::RecordTooShort);
    EXPECT_EQ(shortRecord, Bytes("10 00 A0 00 05 00"));
}

// ---- text forms ----

TEST(ItemHex, IsTwoUpperCaseDigitsPerByte) {
    // First and last index are both inclusive, so equal ones give one byte. 05 and 0A check that a
    // leading zero is kept.
    const auto bytes = Bytes("05 AB 0A 10 00 A0");
    EXPECT_EQ(core::MakeItemHex(bytes, 0, 0), "05");
    EXPECT_EQ(core::MakeItemHex(bytes, 1, 1), "AB");
    EXPECT_EQ(core::MakeItemHex(bytes, 2, 2), "0A");
    EXPECT_EQ(core::MakeItemHex(bytes, 3, 5), "1000A0");
    std::string all;
    core::AppendHex(bytes, all);
    EXPECT_EQ(all, "05AB0A1000A0");
}

struct TemplateCase {
    const char* name;
    std::string text;
    std::string expected;
};

class Template : public testing::TestWithParam<TemplateCase> {};

TEST_P(Template, NeutralisesThePosition) { EXPECT_EQ(core::MakeItemTemplate(GetParam().text), GetParam().expected); }

// Counted from 0, characters 10 and 11 become 00 and character 13 becomes 8: 1000A000054CF9 turns
// into 1000A0000500F8. Short text still gets the fixed parts, so 1000 gives 1000 + 00 + 8 and
// empty text gives 008. The last case shows that places are counted in characters, not in UTF-8
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Template,
    testing::Values(TemplateCase{"seed_is_already_a_template", kSeedHex, kSeedHex},
                    TemplateCase{"placed_copy_3_5", "1000A000054CF97CEF03", kSeedHex},
                    TemplateCase{"placed_copy_15_11", "1000A00005FCFA7CEF03", kSeedHex},
                    TemplateCase{"exactly_14_characters", "1000A000054CF9", "1000A0000500F8"},
                    TemplateCase{"two_byte_record", "1000", "1000008"},
                    TemplateCase{"empty_text", "", "008"},
                    TemplateCase{"thirteen_characters", "1000A000054CF", "1000A0000500F8"},
                    TemplateCase{"characters_not_bytes", "一二三四五六七八九十AB甲乙丙",
                                 "一二三四五六七八九十00甲8丙"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Template, IsIdempotent) {
    for (const std::string text : {"1000A000054CF97CEF03", "1000A000054CF9", "ABCDEFABCDEFABCDEF"}) {
        const std::string once = core::MakeItemTemplate(text);
        EXPECT_EQ(core::MakeItemTemplate(once), once) << text;
    }
}

// ---- the scan ----

// A record as the tests expect it: its cell and its hex.
struct Listed {
    int X;
    int Y;
    std::string Hex;
};

struct ScanCase {
    const char* name;
    const char* bytes;
    ScanOutcome outcome;
    // The two count bytes, low byte first, read as a signed number: 05 01 is 5 + 256 = 261 and 01
    // 80 is -32767. The BadMark cases expect 0.
    int headerCount;
    std::vector<Listed> items;
};

class Scan : public testing::TestWithParam<ScanCase> {};

TEST_P(Scan, GivesTheOutcomeAndTheRecords) {
    const ScanCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
    const core::ScanResult result = core::ScanStash(bytes);
    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_EQ(result.HeaderCount, c.headerCount);
    EXPECT_EQ(result.FoundCount, c.items.size());
    ASSERT_EQ(result.Items.size(), c.items.size());
    core::CellSet cells;
    std::size_t offset = core::kHeaderSize;  // records lie back to back from the header on
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const core::StashItem& item = result.Items[i];
        EXPECT_EQ(item.X, c.items[i].X) << i;
        EXPECT_EQ(item.Y, c.items[i].Y) << i;
        EXPECT_EQ(item.Offset, offset) << i;
        EXPECT_EQ(core::ItemHex(bytes, item), c.items[i].Hex) << i;
        offset += item.Size;
        cells.set(core::CellBit(item.X, item.Y));
    }
    // Without records nothing has to reach the end of the buffer: nine loose bytes after a count
    // of 0 still load as an empty stash.
    if (!c.items.empty()) {
        EXPECT_EQ(offset, bytes.size());
    }
    EXPECT_EQ(result.Cells, cells);
}

// Loaded needs the header's count to equal the number of starts found. A start inside a body
// splits the record there, so a count of 1 meets 2 records and mismatches, while six trailing
// bytes that merely begin like a start stay in the record before them. In records_one_byte_apart
// the starts lie at 4 and 5: the first record is the single byte 10, yet its cell is read from
// bytes 9 and 10 of the buffer, which belong to the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scan,
    testing::Values(
        ScanCase{"empty_stash", "4A 4D 00 00", ScanOutcome::Loaded, 0, {}},
        ScanCase{"bytes_without_signature_and_count_0", "4A 4D 00 00 11 22 33 44 55 66 77 88 99", ScanOutcome::Loaded, 0, {}},
        ScanCase{"bytes_without_signature_and_count_1", "4A 4D 01 00 11 22 33 44 55 66 77 88 99", ScanOutcome::CountMismatch, 1, {}},
        ScanCase{"seed_record", "4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03", ScanOutcome::Loaded, 1, {{0, 0, kSeedHex}}},
        ScanCase{"seed_record_count_2", "4A 4D 02 00 10 00 A0 00 05 00 F8 7C EF 03", ScanOutcome::CountMismatch, 2, {{0, 0, kSeedHex}}},
        ScanCase{"header_261", "4A 4D 05 01", ScanOutcome::CountMismatch, 261, {}},
        ScanCase{"first_record_at_5", "4A 4D 01 00 00 10 00 A0 00 05 00 F8 7C EF 03", ScanOutcome::BadFirstRecord, 1, {}},
        ScanCase{"swapped_mark", "4D 4A 00 00", ScanOutcome::BadMark, 0, {}},
        ScanCase{"empty_file", "", ScanOutcome::BadMark, 0, {}},
        ScanCase{"one_byte", "4A", ScanOutcome::BadMark, 0, {}},
        ScanCase{"mark_only", "4A 4D", ScanOutcome::BadMark, 0, {}},
        ScanCase{"three_bytes", "4A 4D 00", ScanOutcome::BadMark, 0, {}},
        ScanCase{"count_high_bit_never_matches", "4A 4D 01 80 10 00 A0 00 05 00 F8 7C EF 03", ScanOutcome::CountMismatch, -32767, {{0, 0, kSeedHex}}},
        ScanCase{"signature_inside_body_splits_record",
                 "4A 4D 01 00 10 00 A0 00 05 00 F8 7C 10 00 00 00 00 00 08 33",
                 ScanOutcome::CountMismatch, 1,
                 {{0, 0, "1000A0000500F87C"}, {0, 0, "1000000000000833"}}},
        ScanCase{"signature_in_last_six_bytes_is_not_seen",
                 "4A 4D 01 00 10 00 A0 00 05 00 F8 10 00 00 00 00 00",
                 ScanOutcome::Loaded, 1, {{0, 0, "1000A0000500F8100000000000"}}},
        ScanCase{"back_to_back_records",
                 "4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C",
                 ScanOutcome::Loaded, 2, {{0, 0, "1000A0000500F8"}, {8, 2, "1000A00005A0F87C"}}},
        ScanCase{"records_one_byte_apart", "4A 4D 02 00 10 10 00 00 00 00 08 08 00 00", ScanOutcome::Loaded, 2,
                 {{0, 0, "10"}, {2, 0, "100000000008080000"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// count records of 7 bytes at cells running through the whole decoded range, behind a header
// that states headerCount.
std::vector<std::uint8_t> TinyRecords(std::size_t count, int headerCount) {
    std::vector<std::uint8_t> bytes = {core::kMarkFirst, core::kMarkSecond, static_cast<std::uint8_t>(headerCount & 0xFF),
                                       static_cast<std::uint8_t>((headerCount >> 8) & 0xFF)};
    for (std::size_t i = 0; i < count; ++i) {
        // The zeros prevent false starts. Byte 5 is itself 10 for column 4, row 0, but the byte
        // six places further on is byte 4 of the next record, and its 00 fails the test.
        std::uint8_t record[7] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08};
        core::EncodePosition(record, static_cast<int>(i % 16), static_cast<int>((i / 16) % 12));
        bytes.insert(bytes.end(), std::begin(record), std::end(record));
    }
    return bytes;
}

TEST(Scan, ListsAtMostTheCapButCountsAndMarksEveryRecord) {
    const std::vector<std::uint8_t> bytes = TinyRecords(40000, 0x7FFF);
    const core::ScanResult result = core::ScanStash(bytes);
    EXPECT_EQ(result.Outcome, ScanOutcome::CountMismatch);
    EXPECT_EQ(result.FoundCount, 40000u);
    ASSERT_EQ(result.Items.size(), core::kMaxListedItems);
    const core::StashItem& last = result.Items.back();
    EXPECT_EQ(last.Offset, core::kHeaderSize + 7 * (core::kMaxListedItems - 1));
    EXPECT_EQ(last.Size, 7u);  // ended by the next record, which is found but not listed
    EXPECT_TRUE(result.Cells.all());  // 40,000 records pass every one of the 16 x 12 cells
}

TEST(Scan, AFullStashIsListedWhole) {
    // Records and header count are both at the limit, so this passes only while kMaxListedItems is
    // no smaller than kMaxRecordCount.
    const std::vector<std::uint8_t> bytes = TinyRecords(core::kMaxRecordCount, core::kMaxRecordCount);
    const core::ScanResult result = core::ScanStash(bytes);
    EXPECT_EQ(result.Outcome, ScanOutcome::Loaded);
    EXPECT_EQ(result.Items.size(), static_cast<std::size_t>(core::kMaxRecordCount));
    EXPECT_EQ(result.Items.back().Offset + result.Items.back().Size, bytes.size());
}

TEST(Scan, CellsHoldOnlyTheCellsOfRecords) {
    // Records at (0, 0), (15, 11) and (0, 0) again.
    const auto bytes = Bytes("4A 4D 03 00  10 00 A0 00 05 00 F8 7C  10 00 A0 00 05 FC FA 7C  10 00 00 00 00 00 08");
    const core::ScanResult result = core::ScanStash(bytes);
    ASSERT_EQ(result.Outcome, ScanOutcome::Loaded);
    core::CellSet expected;
    expected.set(core::CellBit(0, 0));
    expected.set(core::CellBit(15, 11));
    EXPECT_EQ(result.Cells, expected);
    EXPECT_EQ(core::CellBit(15, 11), 191u);
}

TEST(ItemHex, IsTheRecordsBytesInUpperCaseHex) {
    const auto bytes = Bytes("4A 4D 02 00  10 00 A0 00 05 00 F8 ab  10 3F 00 00 00 4C F9 0A EF");
    const core::ScanResult result = core::ScanStash(bytes);
    ASSERT_EQ(result.Items.size(), 2u);
    EXPECT_EQ(core::ItemHex(bytes, result.Items[0]), "1000A0000500F8AB");
    EXPECT_EQ(core::ItemHex(bytes, result.Items[1]), "103F0000004CF90AEF");
    // Offset 2 and size 2 pick the header's count bytes: ItemHex follows the item's range and
    // needs no record start there.
    EXPECT_EQ(core::ItemHex(bytes, core::StashItem{0, 0, 2, 2}), "0200");
}

TEST(Scan, HandlesEveryShortPrefixOfAValidFile) {
    const auto full = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const core::ScanResult result = core::ScanStash(std::span(full).first(n));
        const bool complete = n >= 11;  // the record start at 4 is tested once 11 bytes exist
        // Prefixes of 4 to 10 bytes have a header stating 1 but no start to find, hence
        // CountMismatch. From 11 bytes on the file loads, even while the record's last bytes are
        // cut off.
        EXPECT_EQ(result.Outcome, complete ? ScanOutcome::Loaded : (n < 4 ? ScanOutcome::BadMark : ScanOutcome::CountMismatch))
            << n;
    }
}

}  // namespace
