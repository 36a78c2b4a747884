// Database text to entries and back.
#include "core/database/item_database.h"

#include <algorithm>
#include <array>
#include <optional>

namespace core {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kSeparator = '|';

// Calls onLine with each piece of text between CR LF pairs, left to right; k pairs give
// k + 1 pieces.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kLineEnd, start);
        if (end == std::string_view::npos) {
            onLine(text.substr(start));
            return;
        }
        onLine(text.substr(start, end - start));
        start = end + kLineEnd.size();
    }
}

// At least the number of lines: one more than the LFs, each CR LF holding one. Counted first
// so that the entries are placed once, not moved as their list grows.
std::size_t LineCountBound(std::string_view text) { return static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1; }

using SeparatorPositions = std::array<std::size_t, 3>;

// Where the three "|" of an entry line stand, or nothing when the line holds another number.
std::optional<SeparatorPositions> FindSeparators(std::string_view line) {
    SeparatorPositions at{};
    std::size_t from = 0;
    for (std::size_t& position : at) {
        position = line.find(kSeparator, from);
        if (position == std::string_view::npos) return std::nullopt;
        from = position + 1;
    }
    if (line.find(kSeparator, from) != std::string_view::npos) return std::nullopt;
    return at;
}

// Builds the entry in its place at the end of entries, each field copied straight from the line.
void AddEntry(std::string_view line, const SeparatorPositions& at, std::vector<DatabaseEntry>& entries) {
    DatabaseEntry& entry = entries.emplace_back();
    entry.Name.assign(line.substr(0, at[0]));
    entry.Size.assign(line.substr(at[0] + 1, at[1] - at[0] - 1));
    entry.Description.assign(line.substr(at[1] + 1, at[2] - at[1] - 1));
    entry.Data.assign(line.substr(at[2] + 1));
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
    ForEachLine(text, [&document](std::string_view line) {
        if (const auto separators = FindSeparators(line)) {
            AddEntry(line, *separators, document.Entries);
        } else if (!line.empty()) {
            document.SkippedLines.emplace_back(line);
        }
    });
    return document;
}

std::vector<DatabaseEntry> ParseDatabaseText(std::string_view text) {
    std::vector<DatabaseEntry> entries;
    entries.reserve(LineCountBound(text));
    ForEachLine(text, [&entries](std::string_view line) {
        if (const auto separators = FindSeparators(line)) AddEntry(line, *separators, entries);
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
