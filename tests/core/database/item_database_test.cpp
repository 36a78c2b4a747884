#include "core/database/item_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/database/utf8.h"
#include "tests/support/database_reference.h"

namespace {

using core::DatabaseDocument;
using core::DatabaseEntry;

// What core::kSeedDatabaseText must parse to, spelled out field by field; the seed cases fail if
// that text and this entry drift apart.
const DatabaseEntry kSeed{"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"};

// Printed on failure instead of raw bytes.
std::string Show(const std::vector<DatabaseEntry>& entries) {
    std::string out;
    for (const DatabaseEntry& e : entries) {
        out += "[" + e.Name + "][" + e.Size + "][" + e.Description + "][" + e.Data + "] ";
    }
    return out;
}

// ---- text to entries ----

// Table cases print as their name (PrintTo), which keeps test listings readable.
struct ParseCase {
    const char* name;
    std::string text;
    std::vector<DatabaseEntry> entries;
    // Non-empty lines without exactly four fields, whole but without their CR LF, in the order of
    // the text.
    std::vector<std::string> skipped;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, CutsAtCrLfAndKeepsLinesOfExactlyFourFields) {
    const ParseCase& c = GetParam();
    const DatabaseDocument document = core::ParseDatabaseDocument(c.text);
    EXPECT_EQ(document.Entries, c.entries) << Show(document.Entries);
    EXPECT_EQ(document.SkippedLines, c.skipped);
    EXPECT_EQ(core::ParseDatabaseText(c.text), c.entries);
}

// A line is an entry when it holds exactly three bars. So "a|b|c|d\ne|f|g|h\n" is one piece with
// six bars, seven fields, and is skipped, while "a|b|c|d\n" has three and keeps the LF in its last
// field. In "d\r\r\n" the first CR is followed by another CR, so only the second belongs to the
// line end and the data is "d\r". Empty lines vanish: they are neither entries nor skipped lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, Parse,
    testing::Values(
        ParseCase{"empty_text", "", {}, {}},
        ParseCase{"seed_without_line_end", std::string(core::kSeedDatabaseText), {kSeed}, {}},
        ParseCase{"seed_with_line_end", std::string(core::kSeedDatabaseText) + "\r\n", {kSeed}, {}},
        ParseCase{"only_line_ends", "\r\n\r\n\r\n", {}, {}},
        ParseCase{"empty_line_between_entries",
                  "a|b|c|d\r\n\r\ne|f|g|h\r\n",
                  {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}},
                  {}},
        ParseCase{"three_fields_skipped",
                  "a|b|c|d\r\nx|y|z\r\ne|f|g|h",
                  {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}},
                  {"x|y|z"}},
        ParseCase{"five_fields_skipped",
                  "a|b|c|d\r\nv|w|x|y|z\r\ne|f|g|h\r\n",
                  {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}},
                  {"v|w|x|y|z"}},
        ParseCase{"line_without_separator_skipped", "hello\r\na|b|c|d", {{"a", "b", "c", "d"}}, {"hello"}},
        ParseCase{"lf_ended_lines_are_one_piece", "a|b|c|d\ne|f|g|h\n", {}, {"a|b|c|d\ne|f|g|h\n"}},
        ParseCase{"single_entry_ending_in_lf", "a|b|c|d\n", {{"a", "b", "c", "d\n"}}, {}},
        ParseCase{"lone_cr_is_a_character", "a\rb|c|d|e\r", {{"a\rb", "c", "d", "e\r"}}, {}},
        ParseCase{"cr_before_line_end_stays_in_data", "a|b|c|d\r\r\n", {{"a", "b", "c", "d\r"}}, {}},
        ParseCase{"lf_after_line_end_starts_next_name",
                  "a|b|c|d\r\n\ne|f|g|h",
                  {{"a", "b", "c", "d"}, {"\ne", "f", "g", "h"}},
                  {}},
        ParseCase{"blanks_are_kept", " a | 1X1 |  |d \t", {{" a ", " 1X1 ", "  ", "d \t"}}, {}},
        ParseCase{"three_bars_give_four_empty_fields", "|||", {{"", "", "", ""}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parser looks at the text in blocks of bytes: each piece that cuts lines or fields, at
// every place across two block ends (a CR at the end of one block and its LF at the start of
// the next, a "|" as the last byte, a text ending inside a block), reads as the plain reading.
TEST(Parse, CutsTheSameWhereverTheBytesFallInTheText) {
    const std::vector<std::string> pieces = {
        "a|b|c|d\r\n",
        "\r\n",
        "\r",
        "\n",
        "\r\r\n",
        "x|y|z\r\n",
        "v|w|x|y|z\r\n",
        "|||",
        "||||",
        "|",
        "\xEF\xBB\xBF" "a|b|c|d",
        "\t|\t|\t|\t\r\n",
        "caf\xE9|1X1||00\r\n",
        "伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n",
        std::string("a|\0|c|d", 7),
    };
    const std::vector<std::string> ends = {"", "e|f|g|h", "\r\n", "\r", "|"};
    for (const std::string& piece : pieces) {
        for (const std::string& end : ends) {
            for (std::size_t before = 0; before <= 130; ++before) {
                const std::string text = std::string(before, 'x') + piece + end;
                SCOPED_TRACE(testing::Message() << before << " bytes before [" << piece << "][" << end << "]");
                const DatabaseDocument expected = testing_support::ReferenceDatabaseDocument(text);
                const DatabaseDocument document = core::ParseDatabaseDocument(text);
                ASSERT_EQ(document.Entries, expected.Entries) << Show(document.Entries);
                ASSERT_EQ(document.SkippedLines, expected.SkippedLines);
                ASSERT_EQ(core::ParseDatabaseText(text), expected.Entries);
            }
        }
    }
}

// ---- text read a piece at a time ----

// What LoadDatabase made of the whole text at once: the byte-order mark off, then the document
// when the rest is UTF-8.
std::optional<DatabaseDocument> WholeTextDocument(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!core::IsValidUtf8(text)) return std::nullopt;
    return core::ParseDatabaseDocument(text);
}

// The reader is fed pieces of every size from one byte up, so that each line end, byte-order
// mark and character falls split between two pieces somewhere; the size it is told to expect
// changes only how much room the entries get.
TEST(DatabaseTextReader, GivesWhatTheWholeTextGivesWhereverThePiecesEnd) {
    std::string manyLines;
    for (int i = 0; i < 300; ++i) manyLines += (i % 7 == 3 ? "注释 " : "名称|1X1|说明|") + std::to_string(i) + "\r\n";
    const std::vector<std::string> texts = {
        "",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF" + std::string(core::kSeedDatabaseText),
        "\xEF\xBB\xBF\r\n\xEF\xBB\xBF" "a|b|c|d",  // a mark past the start is part of the name
        std::string(core::kSeedDatabaseText) + "\r\n",
        "\r\n\r\n",
        "a|b|c|d\r",
        "a|b|c|d\r\r\n\re|f|g|h\n\r\n",
        "x|y|z\r\nv|w|x|y|z\r\nplain\r\n|||",
        "a|b|c|\xE4\xB8\x80\r\n",
        "a|b|c|\xE4\r\n\xB8\x80",  // a character cut by a line end
        "a|b|c|d\r\ncaf\xE9|1X1||00",
        "caf\xE9|1X1||00\r\n" + manyLines,
        manyLines,
        manyLines + "\xEF\xBB\xBF" + manyLines + "no line end",
        std::string(5000, 'x') + "\r\n" + std::string(5000, '|'),
    };
    for (const std::string& text : texts) {
        const std::optional<DatabaseDocument> expected = WholeTextDocument(text);
        for (const std::size_t pieceSize : {1, 2, 3, 5, 16, 64, 1000, 100000}) {
            for (const std::uint64_t expectedSize : {std::uint64_t{0}, std::uint64_t{text.size()}, std::uint64_t{7}, std::uint64_t{1} << 30}) {
                SCOPED_TRACE(testing::Message() << "pieces of " << pieceSize << ", " << expectedSize << " bytes expected, text ["
                                                << text.substr(0, 40) << "]");
                core::DatabaseTextReader reader;
                reader.ExpectSize(expectedSize);
                for (std::size_t at = 0; at < text.size(); at += pieceSize) reader.Add(std::string_view(text).substr(at, pieceSize));
                const std::optional<DatabaseDocument> document = reader.Finish();
                ASSERT_EQ(document.has_value(), expected.has_value());
                if (expected) {
                    ASSERT_EQ(document->Entries, expected->Entries) << Show(document->Entries);
                    ASSERT_EQ(document->SkippedLines, expected->SkippedLines);
                }
            }
        }
    }
}

// ---- entries to text ----

struct FormatCase {
    const char* name;
    std::vector<DatabaseEntry> entries;
    std::vector<std::string> skipped;
    std::string text;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, WritesEveryLineWithCrLf) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(core::FormatDatabaseDocument(c.entries, c.skipped), c.text);
    // FormatDatabaseText takes entries alone, so it can be held to the same text only where the
    // case has no skipped lines.
    if (c.skipped.empty()) {
        EXPECT_EQ(core::FormatDatabaseText(c.entries), c.text);
    }
}

