// Bringing another player's entries into this database and tidying it: which entries are the
// same item, what a merge adds and under which names, which entries repeat an earlier one, and
// the text another player's tool reads.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/entry_table.h"
#include "core/database/item_database.h"

namespace core {

// What identifies an item across collections: the template of its Data (hex decoded without
// regard to case, position neutralised, as TemplateIndex keys records) when Data is a record
// of seven bytes or more; otherwise the Data text itself, so that equal odd entries are equal.
// The two kinds of key never equal each other.
std::string EntryKey(std::string_view data);

struct MergePlan {
    std::vector<DatabaseEntry> Added;    // in the other file's order, renamed where needed
    std::vector<DatabaseEntry> Skipped;  // already present (by EntryKey), or repeated within theirs
};

// theirs merged into ours: each entry whose key is not in ours (nor added before it) is added;
// one whose name another item of ours or of the added already has is added as "名称 (2)",
// "名称 (3)", … (the first free number).
MergePlan PlanMerge(const EntryTable& ours, std::span<const DatabaseEntry> theirs);

// The entries whose key equals an earlier entry's, ascending: removing them keeps the earliest of each.
std::vector<std::size_t> DuplicateEntries(const EntryTable& entries);

// Entries as another player's tool reads them: UTF-8 byte-order mark, each line ended by CR LF.
std::string FormatSharedEntries(std::span<const DatabaseEntry> entries);

}  // namespace core
