/*
 * Checks moving and removing records in the raw bytes of a stash. Each table case builds a stash
 * from hex records, scans it and hands bytes and scan to the edit; the result is then scanned
 * afresh to see that each record is still found with its bytes and cell. An accepted edit is also
 * compared with core::ScanAfterEdit, which derives its scan from the one before. A refused edit
 * must return no bytes. Bytes and scan belong together: the scan of another stash is refused.
 */
#include "core/edit/record_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/stash/stash_file.h"
#include "hex_bytes.h"

namespace {

using core::EditRefusal;
using testing_support::Bytes;

constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// Records as hex. A and B are the seed record at (0, 0) and at (3, 5). Tail ends in 0x10, and
// Four's byte 4 is a multiple of four: Tail right before Four reads as a record start once
// Four's byte 5 gets a low digit of 8 (a move to column 2 or 6), so that such a move, or a cut
// that brings Tail before a Four already there, would split Tail in two.
const std::string kA = "1000A0000500F87CEF03";
// The cell is spread over bytes 5 and 6. Byte 5 is the column times 4 plus the low two bits of the
// row times 64; the rest of the row is added to byte 6. For (3, 5) that is 3 * 4 + 1 * 64 = 0x4C,
// and 0xF8 + 1 = 0xF9.
const std::string kB = "1000A000054CF97CEF03";
const std::string kTail = "1000A0000500F87CEF10";
const std::string kFour = "1000A0000400F87CEF03";
// kFour at column 2: byte 5 is 2 * 4 = 0x08, the value that makes a false record start right after
// kTail.
const std::string kFourAt2 = "1000A0000408F87CEF03";

std::vector<std::uint8_t> StashOf(const std::vector<std::string>& records) {
    // 4A 4D, the record count in two bytes, low byte first, then the records back to back. Two
    // ten-byte records give 4A 4D 02 00 and 24 bytes in all.
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(records.size() & 0xFF),
                                       static_cast<std::uint8_t>(records.size() >> 8)};
    for (const std::string& record : records) bytes = testing_support::Concat(std::move(bytes), Bytes(record));
    return bytes;
}

// What a scan of the result must show for each record: its bytes and its cell.
struct Expected {
    std::string Hex;
    int X;
    int Y;
};

void ExpectScansAs(const std::vector<std::uint8_t>& bytes, const std::vector<Expected>& records) {
    const core::ScanResult scan = core::ScanStash(bytes);
    ASSERT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
    // A failed ASSERT leaves only this helper, and the caller goes on. The equal sizes keep both
    // lists in range in the loop.
    ASSERT_EQ(scan.Items.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(core::ItemHex(bytes, scan.Items[i]), records[i].Hex) << "record " << i;
        EXPECT_EQ(scan.Items[i].X, records[i].X) << "record " << i;
        EXPECT_EQ(scan.Items[i].Y, records[i].Y) << "record " << i;
    }
}

// The scan an accepted edit gives without a walk is the one ScanStash gives.
void ExpectScanAfterEditIsTheScan(const std::vector<std::uint8_t>& result, const core::ScanResult& before,
                                  std::vector<std::size_t> removed) {
    // ScanAfterEdit is given the indices in ascending order with repeats left in, such as {1, 1,
    // 1} from the Repeated case. The parameter is a copy, so the caller's list keeps its order.
    std::ranges::sort(removed);
    const core::ScanResult known = core::ScanAfterEdit(result, before, removed);
    const core::ScanResult scan = core::ScanStash(result);
    EXPECT_EQ(known.Outcome, scan.Outcome);
    EXPECT_EQ(known.HeaderCount, scan.HeaderCount);
    EXPECT_EQ(known.FoundCount, scan.FoundCount);
    EXPECT_EQ(known.Cells, scan.Cells);
    ASSERT_EQ(known.Items.size(), scan.Items.size());
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        EXPECT_EQ(known.Items[i].Offset, scan.Items[i].Offset);
        EXPECT_EQ(known.Items[i].Size, scan.Items[i].Size);
        EXPECT_EQ(known.Items[i].X, scan.Items[i].X);
        EXPECT_EQ(known.Items[i].Y, scan.Items[i].Y);
    }
}

// ---- moves ----

