// The change between two texts, and the lines of the second found from those of the first:
// always the lines SplitDatabaseLines cuts, pointing into the second text, however the change
// falls across line ends, byte-order marks and lines of several lone LFs.
#include "core/database/text_change.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using core::ChangeBetween;
using core::LineEnds;
using core::SplitChangedText;
using core::SplitDatabaseLines;

// Where each line stands in its text, and what it holds.
std::vector<std::pair<std::size_t, std::string_view>> Placed(std::string_view text, const std::vector<std::string_view>& lines) {
    // Each offset is the view's pointer minus the start of text, so the view must point into text
    // itself. Comparing offsets as well as contents tells equal lines at different places apart
    // and catches a view left pointing into the old text.
    std::vector<std::pair<std::size_t, std::string_view>> placed;
    for (const std::string_view line : lines) placed.emplace_back(static_cast<std::size_t>(line.data() - text.data()), line);
    return placed;
}

void ExpectSplitAsWhole(const std::string& from, const std::string& to, const std::string& label) {
    for (const LineEnds ends : {LineEnds::CrLf, LineEnds::AsWritten, LineEnds::Lf}) {
        // The old lines are cut with the same line-end mode the call gets. Cutting the whole new
        // text afresh is the yardstick for the lines found from the change.
        const std::vector<std::string_view> fromLines = SplitDatabaseLines(from, ends);
        const std::vector<std::string_view> lines = SplitChangedText(from, fromLines, to, ChangeBetween(from, to), ends);
        EXPECT_EQ(Placed(to, lines), Placed(to, SplitDatabaseLines(to, ends))) << label << " ends " << static_cast<int>(ends);
    }
}

TEST(TextChange, IsTheCommonStartAndEnd) {
    const std::string big(10000, 'a');  // past the blocks compared at once
    const struct {
        std::string From, To;
        // Byte counts: the length of the common start, then what lies between it and the common
        // end in From and in To. From abc to abXc the start is ab and the end c, which gives 2, 0
        // and 1.
        std::size_t Start, Removed, Inserted;
    } cases[] = {
        {"", "", 0, 0, 0},
        {"abc", "abc", 3, 0, 0},
        {"abc", "abXc", 2, 0, 1},
        {"aaa", "aa", 2, 1, 0},  // start and end would overlap
        {"abc", "xyz", 0, 3, 3},
        {big + "x" + big, big + "yz" + big, 10000, 1, 2},
    };
    for (const auto& c : cases) {
        const core::TextChange change = ChangeBetween(c.From, c.To);
        EXPECT_EQ(change.Start, c.Start) << c.From.size();
        EXPECT_EQ(change.Removed, c.Removed) << c.From.size();
        EXPECT_EQ(change.Inserted, c.Inserted) << c.From.size();
    }
}

TEST(TextChange, LinesOfTheChangedTextAreCutAsTheWholeTextWouldBe) {
    const std::string lines = "甲|1X1||AA\r\n乙|1X1||BB\r\n丙|1X1||CC\r\n";
    const struct {
        const char* Name;
        std::string From, To;
    } cases[] = {
        {"appended", lines, lines + "外部|1X1||00\r\n"},
        {"removed first", lines, lines.substr(lines.find("乙"))},
        {"edited middle", lines, "甲|1X1||AA\r\n乙|2X2||BB\r\n丙|1X1||CC\r\n"},
        {"last line ended", lines.substr(0, lines.size() - 2), lines},
        {"last line end taken away", lines, lines.substr(0, lines.size() - 2)},
        {"CR LF split by the change", "a\r\nb\r\nc", "a\rX\nb\r\nc"},
        {"lone CR before CR LF", "a\r\r\nb\r\n", "a\r\r\nbb\r\n"},
        {"CR added before a line end", "a\nb\r\nc\r\n", "a\nb\r\r\nc\r\n"},
        {"lone LF added in a line", "甲|1X1||AA\r\nplain\r\nx\r\n", "甲|1X1||AA\r\npl\nain\r\nx\r\n"},
        {"lone LF in an entry", "x\r\n甲|1X1||AA\r\ny\r\n", "x\r\n甲|1X1|一\n二|AA\r\ny\r\n"},
        {"entry loses a field", "x\r\n甲|1X1|一\n二|AA\r\ny\r\n", "x\r\n甲|1X1一\n二|AA\r\ny\r\n"},
        {"byte-order mark added", lines, "\xEF\xBB\xBF" + lines},
        {"byte-order mark removed", "\xEF\xBB\xBF" + lines, lines},
        {"byte-order mark inside", lines, "甲|1X1||AA\r\n\xEF\xBB\xBF乙|1X1||BB\r\n丙|1X1||CC\r\n"},
        {"empty lines", "a\r\n\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
        {"to empty", lines, ""},
        {"from empty", "", lines},
        {"same", lines, lines},
    };
    for (const auto& c : cases) {
        ExpectSplitAsWhole(c.From, c.To, c.Name);
        // The same pair reversed turns an insertion into a removal and a lost line end into a
        // regained one.
        ExpectSplitAsWhole(c.To, c.From, std::string(c.Name) + " (back)");
    }
}

TEST(TextChange, RandomEditsOfRandomTextsAreCutAsTheWholeText) {
    // Texts of the bytes line ends, fields and byte-order marks are made of.
    const std::vector<std::string> pieces = {"\r\n", "\r", "\n", "|", "a", "甲", "\xEF\xBB\xBF", "\xB0"};
    // A fixed seed repeats the same texts on each run, so a round named in a failure can be run
    // again.
    std::mt19937 random(7);
    // Both bounds are included: pick(n) gives 0 to n. An index therefore takes the size minus one,
    // while a position may be the size itself, which appends.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    const auto randomText = [&](std::size_t pieceCount) {
        std::string text;
        for (std::size_t i = 0; i < pieceCount; ++i) text += pieces[pick(pieces.size() - 1)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string from = randomText(pick(40));
        std::string to = from;
        for (std::size_t edits = 1 + pick(2); edits > 0; --edits) {
            const std::size_t at = pick(to.size());
            // Cuts by bytes, up to four and never past the end, so an edit may split a CR LF, a
            // byte-order mark or a character. With no bytes removed it is a pure insertion.
            to.replace(at, std::min(pick(4), to.size() - at), randomText(pick(3)));
        }
        // Up to three separate edits reach the split as one change, from the first differing byte
        // to the last.
        ExpectSplitAsWhole(from, to, "round " + std::to_string(round));
        // One broken round is enough to look into; going on could print thousands more.
        if (HasFailure()) return;
    }
}

}  // namespace
