#include "core/database/database_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using core::DatabaseEntry;
using core::DatabaseLine;
using core::LineEnds;
using Kind = core::DatabaseLine::Kind;

// Stands in for the platform's GB18030 decoder: "\xB0\xA1" is 啊, and every other byte
// sequence that is not ASCII is refused.
std::optional<std::string> TinyGb18030(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed; without the cast 0xB0 would be negative there and pass as
        // ASCII.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            text += bytes[i];
        } else if (bytes.substr(i, 2) == "\xB0\xA1") {
            text += "啊";
            // Together with the loop's own step this skips both bytes of the pair. A lone B0 at
            // the end gives a one-byte substr, matches nothing and refuses the whole input.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

struct LinesCase {
    const char* name;
    std::string text;
    LineEnds ends;
    std::vector<std::pair<Kind, std::string>> lines;  // kind and bytes, in file order
    std::string saved;                                // FormatDatabaseLines of the result
    friend void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }
};

class Lines : public testing::TestWithParam<LinesCase> {};

TEST_P(Lines, KeepEveryLineInItsPlace) {
    const LinesCase& c = GetParam();
    const core::DatabaseLines parsed = core::ParseDatabaseLines(c.text, c.ends, TinyGb18030);
    std::vector<std::pair<Kind, std::string>> lines;
    for (const DatabaseLine& line : parsed.Lines) lines.emplace_back(line.LineKind, line.Bytes);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(core::FormatDatabaseLines(parsed.Lines), c.saved);
    EXPECT_EQ(core::FormatDatabaseLines(parsed), c.saved);  // copied in runs from the text read
    // ParseDatabaseText takes neither a line-end rule nor a decoder, so the two parsers are only
    // comparable for CR LF reading where no line needed decoding.
    if (c.ends == LineEnds::CrLf && parsed.Gb18030Lines == 0 && parsed.UndecodableLines == 0) {
        // The entries as the file defines them (the loader skips a byte-order mark first).
        std::string_view text = c.text;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        EXPECT_EQ(parsed.Entries(), core::ParseDatabaseText(text));
    }
}