struct MoveCase {
    const char* name;
    std::vector<std::string> stash;
    std::vector<core::RecordMove> moves;
    EditRefusal refusal;
    std::vector<Expected> after;  // when accepted
};
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, RewriteOnlyThePositionBytesOrRefuseWithNothing) {
    const MoveCase& c = GetParam();
    const std::vector<std::uint8_t> before = StashOf(c.stash);
    const core::EditResult result = core::MoveRecords(before, core::ScanStash(before), c.moves);
    ASSERT_EQ(result.Refusal, c.refusal);
    if (c.refusal != EditRefusal::None) {
        EXPECT_TRUE(result.Bytes.empty());
        return;
    }
    ASSERT_EQ(result.Bytes.size(), before.size());
    ExpectScansAs(result.Bytes, c.after);
    ExpectScanAfterEditIsTheScan(result.Bytes, core::ScanStash(before), {});
}

// (9, 9) gives 9 * 4 + 1 * 64 = 0x64 and 0xF8 + 2 = 0xFA. RowsOfTheHighPartDown goes from row 5 to
// row 2, so byte 6 must fall from 0xF9 back to 0xF8: old row bits are cleared, not just added to.
// Columns and rows run from 0 to 9. Records may share a cell, as TwoAtOnce shows by putting the
// first on the cell of the second.
INSTANTIATE_TEST_SUITE_P(
    RecordEdit, Moves,
    testing::Values(
        MoveCase{"TopLeft", {kB}, {{0, 0, 0}}, EditRefusal::None, {{kA, 0, 0}}},
        MoveCase{"TopRight", {kA}, {{0, 9, 0}}, EditRefusal::None, {{"1000A0000524F87CEF03", 9, 0}}},
        MoveCase{"BottomLeft", {kA}, {{0, 0, 9}}, EditRefusal::None, {{"1000A0000540FA7CEF03", 0, 9}}},
        MoveCase{"BottomRight", {kA}, {{0, 9, 9}}, EditRefusal::None, {{"1000A0000564FA7CEF03", 9, 9}}},
        MoveCase{"RowsOfTheHighPartDown", {kB}, {{0, 1, 2}}, EditRefusal::None, {{"1000A0000584F87CEF03", 1, 2}}},
        MoveCase{"OwnCell", {kA, kB}, {{1, 3, 5}}, EditRefusal::None, {{kA, 0, 0}, {kB, 3, 5}}},
        MoveCase{"TwoAtOnce", {kA, kB, kA}, {{0, 3, 5}, {2, 9, 9}}, EditRefusal::None,
                 {{kB, 3, 5}, {kB, 3, 5}, {"1000A0000564FA7CEF03", 9, 9}}},
        MoveCase{"RepeatedIndexTakesItsFirstCell", {kA}, {{0, 3, 5}, {0, 9, 9}}, EditRefusal::None, {{kB, 3, 5}}},
        MoveCase{"NothingListed", {kA}, {}, EditRefusal::None, {{kA, 0, 0}}},
        MoveCase{"FalseRecordStartBeforeIt", {kTail, kFour}, {{1, 2, 0}}, EditRefusal::WouldBreakStash, {}},
        MoveCase{"FalseStartFreeElsewhere", {kTail, kFour}, {{1, 1, 0}}, EditRefusal::None,
                 {{kTail, 0, 0}, {"1000A0000404F87CEF03", 1, 0}}},
        MoveCase{"ColumnTen", {kA}, {{0, 10, 0}}, EditRefusal::OffGrid, {}},
        MoveCase{"RowTen", {kA}, {{0, 0, 10}}, EditRefusal::OffGrid, {}},
        MoveCase{"Negative", {kA}, {{0, -1, 0}}, EditRefusal::OffGrid, {}},
        MoveCase{"NoSuchRecord", {kA}, {{1, 0, 0}}, EditRefusal::NoSuchRecord, {}},
        MoveCase{"EmptyStash", {}, {{0, 0, 0}}, EditRefusal::NoSuchRecord, {}}),
    kCaseName);

// ---- removals ----

struct RemoveCase {
    const char* name;
    std::vector<std::string> stash;
    std::vector<std::size_t> records;
    EditRefusal refusal;
    std::vector<Expected> after;
};
void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.name; }

class Removals : public testing::TestWithParam<RemoveCase> {};

TEST_P(Removals, CutTheRecordsAndLowerTheCountOrRefuseWithNothing) {
    const RemoveCase& c = GetParam();
    const std::vector<std::uint8_t> before = StashOf(c.stash);
    const core::EditResult result = core::RemoveRecords(before, core::ScanStash(before), c.records);
    ASSERT_EQ(result.Refusal, c.refusal);
    if (c.refusal != EditRefusal::None) {
        EXPECT_TRUE(result.Bytes.empty());
        return;
    }
    std::vector<std::string> kept;
    for (const Expected& record : c.after) kept.push_back(record.Hex);
    // The expected stash is built anew from the kept records, so a leftover byte or a changed
    // order shows up as well.
    EXPECT_EQ(result.Bytes, StashOf(kept));  // header count included
    ExpectScansAs(result.Bytes, c.after);
    ExpectScanAfterEditIsTheScan(result.Bytes, core::ScanStash(before), c.records);
}

