// Two states of a stash compared: what was added, removed, moved or changed, written as one
// line a record ("moved 1@3,4 伊斯 > 0@5,5 伊斯": record 1 of a at (3, 4) is record 0 of b at
// (5, 5)), and the same lines the other way round.
#include "core/compare/stash_compare.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "hex_bytes.h"

namespace {

using testing_support::Bytes;

const std::string kRune = "1000A0000500F87CEF03";       // 伊斯
const std::string kArmour = "1001A00005000822";         // 铠甲
const std::string kUnknown = "1000A0000500F811223344";  // named by no entry

const std::vector<core::DatabaseEntry> kEntries = {{"伊斯", "1X1", "6号符文", kRune}, {"铠甲", "2X3", "", kArmour}};

// The record's hex at cell (x, y), with the bits given set in bytes 5 and 6 besides.
std::string At(const std::string& record, int x, int y, std::uint8_t orByte5 = 0, std::uint8_t xorByte6 = 0) {
    std::vector<std::uint8_t> bytes = Bytes(record);
    EXPECT_EQ(core::EncodePosition(bytes, x, y), core::EncodeStatus::Ok);
    bytes[5] |= orByte5;
    bytes[6] ^= xorByte6;
    std::string hex;
    core::AppendHex(bytes, hex);
    return hex;
}

// Records back to back after a header counting them, listed as ScanStash lists a stash's
// records: where each starts, its size and the cell read from the bytes 5 and 6 after its start.
struct Stash {
    std::vector<std::uint8_t> Bytes;
    std::vector<core::StashItem> Items;

    explicit Stash(const std::vector<std::string>& records)
        : Bytes{core::kMarkFirst, core::kMarkSecond, static_cast<std::uint8_t>(records.size()), 0} {
        for (const std::string& hex : records) {
            const std::vector<std::uint8_t> record = testing_support::Bytes(hex);
            Items.push_back({0, 0, Bytes.size(), record.size()});
            Bytes.insert(Bytes.end(), record.begin(), record.end());
        }
        for (core::StashItem& item : Items) {
            const core::Position cell = core::DecodePosition(Bytes, item.Offset);
            item.X = cell.X;
            item.Y = cell.Y;
        }
    }

    core::ScannedStash View() const { return {Bytes, Items}; }

    // True when ScanStash finds exactly these records.
    bool Scans() const {
        const core::ScanResult scan = core::ScanStash(Bytes);
        if (scan.Outcome != core::ScanOutcome::Loaded || scan.Items.size() != Items.size()) return false;
        for (std::size_t i = 0; i < Items.size(); ++i) {
            const core::StashItem& a = scan.Items[i];
            const core::StashItem& b = Items[i];
            if (a.Offset != b.Offset || a.Size != b.Size || a.X != b.X || a.Y != b.Y) return false;
        }
        return true;
    }
};

std::string Shown(const core::ComparedRecord& record) {
    std::string text = std::to_string(record.Record) + "@" + std::to_string(record.X) + "," + std::to_string(record.Y);
    return record.Name.empty() ? text : text + " " + record.Name;
}

std::vector<std::string> Lines(const core::StashDifference& difference) {
    std::vector<std::string> lines;
    for (const core::ComparedRecord& r : difference.Added) lines.push_back("added " + Shown(r));
    for (const core::ComparedRecord& r : difference.Removed) lines.push_back("removed " + Shown(r));
    for (const core::MovedRecord& m : difference.Moved) lines.push_back("moved " + Shown(m.From) + " > " + Shown(m.To));
    for (const core::ChangedRecord& c : difference.Changed) {
        lines.push_back("changed " + Shown(c.Before) + " > " + Shown(c.After));
    }
    return lines;
}

// b compared with a, told as a compared with b.
core::StashDifference Reversed(core::StashDifference difference) {
    std::swap(difference.Added, difference.Removed);
    for (core::MovedRecord& m : difference.Moved) std::swap(m.From, m.To);
    for (core::ChangedRecord& c : difference.Changed) std::swap(c.Before, c.After);
    return difference;
}

struct CompareCase {
    const char* name;
    std::vector<std::string> a, b;
    std::vector<std::string> lines;
};

void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }

// Compares a with b and b with a, which must tell the same.
void ExpectLines(const CompareCase& c) {
    const Stash a(c.a), b(c.b);
    const core::TemplateIndex index = core::TemplateIndex::Build(kEntries);
    const core::EntryTable entries(kEntries);
    const core::StashDifference difference = core::CompareStashes(a.View(), b.View(), index, entries);
    EXPECT_EQ(Lines(difference), c.lines);
    EXPECT_EQ(difference.Same(), c.lines.empty());
    EXPECT_EQ(Lines(Reversed(core::CompareStashes(b.View(), a.View(), index, entries))), c.lines);
}

class Compare : public testing::TestWithParam<CompareCase> {};

TEST_P(Compare, PairsRecordsByTheirBytesWhereverTheyStandInTheFile) {
    const CompareCase& c = GetParam();
    ASSERT_TRUE(Stash(c.a).Scans());
    ASSERT_TRUE(Stash(c.b).Scans());
    ExpectLines(c);
}