// Field counts explain the LF cases. Read as CrLf, a|b|c|d, LF, e|f|g|h, LF is one line of seven
// fields, hence Other, and saving adds CR LF behind its last LF. AsWritten cuts such a part at its
// LFs, but leaves a|b|一, LF, 二, LF, |d whole, since that is already one entry of four fields with
// line breaks in its description. A lone CR ends no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    testing::Values(
        LinesCase{"empty", "", LineEnds::CrLf, {}, ""},
        LinesCase{"seed_gains_its_line_end", std::string(core::kSeedDatabaseText), LineEnds::CrLf,
                  {{Kind::Entry, std::string(core::kSeedDatabaseText)}}, std::string(core::kSeedDatabaseText) + "\r\n"},
        LinesCase{"comments_and_blank_lines_in_place", "# mine\r\na|b|c|d\r\n\r\nnot an entry\r\ne|f|g|h\r\n",
                  LineEnds::CrLf,
                  {{Kind::Other, "# mine"}, {Kind::Entry, "a|b|c|d"}, {Kind::Other, ""}, {Kind::Other, "not an entry"},
                   {Kind::Entry, "e|f|g|h"}},
                  "# mine\r\na|b|c|d\r\n\r\nnot an entry\r\ne|f|g|h\r\n"},
        LinesCase{"byte_order_mark_dropped", "\xEF\xBB\xBF" "a|b|c|d\r\n", LineEnds::CrLf, {{Kind::Entry, "a|b|c|d"}},
                  "a|b|c|d\r\n"},
        LinesCase{"lf_file_read_as_defined", "a|b|c|d\ne|f|g|h\n", LineEnds::CrLf,
                  {{Kind::Other, "a|b|c|d\ne|f|g|h\n"}}, "a|b|c|d\ne|f|g|h\n\r\n"},
        LinesCase{"lf_file_read_line_by_line", "a|b|c|d\ne|f|g|h\n", LineEnds::Lf,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Entry, "e|f|g|h"}}, "a|b|c|d\r\ne|f|g|h\r\n"},
        LinesCase{"lf_reading_takes_cr_lf_too", "a|b|c|d\r\nx\n", LineEnds::Lf,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Other, "x"}}, "a|b|c|d\r\nx\r\n"},
        // As written: each part of the file cut at the line ends it was written with.
        LinesCase{"as_written_cr_lf_file", "a|b|c|d\r\ne|f|g|h\r\n", LineEnds::AsWritten,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Entry, "e|f|g|h"}}, "a|b|c|d\r\ne|f|g|h\r\n"},
        LinesCase{"as_written_lines_appended_with_echo", "a|b|c|d\r\ne|f|g|h\nx\n", LineEnds::AsWritten,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Entry, "e|f|g|h"}, {Kind::Other, "x"}},
                  "a|b|c|d\r\ne|f|g|h\r\nx\r\n"},
        LinesCase{"as_written_one_line_appended_without_its_end", "a|b|c|d\r\ne|f|g|h\ni|j|k|l", LineEnds::AsWritten,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Entry, "e|f|g|h"}, {Kind::Entry, "i|j|k|l"}},
                  "a|b|c|d\r\ne|f|g|h\r\ni|j|k|l\r\n"},
        LinesCase{"as_written_lf_file", "a|b|c|d\ne|f|g|h\n", LineEnds::AsWritten,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Entry, "e|f|g|h"}}, "a|b|c|d\r\ne|f|g|h\r\n"},
        LinesCase{"as_written_keeps_a_description_of_several_lines", "a|b|一\n二\n|d\r\ne|f|g|h\r\n",
                  LineEnds::AsWritten, {{Kind::Entry, "a|b|一\n二\n|d"}, {Kind::Entry, "e|f|g|h"}},
                  "a|b|一\n二\n|d\r\ne|f|g|h\r\n"},
        // An LF file that was saved to with CR LF while read as one line.
        LinesCase{"as_written_lf_lines_before_cr_lf_lines", "a|b|c|d\ne|f|g|h\n\r\nn|1X1||AA\r\n", LineEnds::AsWritten,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Entry, "e|f|g|h"}, {Kind::Other, ""}, {Kind::Entry, "n|1X1||AA"}},
                  "a|b|c|d\r\ne|f|g|h\r\n\r\nn|1X1||AA\r\n"},
        LinesCase{"as_written_lone_cr_stays_in_its_line", "a\rb|c|d|e\r\n", LineEnds::AsWritten,
                  {{Kind::Entry, "a\rb|c|d|e"}}, "a\rb|c|d|e\r\n"},
        LinesCase{"gb18030_line_turns_utf8", "\xB0\xA1|1X1||AA\r\nb|1X1||BB\r\n", LineEnds::CrLf,
                  {{Kind::Entry, "啊|1X1||AA"}, {Kind::Entry, "b|1X1||BB"}}, "啊|1X1||AA\r\nb|1X1||BB\r\n"},
        LinesCase{"undecodable_line_kept_byte_for_byte", "a|b|c|d\r\n\xFF\xFE|x|y|z\r\ne|f|g|h", LineEnds::CrLf,
                  {{Kind::Entry, "a|b|c|d"}, {Kind::Undecodable, "\xFF\xFE|x|y|z"}, {Kind::Entry, "e|f|g|h"}},
                  "a|b|c|d\r\n\xFF\xFE|x|y|z\r\ne|f|g|h\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counters cover lines, not entries: both B0 A1 lines count as GB18030, though only the one
// with three bars has four fields and becomes an entry. FF and FE are undecodable, and the ASCII
// line counts in neither.
TEST(Lines, CountTheLinesReadAsGb18030AndTheUndecodableOnes) {
    const core::DatabaseLines parsed =
        core::ParseDatabaseLines("\xB0\xA1\r\n\xB0\xA1|||\r\n\xFF\r\n\xFE\r\nok\r\n", LineEnds::CrLf, TinyGb18030);
    EXPECT_EQ(parsed.Gb18030Lines, 2);
    EXPECT_EQ(parsed.UndecodableLines, 2);
    EXPECT_EQ(parsed.Entries(), (std::vector<DatabaseEntry>{{"啊", "", "", ""}}));
}

TEST(Lines, AnEntryLineWritesAsTheFormatDoes) {
    const DatabaseEntry entry{"名", "1X2", "说明", "AA"};
    core::DatabaseLines lines;
    core::AppendEntryLine(entry, lines);
    const DatabaseLine& line = lines.Lines.at(0);
    EXPECT_EQ(line.LineKind, Kind::Entry);
    EXPECT_EQ(line.Entry(), entry);
    // Bytes holds the line without its end, so CR LF is added before comparing with the
    // formatter's output.
    EXPECT_EQ(std::string(line.Bytes) + "\r\n", core::FormatDatabaseText(std::vector<DatabaseEntry>{entry}));
}

TEST(Lines, LfLineEndsAreToldWhereALoneLfEndsALine) {
    struct Case {
        const char* text;
        bool lf;
    };
    // The LF in a|b|一, LF, 二|d belongs to a description, as the text up to CR LF is one entry of
    // four fields, so it does not count. In the second case a single LF behind the last line is
    // enough, although the line before it ends in CR LF.
    for (const Case& c : {Case{"a\nb", true}, Case{"a|b|c|d\r\ne|f|g|h\n", true}, Case{"x\n\r\na|b|c|d\r\n", true},
                          Case{"a|b|一\n二|d\r\n", false}, Case{"a|b|c|d\r\n", false}, Case{"a|b|c|d", false},
                          Case{"", false}}) {
        EXPECT_EQ(core::HasLfLineEnds(c.text), c.lf) << testing::PrintToString(std::string(c.text));
    }
}

TEST(Lines, TextsInUtf16OrUtf32DoNotReadAsLines) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded null bytes, which a plain C string would be cut at. The
    // third text has no byte-order mark, so its null bytes alone must give it away.
    for (const std::string_view text : {"\xFF\xFE" "a\0|\0"sv, "\xFE\xFF" "\0a\0|"sv, "a\0|\0b\0|\0"sv,
                                        "\xFF\xFE\0\0" "a\0\0\0"sv, "\0\0\xFE\xFF"sv}) {
        EXPECT_FALSE(core::ReadsAsLines(text)) << testing::PrintToString(std::string(text));
    }
    // Reading as lines does not require UTF-8: the GB18030 bytes pass here and are left to the
    // decoder. Empty text passes too.
    for (const std::string_view text : {""sv, "\xEF\xBB\xBF" "a|b|c|d\r\n"sv, "\xB0\xA1|1X1||AA\r\n"sv, "a\nb"sv}) {
        EXPECT_TRUE(core::ReadsAsLines(text)) << testing::PrintToString(std::string(text));
    }
}

}  // namespace
