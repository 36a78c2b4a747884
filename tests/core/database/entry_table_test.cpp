// The entries and lines the tool keeps as views into shared texts: they must read as the
// parsed entries do, however the texts under them are moved or dropped.
#include "core/database/entry_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/database_lines.h"

namespace {

using core::DatabaseEntry;

const std::vector<DatabaseEntry> kEntries = {
    {"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"}, {"", "", "", ""}, {"盾", "2X3", "多行\n说明", "10"}};

std::string Text() { return "# 注释\r\n" + core::FormatDatabaseText(kEntries) + "不是条目\r\n"; }

core::DatabaseLines Parse(std::string_view text) { return core::ParseDatabaseLines(text, core::LineEnds::CrLf, nullptr); }

TEST(EntryTable, ReadsAsTheEntriesItWasMadeOfAndFollowsItsChanges) {
    core::EntryTable fromEntries(kEntries);
    const core::EntryTable fromLines = Parse(Text()).Table();
    EXPECT_EQ(fromEntries.ToEntries(), kEntries);
    EXPECT_EQ(fromLines.ToEntries(), kEntries);
    ASSERT_EQ(fromLines.size(), kEntries.size());
    EXPECT_EQ(fromLines[2], (core::EntryView{"盾", "2X3", "多行\n说明", "10"}));

    fromEntries.Append({"新", "1X2", "", "AA"});
    fromEntries.Erase(0);
    fromEntries.Erase(7);  // past the end: nothing
    EXPECT_EQ(fromEntries.ToEntries(), (std::vector<DatabaseEntry>{kEntries[1], kEntries[2], {"新", "1X2", "", "AA"}}));
}

TEST(EntryTable, OutlivesTheListItWasTakenFrom) {
    core::EntryTable table;
    {
        core::DatabaseLines lines = Parse(Text());
        table = lines.Table();
    }
    EXPECT_EQ(table.ToEntries(), kEntries);
}

// Lines taken from several texts (a merge), then gathered into one text or pointed into what
// was written: the lines, their kinds and the saved text stay as they were.
TEST(DatabaseLines, KeepTheirBytesWhenTheirTextsAreGatheredOrReplaced) {
    core::DatabaseLines lines = Parse(Text());
    core::AppendEntryLine({"加", "1X1", "", "BB"}, lines);
    const core::DatabaseLines other = Parse("另|1X1||CC\r\n");
    lines.Lines.push_back(other.Lines[0]);
    lines.Texts.insert(lines.Texts.end(), other.Texts.begin(), other.Texts.end());
    const std::string saved = core::FormatDatabaseLines(lines.Lines);
    EXPECT_EQ(core::FormatDatabaseLines(lines), saved);

    // Texts far larger than the lines in them: one text of the lines alone is left.
    lines.Lines.erase(lines.Lines.begin() + 1, lines.Lines.begin() + 3);
    for (int i = 0; i < 300; ++i) core::AppendEntryLine({"多", "1X1", "", "DD"}, lines);
    const std::string fewer = core::FormatDatabaseLines(lines.Lines);
    lines.DropUnusedTexts();
    EXPECT_EQ(lines.Texts.size(), 1u);
    EXPECT_EQ(core::FormatDatabaseLines(lines), fewer);

    core::DatabaseLines written = Parse(Text());
    written.PointInto(core::SharedText(core::FormatDatabaseLines(written.Lines)));
    EXPECT_EQ(written.Texts.size(), 1u);
    EXPECT_EQ(written.Lines, Parse(Text()).Lines);
    EXPECT_EQ(written.Entries(), kEntries);
}

}  // namespace
