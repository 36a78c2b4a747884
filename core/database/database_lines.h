// database.txt held as its lines, each where it stands: entries, lines that are no entry
// (comments, blank lines, lines with another number of fields) and lines whose bytes are
// neither UTF-8 nor GB18030, which are kept byte for byte and never shown.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/entry_table.h"
#include "core/database/item_database.h"
#include "core/database/shared_text.h"

namespace core {

// How a file's text is cut into lines. CrLf: only the pair CR LF ends a line, as the tool
// writes them. Lf: every LF ends a line, and a CR just before it goes with it. AsWritten: the
// line ends each part of the file was written with, told apart line by line: CR LF ends a
// line, and so does a lone LF (a line added with echo, a file saved by an editor with LF line
// ends), except inside a line that ends in CR LF and reads as one entry, which is how the
// details window writes a description of several lines.
enum class LineEnds { CrLf, Lf, AsWritten };

// The UTF-8 text of bytes in the GB18030 code page, or nothing when they are not valid there.
using Gb18030Decoder = std::function<std::optional<std::string>(std::string_view bytes)>;

// A line is a view of its bytes in one of the texts its list holds (the file's bytes as read,
// mostly), so that a list of 32,766 lines costs little more than the file; an entry's fields
// are cut from them when asked for.
struct DatabaseLine {
    enum class Kind { Entry, Other, Undecodable };
    Kind LineKind = Kind::Other;
    std::string_view Bytes;  // what a save writes before the CR LF: UTF-8, except for Undecodable

    // The four fields of an Entry line, as ParseDatabaseText cuts them.
    DatabaseEntry Entry() const;

    friend bool operator==(const DatabaseLine& a, const DatabaseLine& b) {
        return a.LineKind == b.LineKind && a.Bytes == b.Bytes;
    }
};

struct DatabaseLines {
    std::vector<DatabaseLine> Lines;
    std::vector<SharedText> Texts;  // what the lines' Bytes point into
    int Gb18030Lines = 0;      // read as GB18030; their Bytes are already UTF-8
    int UndecodableLines = 0;  // kept as they were

    std::vector<DatabaseEntry> Entries() const;
    // The entries, sharing the texts.
    EntryTable Table() const;
    // A line with its own copy of bytes, at the end.
    void Append(DatabaseLine::Kind kind, std::string_view bytes);
    // Once the texts hold much more than the lines use (three times: texts left by merges that
    // no save followed), the lines move into one text of their own, so that the others are freed.
    void DropUnusedTexts();
    // Points the lines into written, which is FormatDatabaseLines(Lines) (as just saved), and
    // lets go of every other text.
    void PointInto(SharedText written);
};

// The text without a leading UTF-8 byte-order mark, cut into lines without their ends. A text
// that ends in a line end has no empty line after it; the empty text has no line.
std::vector<std::string_view> SplitDatabaseLines(std::string_view text, LineEnds ends);

// Every line of text, decoded as UTF-8 or else by decodeGb18030. A line whose text holds
// exactly three "|" is an entry, fields as ParseDatabaseText cuts them. The lines point into
// text, which the result keeps.
DatabaseLines ParseDatabaseLines(SharedText text, LineEnds ends, const Gb18030Decoder& decodeGb18030);
// The same over a copy of text.
DatabaseLines ParseDatabaseLines(std::string_view text, LineEnds ends, const Gb18030Decoder& decodeGb18030);

// One line, as ParseDatabaseLines reads each, appended to lines; bytes lie in one of lines'
// Texts. Counts it when it was read as GB18030 or could not be decoded.
void AppendDatabaseLine(std::string_view bytes, const Gb18030Decoder& decodeGb18030, DatabaseLines& lines);

// Appends the line of an entry whose fields hold neither "|" nor CR LF (the details window
// refuses them).
void AppendEntryLine(const DatabaseEntry& entry, DatabaseLines& lines);

// Each line's Bytes followed by CR LF.
std::string FormatDatabaseLines(std::span<const DatabaseLine> lines);
// The same for lines that point into their Texts, copied a run of neighbouring lines at a time.
std::string FormatDatabaseLines(const DatabaseLines& lines);
std::string FormatDatabaseLines(std::span<const std::string_view> lines);

// True when AsWritten cuts text at a lone LF somewhere: a program that does not end lines as
// this tool does wrote some of its lines.
bool HasLfLineEnds(std::string_view text);

// False for a text that no line reader can take apart: UTF-16 or UTF-32, told by their
// byte-order marks or by a NUL byte, which no text of entries holds.
bool ReadsAsLines(std::string_view text);

}  // namespace core