// The last line gets its CR LF too, so the seed text, which has none, grows by two bytes. Fields
// are written as they are: "z\n" becomes "z\n\r\n", which still cuts back into the same data.
INSTANTIATE_TEST_SUITE_P(
    Cases, Format,
    testing::Values(FormatCase{"no_entries", {}, {}, ""},
                    FormatCase{"seed_gains_a_line_end", {kSeed}, {}, std::string(core::kSeedDatabaseText) + "\r\n"},
                    FormatCase{"empty_fields", {{"", "", "", ""}}, {}, "|||\r\n"},
                    FormatCase{"fields_unchanged_in_order",
                               {{" a ", "2X4", "x\ry", "z\n"}, {"b", "1X1", "", "00"}},
                               {},
                               " a |2X4|x\ry|z\n\r\nb|1X1||00\r\n"},
                    FormatCase{"skipped_lines_follow_the_entries",
                               {{"a", "b", "c", "d"}},
                               {"x|y", "plain"},
                               "a|b|c|d\r\nx|y\r\nplain\r\n"},
                    FormatCase{"skipped_lines_alone", {}, {"x|y"}, "x|y\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- round trips ----

TEST(RoundTrip, EntriesWithoutBarOrCrLfComeBackUnchanged) {
    // Data "\r" is written as "\r\r\n" and parses back, since only a CR directly before LF ends a
    // line. Four empty fields become "|||", which is not an empty line and therefore survives.
    // Size and data are plain text here: "9Z9" and "not hex" pass unchecked.
    const std::vector<DatabaseEntry> entries = {
        kSeed,
        {"", "", "", ""},
        {" 前后空格 ", "2X3", "说明\r单独的回车", "\n以换行开头"},
        {"ends in CR\r", "1X4", "ends in LF\n", "\r"},
        {"名称", "9Z9", "not a size code", "not hex"},
    };
    const std::string text = core::FormatDatabaseText(entries);
    const std::vector<DatabaseEntry> parsed = core::ParseDatabaseText(text);
    EXPECT_EQ(parsed, entries) << Show(parsed);
    EXPECT_EQ(core::FormatDatabaseText(parsed), text);
}

TEST(RoundTrip, SkippedLinesComeBackInTheirOrder) {
    // A skipped line comes back as one only if it is not empty and does not hold exactly three
    // bars; otherwise it would vanish or turn into an entry. "\r" and "\n" are one-character lines
    // and qualify; the last line has six bars.
    const DatabaseDocument document{{kSeed, {"a", "b", "c", "d"}},
                                    {"x|y|z", "v|w|x|y|z", "no bar", "\r", "\n", "a|b|c|d\ne|f|g|h"}};
    const std::string text = core::FormatDatabaseDocument(document.Entries, document.SkippedLines);
    EXPECT_EQ(core::ParseDatabaseDocument(text), document);
}

// A field holding "|" or CR LF cannot be written as one entry; its text is not lost but comes
// back as lines that are not entries.
TEST(RoundTrip, FieldsTheFormatCannotHoldComeBackAsSkippedLines) {
    const std::vector<DatabaseEntry> entries = {{"a|b", "1X1", "c", "d"}, {"e", "1X1", "line 1\r\nline 2", "f"}};
    // The first entry is written with four bars; the second is cut by its own CR LF into pieces
    // with two bars and one. None has three, so none is an entry.
    const DatabaseDocument document = core::ParseDatabaseDocument(core::FormatDatabaseText(entries));
    EXPECT_TRUE(document.Entries.empty()) << Show(document.Entries);
    EXPECT_EQ(document.SkippedLines, (std::vector<std::string>{"a|b|1X1|c|d", "e|1X1|line 1", "line 2|f"}));
}

TEST(RoundTrip, HasNoSixteenBitLimit) {
    std::vector<DatabaseEntry> entries;
    // 70000 lies past 65535, the most a sixteen-bit count can hold, and the numbered names make a
    // wrapped or repeated entry differ from the one expected at its place.
    for (int i = 0; i < 70000; ++i) entries.push_back({"条目" + std::to_string(i), "1X1", "", std::to_string(i * 7)});
    const std::vector<DatabaseEntry> parsed = core::ParseDatabaseText(core::FormatDatabaseText(entries));
    ASSERT_EQ(parsed.size(), entries.size());
    EXPECT_EQ(parsed, entries);
}

// ---- UTF-8 ----

struct Utf8Case {
    const char* name;
    std::string text;
    bool valid;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, AcceptsOnlyWellFormedText) {
    EXPECT_EQ(core::IsValidUtf8(GetParam().text), GetParam().valid);
    // The table cuts the text in four and the blocks take sixteen bytes at a time: the same
    // bytes at other places fall inside a part or across the cut between two.
    for (std::size_t before = 0; before <= 34; ++before) {
        for (const std::size_t after : {0, 1, 3, 20, 47}) {
            const std::string moved = std::string(before, 'a') + GetParam().text + std::string(after, 'z');
            SCOPED_TRACE(testing::Message() << before << " before, " << after << " after");
            EXPECT_EQ(core::utf8::IsValidByTable(moved), GetParam().valid);
            if (core::utf8::BlocksSupported()) {
                EXPECT_EQ(core::utf8::IsValidByBlocks(moved), GetParam().valid);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8,
                         testing::Values(Utf8Case{"empty", "", true},
                                         Utf8Case{"ascii_with_nul", std::string("a\0b", 3), true},
                                         Utf8Case{"chinese", "伊斯|6号符文", true},
                                         Utf8Case{"chinese_only", "伊斯伊斯伊斯伊斯", true},
                                         Utf8Case{"two_byte_max", "\xDF\xBF", true},
                                         Utf8Case{"four_byte_emoji", "\xF0\x9F\x98\x80", true},
                                         Utf8Case{"highest_code_point", "\xF4\x8F\xBF\xBF", true},
                                         Utf8Case{"byte_order_mark", "\xEF\xBB\xBF", true},
                                         Utf8Case{"lowest_after_E0", "\xE0\xA0\x80", true},
                                         Utf8Case{"highest_before_surrogates", "\xED\x9F\xBF", true},
                                         Utf8Case{"lowest_four_byte", "\xF0\x90\x80\x80", true},
                                         Utf8Case{"lowest_after_F4", "\xF4\x80\x80\x80", true},
                                         Utf8Case{"lone_continuation", "\x80", false},
                                         Utf8Case{"run_of_continuations", "\x80\x80\x80\x80\x80\x80\x80\x80", false},
                                         Utf8Case{"latin1_e_acute", "caf\xE9", false},
                                         Utf8Case{"utf16_mark", "\xFF\xFE" "a", false},
                                         Utf8Case{"overlong_two_byte", "\xC0\x80", false},
                                         Utf8Case{"overlong_two_byte_C1", "\xC1\xBF", false},
                                         Utf8Case{"overlong_three_byte", "\xE0\x80\xAF", false},
                                         Utf8Case{"overlong_four_byte", "\xF0\x8F\xBF\xBF", false},
                                         Utf8Case{"surrogate", "\xED\xA0\x80", false},
                                         Utf8Case{"highest_surrogate", "\xED\xBF\xBF", false},
                                         Utf8Case{"highest_overlong_three_byte", "\xE0\x9F\xBF", false},
                                         Utf8Case{"highest_above_max", "\xF4\xBF\xBF\xBF", false},
                                         Utf8Case{"above_max", "\xF4\x90\x80\x80", false},
                                         Utf8Case{"lead_F5", "\xF5\x80\x80\x80", false},
                                         Utf8Case{"truncated_at_end", "\xE4\xB8", false},
                                         Utf8Case{"four_byte_truncated_at_end", "\xF0\x9F\x98", false},
                                         Utf8Case{"continuation_after_whole_character", "\xE4\xB8\x80\x80", false},
                                         Utf8Case{"lead_F8", "\xF8\x88\x80\x80\x80", false},
                                         Utf8Case{"two_leads_in_a_row", "\xE4\xE4\xB8\x80", false},
                                         Utf8Case{"ascii_in_place_of_continuation", "\xE4" "ab", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
