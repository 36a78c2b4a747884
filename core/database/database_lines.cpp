#include "core/database/database_lines.h"

#include <algorithm>
#include <functional>

#include "core/database/byte_scan.h"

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
    // No line holds a CR LF, so ParseDatabaseText would find one entry exactly when it holds three "|".
    if (std::ranges::count(Bytes, '|') != 3) return {};
    return CutEntry(Bytes).ToEntry();
}

std::vector<DatabaseEntry> DatabaseLines::Entries() const {
    std::vector<DatabaseEntry> entries;
    entries.reserve(Lines.size());
    for (const DatabaseLine& line : Lines) {
        if (line.LineKind == DatabaseLine::Kind::Entry) entries.push_back(line.Entry());
    }
    return entries;
}

EntryTable DatabaseLines::Table() const {
    std::vector<std::string_view> entries;
    entries.reserve(Lines.size());
    for (const DatabaseLine& line : Lines) {
        if (line.LineKind == DatabaseLine::Kind::Entry) entries.push_back(line.Bytes);
    }
    return EntryTable(Texts, std::move(entries));
}

void DatabaseLines::Append(DatabaseLine::Kind kind, std::string_view bytes) {
    Texts.emplace_back(bytes);
    Lines.push_back({kind, Texts.back().View()});
}

void DatabaseLines::DropUnusedTexts() {
    // A few texts, or texts not much larger than the lines (the text last read and the one
    // before it, after a merge): nothing worth the copy.
    constexpr std::size_t kFewTexts = 256;
    std::size_t held = 0;
    for (const SharedText& text : Texts) held += text.size();
    std::size_t used = 0;
    for (const DatabaseLine& line : Lines) used += line.Bytes.size();
    if (Texts.size() <= kFewTexts && held <= 3 * used + 64 * 1024) return;

    std::string joined;
    joined.reserve(used);
    for (const DatabaseLine& line : Lines) joined += line.Bytes;
    Texts.assign(1, SharedText::Adopt(std::move(joined)));
    std::string_view rest = Texts.front().View();
    for (DatabaseLine& line : Lines) {
        line.Bytes = rest.substr(0, line.Bytes.size());
        rest.remove_prefix(line.Bytes.size());
    }
}

void DatabaseLines::PointInto(SharedText written) {
    std::string_view rest = written.View();
    for (DatabaseLine& line : Lines) {
        line.Bytes = rest.substr(0, line.Bytes.size());
        rest.remove_prefix(std::min(rest.size(), line.Bytes.size() + kCrLf.size()));
    }
    Texts.assign(1, std::move(written));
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

namespace {

// AppendDatabaseLine, told whether bytes are known to be UTF-8.
void AppendLine(std::string_view bytes, bool knownUtf8, const Gb18030Decoder& decodeGb18030, DatabaseLines& lines) {
    using Kind = DatabaseLine::Kind;
    // No line holds a line end, so it is an entry exactly when it holds three "|".
    const auto kindOf = [](std::string_view text) { return byte_scan::CountByte(text, '|') == 3 ? Kind::Entry : Kind::Other; };
    if (knownUtf8 || IsValidUtf8(bytes)) {
        lines.Lines.push_back({kindOf(bytes), bytes});
    } else if (std::optional<std::string> decoded = decodeGb18030 ? decodeGb18030(bytes) : std::nullopt) {
        lines.Append(kindOf(*decoded), *decoded);
        ++lines.Gb18030Lines;
    } else {
        lines.Lines.push_back({Kind::Undecodable, bytes});
        ++lines.UndecodableLines;
    }
}

}  // namespace

void AppendDatabaseLine(std::string_view bytes, const Gb18030Decoder& decodeGb18030, DatabaseLines& lines) {
    AppendLine(bytes, false, decodeGb18030, lines);
}

DatabaseLines ParseDatabaseLines(SharedText text, LineEnds ends, const Gb18030Decoder& decodeGb18030) {
    DatabaseLines result;
    const std::vector<std::string_view> pieces = SplitDatabaseLines(text.View(), ends);
    // Lines are cut at CR and LF, which never stand inside a character: in a text of UTF-8
    // every line is UTF-8, and one pass over the whole text tells it.
    const bool allUtf8 = IsValidUtf8(text.View());
    result.Texts.push_back(std::move(text));
    result.Lines.reserve(pieces.size());
    for (const std::string_view piece : pieces) AppendLine(piece, allUtf8, decodeGb18030, result);
    return result;
}

DatabaseLines ParseDatabaseLines(std::string_view text, LineEnds ends, const Gb18030Decoder& decodeGb18030) {
    return ParseDatabaseLines(SharedText(text), ends, decodeGb18030);
}

void AppendEntryLine(const DatabaseEntry& entry, DatabaseLines& lines) {
    const std::string text = FormatDatabaseText(std::span(&entry, 1));
    lines.Append(DatabaseLine::Kind::Entry, std::string_view(text).substr(0, text.size() - kCrLf.size()));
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

std::string FormatDatabaseLines(const DatabaseLines& lines) {
    std::size_t size = 0;
    for (const DatabaseLine& line : lines.Lines) size += line.Bytes.size() + kCrLf.size();
    std::string text;
    text.reserve(size);
    // Where a line stands in one of the texts followed there by CR LF, it is copied together with
    // the lines that follow it there: one copy a run of unchanged lines, not two a line.
    const auto endedInItsText = [&](std::string_view line) {
        const std::less_equal<const char*> notAfter;
        for (const SharedText& held : lines.Texts) {
            const std::string_view all = held.View();
            if (notAfter(all.data(), line.data()) && notAfter(line.data() + line.size() + kCrLf.size(), all.data() + all.size())) {
                return all.substr(static_cast<std::size_t>(line.data() - all.data()) + line.size(), kCrLf.size()) == kCrLf;
            }
        }
        return false;
    };
    const char* runStart = nullptr;
    std::size_t runSize = 0;
    for (const DatabaseLine& line : lines.Lines) {
        if (runStart && line.Bytes.data() == runStart + runSize && endedInItsText(line.Bytes)) {
            runSize += line.Bytes.size() + kCrLf.size();
            continue;
        }
        if (runStart) text.append(runStart, runSize);
        runStart = nullptr;
        if (endedInItsText(line.Bytes)) {
            runStart = line.Bytes.data();
            runSize = line.Bytes.size() + kCrLf.size();
        } else {
            text += line.Bytes;
            text += kCrLf;
        }
    }
    if (runStart) text.append(runStart, runSize);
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
    // Most files have no LF outside a CR LF: one pass tells them without cutting any line.
    bool loneLf = false;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos && !loneLf; at = text.find('\n', at + 1)) {
        loneLf = at == 0 || text[at - 1] != '\r';
    }
    return loneLf && SplitDatabaseLines(text, LineEnds::AsWritten) != SplitDatabaseLines(text, LineEnds::CrLf);
}

bool ReadsAsLines(std::string_view text) {
    using namespace std::string_view_literals;
    const bool utf16or32 = text.starts_with("\xFF\xFE"sv) || text.starts_with("\xFE\xFF"sv) ||
                           text.starts_with("\0\0\xFE\xFF"sv);
    return !utf16or32 && text.find('\0') == std::string_view::npos;
}

}  // namespace core
