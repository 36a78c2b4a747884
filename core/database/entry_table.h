// The item database's entries as the tool keeps them: each entry a view of its line in a text
// held once (the file's bytes as read), its fields cut from the line when asked for. A list
// of 32,766 entries costs its text and sixteen bytes an entry.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/item_database.h"
#include "core/database/shared_text.h"

namespace core {

// An entry's four fields, as views into the text they were cut from.
struct EntryView {
    std::string_view Name, Size, Description, Data;

    DatabaseEntry ToEntry() const;
    friend bool operator==(const EntryView&, const EntryView&) = default;
};

// The fields of a line holding exactly three "|" (no line end), cut as ParseDatabaseText cuts them.
EntryView CutEntry(std::string_view line);

class EntryTable {
public:
    EntryTable() = default;
    // Copies of entries, in one text. Their fields hold no "|": the details window refuses it.
    explicit EntryTable(std::span<const DatabaseEntry> entries);
    // Entry lines (each holding exactly three "|") that point into texts.
    EntryTable(std::vector<SharedText> texts, std::vector<std::string_view> lines);

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    EntryView operator[](std::size_t index) const { return CutEntry(lines_[index]); }

    // A copy of entry as the last one.
    void Append(const DatabaseEntry& entry);
    void Erase(std::size_t index);

    std::vector<DatabaseEntry> ToEntries() const;

private:
    std::vector<SharedText> texts_;  // what the lines point into
    std::vector<std::string_view> lines_;
};

}  // namespace core
