#include "core/database/database_lines.h"

#include <algorithm>

namespace core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";

// A line ended by CR LF that holds an LF and still reads as one entry: a field of several
// lines, as the details window writes it. Only UTF-8 is judged so: the tool writes nothing
// else, and a GB18030 trail byte can look like "|".
bool IsEntryWithLineBreaks(std::string_view line) {
    return std::ranges::count(line, '|') == 3 && IsValidUtf8(line);
}

// The lines of text, which holds no CR LF, cut at each LF. endedByCrLf: a CR LF follows text,
// so that what stands after its last LF is a line even when empty.
void AppendLfLines(std::string_view text, bool endedByCrLf, std::vector<std::string_view>& lines) {
    std::size_t start = 0;
    for (std::size_t stop; (stop = text.find('\n', start)) != std::string_view::npos; start = stop + 1) {
        lines.push_back(text.substr(start, stop - start));
    }
    if (start < text.size() || endedByCrLf) lines.push_back(text.substr(start));
}

}  // namespace

DatabaseEntry DatabaseLine::Entry() const {
    std::vector<DatabaseEntry> entries = ParseDatabaseText(Bytes);
    return entries.empty() ? DatabaseEntry{} : std::move(entries.front());
}

std::vector<DatabaseEntry> DatabaseLines::Entries() const {
    std::vector<DatabaseEntry> entries;
    entries.reserve(Lines.size());
    for (const DatabaseLine& line : Lines) {
        if (line.LineKind == DatabaseLine::Kind::Entry) entries.push_back(line.Entry());
    }
    return entries;
}

std::vector<std::string_view> SplitDatabaseLines(std::string_view text, LineEnds ends) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const std::string_view end = ends == LineEnds::Lf ? std::string_view("\n") : kCrLf;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(end, start);
        const bool ended = stop != std::string_view::npos;
        std::string_view line = text.substr(start, ended ? stop - start : std::string_view::npos);
        if (ends == LineEnds::AsWritten && line.find('\n') != std::string_view::npos &&
            !(ended && IsEntryWithLineBreaks(line))) {
            AppendLfLines(line, ended, lines);
        } else {
            if (ends == LineEnds::Lf && ended && line.ends_with('\r')) line.remove_suffix(1);
            lines.push_back(line);
        }
        if (!ended) break;  // the last line, without a line end
        start = stop + end.size();
    }
    return lines;
}

void AppendDatabaseLine(std::string_view bytes, const Gb18030Decoder& decodeGb18030, DatabaseLines& lines) {
    DatabaseLine& line = lines.Lines.emplace_back();
    if (IsValidUtf8(bytes)) {
        line.Bytes.assign(bytes);
    } else if (std::optional<std::string> decoded = decodeGb18030 ? decodeGb18030(bytes) : std::nullopt) {
        line.Bytes = std::move(*decoded);
        ++lines.Gb18030Lines;
    } else {
        line.Bytes.assign(bytes);
        line.LineKind = DatabaseLine::Kind::Undecodable;
        ++lines.UndecodableLines;
        return;
    }
    // No line holds a line end, so it is an entry exactly when it holds three "|".
    if (std::ranges::count(line.Bytes, '|') == 3) line.LineKind = DatabaseLine::Kind::Entry;
}

DatabaseLines ParseDatabaseLines(std::string_view text, LineEnds ends, const Gb18030Decoder& decodeGb18030) {
    DatabaseLines result;
    const std::vector<std::string_view> pieces = SplitDatabaseLines(text, ends);
    result.Lines.reserve(pieces.size());
    for (const std::string_view piece : pieces) AppendDatabaseLine(piece, decodeGb18030, result);
    return result;
}

DatabaseLine EntryLine(const DatabaseEntry& entry) {
    DatabaseLine line;
    line.LineKind = DatabaseLine::Kind::Entry;
    const std::string text = FormatDatabaseText(std::span(&entry, 1));
    line.Bytes = text.substr(0, text.size() - kCrLf.size());
    return line;
}

std::string FormatDatabaseLines(std::span<const DatabaseLine> lines) {
    std::size_t size = 0;
    for (const DatabaseLine& line : lines) size += line.Bytes.size() + kCrLf.size();
    std::string text;
    text.reserve(size);
    for (const DatabaseLine& line : lines) {
        text += line.Bytes;
        text += kCrLf;
    }
    return text;
}

std::string FormatDatabaseLines(std::span<const std::string_view> lines) {
    std::size_t size = 0;
    for (const std::string_view line : lines) size += line.size() + kCrLf.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view line : lines) {
        text += line;
        text += kCrLf;
    }
    return text;
}

bool HasLfLineEnds(std::string_view text) {
    return text.find('\n') != std::string_view::npos &&
           SplitDatabaseLines(text, LineEnds::AsWritten) != SplitDatabaseLines(text, LineEnds::CrLf);
}

bool ReadsAsLines(std::string_view text) {
    using namespace std::string_view_literals;
    const bool utf16or32 = text.starts_with("\xFF\xFE"sv) || text.starts_with("\xFE\xFF"sv) ||
                           text.starts_with("\0\0\xFE\xFF"sv);
    return !utf16or32 && text.find('\0') == std::string_view::npos;
}

}  // namespace core
