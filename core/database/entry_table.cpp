/*
 * Keeps entries as joined lines viewed inside held texts, and cuts a line into fields when it is
 * read. Building and appending both join the fields into a new text, then point lines into it.
 * Erasing drops the line but leaves its text held.
 */
#include "core/database/entry_table.h"

namespace core {

DatabaseEntry EntryView::ToEntry() const {
    return {std::string(Name), std::string(Size), std::string(Description), std::string(Data)};
}

EntryView CutEntry(std::string_view line) {
    // For "a|1X1||ff" the separators stand at 1, 5 and 6, so Description is empty and Data starts
    // at 7.
    const std::size_t first = line.find('|');
    const std::size_t second = line.find('|', first + 1);
    const std::size_t third = line.find('|', second + 1);
    return {line.substr(0, first), line.substr(first + 1, second - first - 1),
            line.substr(second + 1, third - second - 1), line.substr(third + 1)};
}

EntryTable::EntryTable(std::span<const DatabaseEntry> entries) {
    // Offsets, not views, since text may move as it grows; "a|b|c|d" twice gives 7 and 14.
    std::vector<std::size_t> ends;
    ends.reserve(entries.size());
    std::string text;
    for (const DatabaseEntry& entry : entries) {
        text.append(entry.Name).append(1, '|').append(entry.Size).append(1, '|');
        text.append(entry.Description).append(1, '|').append(entry.Data);
        ends.push_back(text.size());
    }
    texts_.emplace_back(text);
    // Views must point into the held text, as the local one ends with the constructor.
    const std::string_view all = texts_.back().View();
    lines_.reserve(entries.size());
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        lines_.push_back(all.substr(start, end - start));
        start = end;
    }
}

EntryTable::EntryTable(std::vector<SharedText> texts, std::vector<std::string_view> lines)
    : texts_(std::move(texts)), lines_(std::move(lines)) {}

void EntryTable::Append(const DatabaseEntry& entry) {
    EntryTable one(std::span(&entry, 1));
    texts_.push_back(std::move(one.texts_.front()));
    lines_.push_back(one.lines_.front());
}

void EntryTable::Erase(std::size_t index) {
    // An index past the end changes nothing.
    if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<DatabaseEntry> EntryTable::ToEntries() const {
    std::vector<DatabaseEntry> entries;
    entries.reserve(lines_.size());
    for (const std::string_view line : lines_) entries.push_back(CutEntry(line).ToEntry());
    return entries;
}

}  // namespace core