const std::vector<std::string> kThree = {At(kArmour, 0, 0), At(kRune, 3, 4), At(kUnknown, 1, 0)};

INSTANTIATE_TEST_SUITE_P(
    Cases, Compare,
    testing::Values(
        CompareCase{"identical", kThree, kThree, {}},
        CompareCase{"reordered", kThree, {At(kUnknown, 1, 0), At(kArmour, 0, 0), At(kRune, 3, 4)}, {}},
        CompareCase{"one_moved", kThree, {At(kArmour, 0, 0), At(kRune, 5, 5), At(kUnknown, 1, 0)}, {"moved 1@3,4 伊斯 > 1@5,5 伊斯"}},
        CompareCase{"moved_reordered_and_one_removed",
                    kThree,
                    {At(kRune, 5, 5), At(kArmour, 0, 0)},
                    {"removed 2@1,0", "moved 1@3,4 伊斯 > 0@5,5 伊斯"}},
        CompareCase{"one_added", kThree, {At(kArmour, 0, 0), At(kRune, 3, 4), At(kRune, 3, 4), At(kUnknown, 1, 0)}, {"added 2@3,4 伊斯"}},
        // Copies pair one to one, the first with the first: the second copy is the one removed.
        CompareCase{"one_removed_among_duplicates",
                    {At(kRune, 3, 4), At(kRune, 3, 4), At(kArmour, 0, 0)},
                    {At(kRune, 3, 4), At(kArmour, 0, 0)},
                    {"removed 1@3,4 伊斯"}},
        // A copy still at its cell stays; only the other one moved.
        CompareCase{"one_of_two_copies_moved",
                    {At(kRune, 3, 4), At(kRune, 3, 4)},
                    {At(kRune, 6, 6), At(kRune, 3, 4)},
                    {"moved 1@3,4 伊斯 > 0@6,6 伊斯"}},
        CompareCase{"two_copies_changing_places", {At(kRune, 1, 1), At(kRune, 2, 2)}, {At(kRune, 2, 2), At(kRune, 1, 1)}, {}},
        // A byte the template keeps makes another item, which the database does not know.
        CompareCase{"one_byte_past_the_cell",
                    kThree,
                    {At(kArmour, 0, 0), At("1000A0000500F87CEF04", 3, 4), At(kUnknown, 1, 0)},
                    {"added 1@3,4", "removed 1@3,4 伊斯"}},
        CompareCase{"empty_against_full", {}, kThree, {"added 0@0,0 铠甲", "added 1@3,4 伊斯", "added 2@1,0"}},
        CompareCase{"full_against_empty", kThree, {}, {"removed 0@0,0 铠甲", "removed 1@3,4 伊斯", "removed 2@1,0"}},
        CompareCase{"off_the_grid",
                    {At(kRune, 12, 3), At(kArmour, 4, 10), At(kUnknown, 15, 11)},
                    {At(kRune, 12, 3), At(kArmour, 4, 5), At(kUnknown, 0, 11)},
                    {"moved 1@4,10 铠甲 > 1@4,5 铠甲", "moved 2@15,11 > 2@0,11"}},
        // 10: a record of one byte, its cell read from the next record's bytes 4 and 5. Its
        // bytes alone count: it stays though the next record, another item now, gives it
        // another cell.
        CompareCase{"a_record_too_short_for_a_cell",
                    {"10", "1000A0000808F87CEF03"},
                    {"10", "1000A0000C08F87CEF03"},
                    {"added 1@2,0", "removed 1@2,0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The record start fixes bits 0-1 of byte 5 and bit 3 of byte 6, which lie outside the cell
// and which the template clears. Records listed otherwise may differ there: of one entry,
// they are a change, not a move; named by none, another record.
TEST(CompareStashes, RecordsOfOneEntryDifferingBesideTheCellAreChanged) {
    const std::vector<CompareCase> cases = {
        {"a bit of byte 5", {At(kRune, 3, 4)}, {At(kRune, 3, 4, 0x01)}, {"changed 0@3,4 伊斯 > 0@3,4 伊斯"}},
        {"bit 3 of byte 6 and the cell", {At(kArmour, 3, 4)}, {At(kArmour, 5, 9, 0, 0x08)}, {"changed 0@3,4 铠甲 > 0@5,9 铠甲"}},
        {"no entry", {At(kUnknown, 3, 4)}, {At(kUnknown, 3, 4, 0x02)}, {"added 0@3,4", "removed 0@3,4"}},
        // The plain copy moves; the other one is not taken for a change of it.
        {"a move before a change",
         {At(kRune, 3, 4, 0x01), At(kRune, 3, 4)},
         {At(kRune, 6, 6)},
         {"removed 0@3,4 伊斯", "moved 1@3,4 伊斯 > 0@6,6 伊斯"}},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Stash(c.a).Scans() && Stash(c.b).Scans());
        ExpectLines(c);
    }
}

}  // namespace
