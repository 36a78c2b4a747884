// Copies of one item among a stash's records: the same bytes but for byte 5 and the low digit
// of byte 6, where the cell is packed.
#include "core/identify/same_template.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "hex_bytes.h"

namespace {

using testing_support::Bytes;

// The seed record at (0, 0).
const std::string kSeed = "10 00 A0 00 05 00 F8 7C EF 03";

struct Stash {
    std::vector<std::uint8_t> bytes;
    std::vector<core::StashItem> items;
};

// The records back to back after a header, each listed with its offset and size (the cell is
// not read here).
Stash StashOf(const std::vector<std::string>& records) {
    Stash stash;
    stash.bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(records.size()), 0x00};
    for (const std::string& hex : records) {
        const std::vector<std::uint8_t> record = Bytes(hex);
        // Listed before its bytes are added, while the size of stash.bytes is still the offset
        // where the record will start: 4 for the first one. The cell is 0, 0 for each record, so
        // only the bytes can tell them apart.
        stash.items.push_back(core::StashItem{0, 0, stash.bytes.size(), record.size()});
        stash.bytes.insert(stash.bytes.end(), record.begin(), record.end());
    }
    return stash;
}

std::vector<std::size_t> SameAs(const Stash& stash, std::size_t record) {
    return core::RecordsWithSameTemplate(stash.bytes, stash.items, record);
}

struct PairCase {
    const char* name;
    std::string other;  // compared with kSeed
    bool same;
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class Pairs : public testing::TestWithParam<PairCase> {};

// Asked from either record, the other counts or does not.
TEST_P(Pairs, CountAsCopiesOnlyWhenTheyDifferInTheCellAlone) {
    const PairCase& c = GetParam();
    const Stash stash = StashOf({kSeed, c.other});
    using Records = std::vector<std::size_t>;
    // The record asked about belongs to its own answer, so a lone record gives itself and not an
    // empty list. The outer parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(SameAs(stash, 0), (c.same ? Records{0, 1} : Records{0}));
    EXPECT_EQ(SameAs(stash, 1), (c.same ? Records{0, 1} : Records{1}));
}

// The copy at (3, 5) shows how the cell is packed: 3 * 4 + 5 * 64 = 332 = 0x14C, so byte 5 becomes
// 4C and byte 6 goes up by 1, from F8 to F9. The other bytes and the length have to be equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pairs,
    testing::Values(PairCase{"the_same_bytes", kSeed, true},
                    PairCase{"a_copy_at_3_5", "10 00 A0 00 05 4C F9 7C EF 03", true},
                    PairCase{"byte_5_alone", "10 00 A0 00 05 FF F8 7C EF 03", true},
                    PairCase{"low_digit_of_byte_6_alone", "10 00 A0 00 05 00 FF 7C EF 03", true},
                    PairCase{"high_digit_of_byte_6", "10 00 A0 00 05 00 E8 7C EF 03", false},
                    PairCase{"byte_4_before_the_cell", "10 00 A0 00 06 00 F8 7C EF 03", false},
                    PairCase{"byte_7_after_the_cell", "10 00 A0 00 05 00 F8 7D EF 03", false},
                    PairCase{"the_first_byte", "11 00 A0 00 05 00 F8 7C EF 03", false},
                    PairCase{"the_last_byte", "10 00 A0 00 05 00 F8 7C EF 04", false},
                    PairCase{"one_byte_longer", "10 00 A0 00 05 00 F8 7C EF 03 00", false},
                    PairCase{"one_byte_shorter", "10 00 A0 00 05 00 F8 7C EF", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SameTemplate, GivesEveryCopyInFileOrderWhicheverIsAsked) {
    const std::string seedAt35 = "10 00 A0 00 05 4C F9 7C EF 03";
    // 9 * 4 + 9 * 64 = 612 = 0x264: 64 in byte 5, and F8 raised by 2 to FA.
    const std::string seedAt99 = "10 00 A0 00 05 64 FA 7C EF 03";
    const std::string armour = "10 01 A0 00 05 00 08 22";
    // Records 1, 2 and 4 are the seed at three cells, 0 and 3 are armour. Record 5 differs from
    // the seed in the high digit of byte 6 and so stands alone.
    const Stash stash = StashOf({armour, seedAt99, kSeed, armour, seedAt35, "10 00 A0 00 05 00 E8 7C EF 03"});
    const std::vector<std::size_t> seeds = {1, 2, 4};
    for (const std::size_t asked : seeds) EXPECT_EQ(SameAs(stash, asked), seeds) << asked;
    EXPECT_EQ(SameAs(stash, 0), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(SameAs(stash, 5), (std::vector<std::size_t>{5}));
}

TEST(SameTemplate, ARecordPastTheEndGivesNothing) {
    const Stash stash = StashOf({kSeed, kSeed});
    EXPECT_TRUE(SameAs(stash, 2).empty());
    // The cast gives the largest std::size_t. A bounds check that first added one to it would wrap
    // round to 0 and let it through.
    EXPECT_TRUE(SameAs(stash, static_cast<std::size_t>(-1)).empty());
    EXPECT_TRUE(SameAs(StashOf({}), 0).empty());
}

}  // namespace
