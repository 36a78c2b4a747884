// The item database as text: one entry per line, four fields joined by "|", every line ended
// by CR LF. Only the pair CR LF ends a line; a lone CR or LF is part of its field. Nothing is
// quoted, escaped or trimmed, so a field can hold neither "|" nor CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One entry of database.txt. All four fields are UTF-8 text and may be empty.
struct DatabaseEntry {
    std::string Name, Size, Description, Data;

    friend bool operator==(const DatabaseEntry&, const DatabaseEntry&) = default;
};

// Written when database.txt is missing, without a line end: the rune whose record is the
// stash format's worked example.
inline constexpr std::string_view kSeedDatabaseText = "伊斯|1X1|6号符文|1000A0000500F87CEF03";

// A file's whole content: its entries, and the non-empty lines that are not entries (not
// exactly three "|"), each in file order. Keeping those lines lets a save write them back.
struct DatabaseDocument {
    std::vector<DatabaseEntry> Entries;
    std::vector<std::string> SkippedLines;

    friend bool operator==(const DatabaseDocument&, const DatabaseDocument&) = default;
};

// Cuts text into lines at every CR LF (a text ending in CR LF gives an empty last line) and
// turns each line holding exactly three "|" into an entry. Other non-empty lines become
// SkippedLines; empty lines vanish.
DatabaseDocument ParseDatabaseDocument(std::string_view text);

// The entries of ParseDatabaseDocument(text); the other lines are dropped.
std::vector<DatabaseEntry> ParseDatabaseText(std::string_view text);

// Each entry as Name|Size|Description|Data followed by CR LF; no entries give the empty text.
// Fields are written unchanged: one holding "|" or CR LF will not read back as the same entry.
std::string FormatDatabaseText(std::span<const DatabaseEntry> entries);

// FormatDatabaseText(entries) followed by each skipped line and CR LF, so that parsing the
// result gives back both lists.
std::string FormatDatabaseDocument(std::span<const DatabaseEntry> entries, std::span<const std::string> skippedLines);

// A database file's text as it comes, a piece at a time: a leading byte-order mark skipped,
// the rest checked with IsValidUtf8 and cut with ParseDatabaseDocument, without the whole text
// ever held at once. Lines that run across pieces are put together first.
class DatabaseTextReader {
public:
    // About how long the whole text is, before the first piece: lets the entries be placed once.
    void ExpectSize(std::uint64_t size) { expectedSize_ = size; }
    // The next bytes of the text.
    void Add(std::string_view piece);
    // After the last piece: the document of the whole text, or nothing when it is not UTF-8.
    std::optional<DatabaseDocument> Finish();

private:
    // Whole lines, each ended by CR LF, or at the end the last line.
    void TakeLines(std::string_view lines);
    void ReserveForTheRest();

    DatabaseDocument document_;
    std::string pending_;  // what came after the last lines taken
    std::uint64_t expectedSize_ = 0;
    std::uint64_t taken_ = 0;  // the bytes of the lines taken
    bool started_ = false;
    bool utf8_ = true;
};

// True when text is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace core