// Indices mean the records before the cut, in any order, and a repeated one is cut once. In
// CutMakesAFalseStart, taking out kA brings the last byte of kTail, 0x10, right before kFourAt2.
// One bad index refuses the whole list: in NoSuchRecord index 0 exists, yet nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    RecordEdit, Removals,
    testing::Values(
        RemoveCase{"First", {kA, kB, kTail}, {0}, EditRefusal::None, {{kB, 3, 5}, {kTail, 0, 0}}},
        RemoveCase{"Middle", {kA, kB, kTail}, {1}, EditRefusal::None, {{kA, 0, 0}, {kTail, 0, 0}}},
        RemoveCase{"Last", {kA, kB, kTail}, {2}, EditRefusal::None, {{kA, 0, 0}, {kB, 3, 5}}},
        RemoveCase{"Every", {kA, kB, kTail}, {2, 0, 1}, EditRefusal::None, {}},
        RemoveCase{"Repeated", {kA, kB, kTail}, {1, 1, 1}, EditRefusal::None, {{kA, 0, 0}, {kTail, 0, 0}}},
        RemoveCase{"NothingListed", {kA, kB}, {}, EditRefusal::None, {{kA, 0, 0}, {kB, 3, 5}}},
        RemoveCase{"CutMakesAFalseStart", {kTail, kA, kFourAt2}, {1}, EditRefusal::WouldBreakStash, {}},
        RemoveCase{"NoSuchRecord", {kA, kB}, {0, 2}, EditRefusal::NoSuchRecord, {}}),
    kCaseName);

// ---- stashes that are not edited item by item ----

TEST(RecordEdit, OnlyALoadedStashIsEdited) {
    std::vector<std::uint8_t> wrongCount = StashOf({kA, kB});
    // Low byte of the count: the header now claims three records while two follow.
    wrongCount[2] = 3;
    const core::ScanResult scan = core::ScanStash(wrongCount);
    ASSERT_EQ(scan.Outcome, core::ScanOutcome::CountMismatch);
    const std::vector<core::RecordMove> move = {{0, 1, 1}};
    const std::vector<std::size_t> remove = {0};
    EXPECT_EQ(core::MoveRecords(wrongCount, scan, move).Refusal, EditRefusal::NotLoaded);
    EXPECT_EQ(core::RemoveRecords(wrongCount, scan, remove).Refusal, EditRefusal::NotLoaded);

    // A scan of other bytes does not describe these.
    const std::vector<std::uint8_t> other = StashOf({kA});
    // The scan describes 24 bytes and the stash has 14. Record 0 exists in both, so the refusal
    // comes from the mismatch and not from the index.
    EXPECT_EQ(core::MoveRecords(other, core::ScanStash(StashOf({kA, kB})), move).Refusal, EditRefusal::NotLoaded);
    EXPECT_EQ(core::RemoveRecords(other, core::ScanStash(StashOf({kA, kB})), remove).Refusal, EditRefusal::NotLoaded);
}

TEST(RecordEdit, ARecordShorterThanItsPositionBytesIsNotMoved) {
    // 10 10 ...: a one-byte record whose bytes 5 and 6 belong to the record after it.
    const std::vector<std::uint8_t> bytes = Bytes("4A4D0200 10 1000A0000808F87CEF03");
    const core::ScanResult scan = core::ScanStash(bytes);
    ASSERT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
    ASSERT_EQ(scan.Items.size(), 2u);
    ASSERT_EQ(scan.Items[0].Size, 1u);
    const std::vector<core::RecordMove> move = {{0, 1, 1}};
    // Writing a cell for record 0 would overwrite bytes of record 1, so the move is refused
    // although index and cell are valid. Removal needs no position bytes and is accepted below.
    EXPECT_EQ(core::MoveRecords(bytes, scan, move).Refusal, EditRefusal::WouldBreakStash);
    const std::vector<std::size_t> remove = {0};
    const core::EditResult removed = core::RemoveRecords(bytes, scan, remove);
    ASSERT_EQ(removed.Refusal, EditRefusal::None);
    EXPECT_EQ(removed.Bytes, Bytes("4A4D0100 1000A0000808F87CEF03"));
    ExpectScanAfterEditIsTheScan(removed.Bytes, scan, remove);
    // Bytes no accepted edit gives are scanned as they are.
    ExpectScanAfterEditIsTheScan(Bytes("4A4D0100 0000"), scan, remove);
}

}  // namespace
