// What changed between two texts, found by their common start and end: a save writes a line or
// two of a large database, and another program mostly appends or edits a line. The merge and
// the history use it to handle only the part that differs.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "core/database/database_lines.h"

namespace core {

// to is from with From.substr(Start, Removed) replaced by To.substr(Start, Inserted); what
// stands before Start and after the replaced bytes is the longest common start and end.
struct TextChange {
    std::size_t Start = 0;
    std::size_t Removed = 0;
    std::size_t Inserted = 0;
};

TextChange ChangeBetween(std::string_view from, std::string_view to);

// SplitDatabaseLines(to, ends), given the lines of from (SplitDatabaseLines(from, ends), views
// into from) and the change between them: the lines that stand wholly in the common start and
// end are moved over into to, and only the part between them is cut anew.
std::vector<std::string_view> SplitChangedText(std::string_view from, std::span<const std::string_view> fromLines,
                                               std::string_view to, const TextChange& change, LineEnds ends);

}  // namespace core
