// A database entry as qx7-stash writes it, for db list and find alike: a line of its four
// fields separated by tabs, or a JSON object.
#pragma once

#include <string>

#include "core/database/entry_table.h"

namespace cli {

void AppendEntryLine(std::string& out, const core::EntryView& entry);
void AppendJsonEntry(std::string& out, const core::EntryView& entry);

// A view of an entry's fields.
inline core::EntryView ViewOf(const core::DatabaseEntry& entry) {
    return core::EntryView{entry.Name, entry.Size, entry.Description, entry.Data};
}

}  // namespace cli
