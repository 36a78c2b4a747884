// Patches of texts: made from any two texts, they give the second back from the first, and
// nothing that is not such a patch is applied.
#include <gtest/gtest.h>

#include <string>

#include "core/backup/text_patch.h"

namespace {

using core::backup::ApplyTextPatch;
using core::backup::MakeTextPatch;

TEST(TextPatch, GivesTheSecondTextBackFromTheFirst) {
    const std::string big(10000, 'a');  // past the blocks compared at once
    const struct {
        std::string From, To;
    } cases[] = {
        {"", ""},
        {"", "甲|1X1||AA\r\n"},
        {"甲|1X1||AA\r\n", ""},
        {"甲|1X1||AA\r\n", "甲|1X1||AA\r\n"},
        {"甲|1X1||AA\r\n", "甲|1X1||AA\r\n乙|1X1||BB\r\n"},    // added at the end
        {"乙|1X1||BB\r\n", "甲|1X1||AA\r\n乙|1X1||BB\r\n"},    // at the start
        {"甲|1X1|一|AA\r\n", "甲|1X1|二|AA\r\n"},             // in the middle
        {"aaa", "aa"},                                        // start and end overlap
        {big + "x" + big, big + big},
        {big + "x" + big, big + "yz" + big + "w"},
    };
    for (const auto& c : cases) {
        const std::string patch = MakeTextPatch(c.From, c.To);
        EXPECT_EQ(ApplyTextPatch(c.From, patch), c.To) << c.From.size() << " " << c.To.size();
        EXPECT_LE(patch.size(), 40 + c.To.size());
    }
    // A line changed in a large text costs the line.
    EXPECT_LT(MakeTextPatch(big + "x" + big, big + "yz" + big).size(), 40u);
}

TEST(TextPatch, AnythingElseIsNoPatch) {
    for (const std::string patch : {"", "qx7-patch 1 ", "qx7-patch 1 0 0", "qx7-patch 2 0 0\n", "qx7-patch 1 -1 0\n",
                                    "qx7-patch 1 4 0\n", "qx7-patch 1 2 2\n", "qx7-patch 1 0 x\n", "甲|1X1||AA\r\n"}) {
        EXPECT_EQ(ApplyTextPatch("abc", patch), std::nullopt) << patch;
    }
    EXPECT_EQ(ApplyTextPatch("abc", "qx7-patch 1 1 1\nX"), "aXc");
}

}  // namespace
