// Merge3 and the line model on any input. The input is three texts (base, ours, theirs) cut at
// NUL bytes, each cut into lines at LF. The merge must keep every line that either side added
// and every line that neither side removed, take only lines of ours or theirs, and give back
// the other side whole when one side changed nothing. The line model of each text must keep
// every line, in place, and read its own output back unchanged.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/database_lines.h"
#include "core/database/merge3.h"

namespace {

using Lines = std::vector<std::string_view>;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::string_view> Cut(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(at, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::map<std::string_view, int> Counts(const Lines& lines) {
    std::map<std::string_view, int> counts;
    for (const std::string_view line : lines) ++counts[line];
    return counts;
}

int CountOf(const std::map<std::string_view, int>& counts, std::string_view line) {
    const auto found = counts.find(line);
    return found == counts.end() ? 0 : found->second;
}

void CheckMerge(const Lines& base, const Lines& ours, const Lines& theirs) {
    const Lines merged = core::Merge3(base, ours, theirs);
    const auto b = Counts(base), o = Counts(ours), t = Counts(theirs), m = Counts(merged);
    for (const auto& [line, count] : m) Check(CountOf(o, line) + CountOf(t, line) > 0);
    for (const auto& [line, count] : o) {
        Check(CountOf(m, line) >= count - CountOf(b, line));  // ours' additions stay
        // Theirs removed none of these lines: ours keeps all it has. Told by counts only for a
        // line that stands at most once on every side: of a repeated line, a side may remove one
        // copy and add another elsewhere, and counts cannot tell which copy went.
        const bool once = count == 1 && CountOf(t, line) <= 1 && CountOf(b, line) <= 1;
        if (once && CountOf(t, line) >= CountOf(b, line)) Check(CountOf(m, line) >= std::min(count, CountOf(t, line)));
    }
    for (const auto& [line, count] : t) Check(CountOf(m, line) >= count - CountOf(b, line));
    if (ours == base) Check(merged == theirs);
    if (theirs == base || ours == theirs) Check(merged == ours);
}

// Stands in for the platform's GB18030 decoder: a line of even length whose first byte is
// above 0x80 decodes, as Latin-1 pairs; everything else is refused.
std::optional<std::string> TestDecoder(std::string_view bytes) {
    if (bytes.empty() || bytes.size() % 2 != 0 || static_cast<unsigned char>(bytes[0]) <= 0x80) return std::nullopt;
    std::string text;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

void CheckLines(std::string_view text, core::LineEnds ends) {
    const core::DatabaseLines parsed = core::ParseDatabaseLines(text, ends, TestDecoder);
    const std::vector<std::string_view> pieces = core::SplitDatabaseLines(text, ends);
    Check(parsed.Lines.size() == pieces.size());
    int decoded = 0, undecodable = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const core::DatabaseLine& line = parsed.Lines[i];
        const bool utf8 = core::IsValidUtf8(pieces[i]);
        if (utf8 || line.LineKind == core::DatabaseLine::Kind::Undecodable) Check(line.Bytes == pieces[i]);
        if (!utf8) ++(line.LineKind == core::DatabaseLine::Kind::Undecodable ? undecodable : decoded);
        Check((line.LineKind == core::DatabaseLine::Kind::Entry) == (core::ParseDatabaseText(line.Bytes).size() == 1 &&
                                                                     line.LineKind != core::DatabaseLine::Kind::Undecodable));
    }
    Check(decoded == parsed.Gb18030Lines && undecodable == parsed.UndecodableLines);
    if (ends == core::LineEnds::CrLf && decoded == 0 && undecodable == 0 && !text.starts_with("\xEF\xBB\xBF")) {
        Check(parsed.Entries() == core::ParseDatabaseText(text));
    }
    const std::string saved = core::FormatDatabaseLines(parsed.Lines);
    Check(core::FormatDatabaseLines(parsed) == saved);
    if (!saved.starts_with("\xEF\xBB\xBF")) {
        const core::DatabaseLines again = core::ParseDatabaseLines(saved, ends, TestDecoder);
        Check(again.Lines == parsed.Lines);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> texts = Cut(input, '\0');
    texts.resize(3);
    std::vector<Lines> sides;
    for (const std::string_view text : texts) sides.push_back(text.empty() ? Lines{} : Cut(text, '\n'));
    CheckMerge(sides[0], sides[1], sides[2]);
    CheckMerge(sides[0], sides[2], sides[1]);

    CheckLines(input, core::LineEnds::CrLf);
    CheckLines(input, core::LineEnds::Lf);
    return 0;
}
