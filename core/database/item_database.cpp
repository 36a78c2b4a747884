// Database text to entries and back.
#include "core/database/item_database.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "core/database/byte_scan.h"

namespace core {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kSeparator = '|';

using SeparatorPositions = std::array<std::size_t, 3>;

// A piece of text between CR LF pairs, with the "|" it holds: where the first three stand
// (from the line's start) and how many there are, counted up to four.
struct Line {
    std::string_view Text;
    SeparatorPositions At{};
    int Separators = 0;

    bool IsEntry() const { return Separators == 3; }
};

// Cuts text into lines as the bytes that matter come by: each "|" and each CR, left to right.
class LineCutter {
public:
    explicit LineCutter(std::string_view text) : text_(text) {}

    // The "|" or CR at offset at; a CR followed by LF ends the line.
    template <typename OnLine>
    void Take(std::size_t at, OnLine& onLine) {
        if (text_[at] == kSeparator) {
            if (line_.Separators < 3) line_.At[static_cast<std::size_t>(line_.Separators)] = at - start_;
            if (line_.Separators < 4) ++line_.Separators;
        } else if (at + 1 < text_.size() && text_[at + 1] == '\n') {
            line_.Text = text_.substr(start_, at - start_);
            onLine(line_);
            line_ = {};
            start_ = at + kLineEnd.size();
        }
    }

    // The text after the last CR LF, the whole text when it holds none.
    template <typename OnLine>
    void Finish(OnLine& onLine) {
        line_.Text = text_.substr(start_);
        onLine(line_);
    }

private:
    std::string_view text_;
    std::size_t start_ = 0;
    Line line_;
};

// Calls onLine with each piece of text between CR LF pairs, left to right; k pairs give
// k + 1 pieces. One pass over the text, a block of bytes at a time.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    LineCutter cutter(text);
    byte_scan::ForEachBlock(text, kSeparator, '\r', [&](std::size_t offset, std::uint64_t marks) {
        for (; marks != 0; marks &= marks - 1) cutter.Take(offset + static_cast<std::size_t>(std::countr_zero(marks)), onLine);
    });
    cutter.Finish(onLine);
}

// At least the number of lines: one more than the LFs, each CR LF holding one. Counted first
// so that the entries are placed once, not moved as their list grows.
std::size_t LineCountBound(std::string_view text) { return byte_scan::CountByte(text, '\n') + 1; }

// Appends the entry of the line, each field made once at its size straight from the line's
// bytes and moved into place (assigning to empty strings took longer).
void AddEntry(const Line& line, std::vector<DatabaseEntry>& entries) {
    const char* text = line.Text.data();
    const SeparatorPositions& at = line.At;
    entries.push_back({std::string(text, at[0]), std::string(text + at[0] + 1, at[1] - at[0] - 1),
                       std::string(text + at[1] + 1, at[2] - at[1] - 1),
                       std::string(text + at[2] + 1, line.Text.size() - at[2] - 1)});
}

// A line of a document: an entry, a line to keep, or an empty line, which vanishes.
void AddLine(const Line& line, DatabaseDocument& document) {
    if (line.IsEntry()) {
        AddEntry(line, document.Entries);
    } else if (!line.Text.empty()) {
        document.SkippedLines.emplace_back(line.Text);
    }
}

std::size_t FormattedSize(const DatabaseEntry& entry) {
    return entry.Name.size() + entry.Size.size() + entry.Description.size() + entry.Data.size() + 3 +
           kLineEnd.size();
}

void AppendEntry(const DatabaseEntry& entry, std::string& out) {
    out += entry.Name;
    out += kSeparator;
    out += entry.Size;
    out += kSeparator;
    out += entry.Description;
    out += kSeparator;
    out += entry.Data;
    out += kLineEnd;
}

}  // namespace

DatabaseDocument ParseDatabaseDocument(std::string_view text) {
    DatabaseDocument document;
    document.Entries.reserve(LineCountBound(text));
    ForEachLine(text, [&document](const Line& line) { AddLine(line, document); });
    return document;
}

void DatabaseTextReader::Add(std::string_view piece) {
    if (!pending_.empty()) {
        // The line begun in an earlier piece, up to this piece's first CR LF; a CR LF split
        // between the two pieces stands inside and is cut there all the same.
        const std::size_t found = piece.find(kLineEnd);
        if (found == std::string_view::npos) {
            pending_ += piece;
            return;
        }
        const std::size_t end = found + kLineEnd.size();
        pending_ += piece.substr(0, end);
        TakeLines(pending_);
        piece.remove_prefix(end);
    }
    const std::size_t last = piece.rfind(kLineEnd);
    const std::size_t end = last == std::string_view::npos ? 0 : last + kLineEnd.size();
    if (end > 0) TakeLines(piece.substr(0, end));
    pending_.assign(piece.substr(end));
}

std::optional<DatabaseDocument> DatabaseTextReader::Finish() {
    TakeLines(pending_);
    pending_.clear();
    if (!utf8_) return std::nullopt;
    return std::move(document_);
}

void DatabaseTextReader::TakeLines(std::string_view lines) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool first = !started_;
    started_ = true;
    if (first && lines.starts_with(kByteOrderMark)) lines.remove_prefix(kByteOrderMark.size());
    // Each piece of lines ends in an LF, so the text is UTF-8 exactly when every piece is.
    utf8_ = utf8_ && IsValidUtf8(lines);
    if (!utf8_) return;  // no document comes of it: nothing more to build
    ForEachLine(lines, [this](const Line& line) { AddLine(line, document_); });
    taken_ += lines.size();
    if (first) ReserveForTheRest();
}

// Room for as many entries in the rest of the text as the first lines hold for their bytes, a
// sixteenth more for lines of other lengths; never more than twice the text's bytes, which
// even a text of short lines does not fill much past. Past it the list grows as usual.
void DatabaseTextReader::ReserveForTheRest() {
    if (taken_ == 0 || expectedSize_ <= taken_) return;
    const double perByte = static_cast<double>(document_.Entries.size()) / static_cast<double>(taken_);
    const double expected = perByte * static_cast<double>(expectedSize_) * (17.0 / 16.0);
    const double most = 2.0 * static_cast<double>(expectedSize_) / sizeof(DatabaseEntry);
    document_.Entries.reserve(static_cast<std::size_t>(std::min(expected, most)));
}

std::vector<DatabaseEntry> ParseDatabaseText(std::string_view text) {
    std::vector<DatabaseEntry> entries;
    entries.reserve(LineCountBound(text));
    ForEachLine(text, [&entries](const Line& line) {
        if (line.IsEntry()) AddEntry(line, entries);
    });
    return entries;
}

std::string FormatDatabaseText(std::span<const DatabaseEntry> entries) {
    return FormatDatabaseDocument(entries, {});
}

std::string FormatDatabaseDocument(std::span<const DatabaseEntry> entries, std::span<const std::string> skippedLines) {
    std::size_t size = 0;
    for (const DatabaseEntry& entry : entries) size += FormattedSize(entry);
    for (const std::string& line : skippedLines) size += line.size() + kLineEnd.size();

    std::string text;
    text.reserve(size);
    for (const DatabaseEntry& entry : entries) AppendEntry(entry, text);
    for (const std::string& line : skippedLines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

}  // namespace core
