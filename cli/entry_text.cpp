/*
 * Appends one database entry to the caller's string, as a tab-separated line or as a JSON object
 * whose string values all go through AppendJsonString.
 */
#include "cli/entry_text.h"

#include "cli/json_text.h"

namespace cli {

void AppendEntryLine(std::string& out, const core::EntryView& entry) {
    for (const std::string_view field : {entry.Name, entry.Size, entry.Description}) {
        out += field;
        out += '\t';
    }
    out += entry.Data;
    out += '\n';
}

// Ends at the closing brace: a comma or newline between objects is the caller's to add.
void AppendJsonEntry(std::string& out, const core::EntryView& entry) {
    out += "{\"name\": ";
    AppendJsonString(out, entry.Name);
    out += ", \"size\": ";
    AppendJsonString(out, entry.Size);
    out += ", \"description\": ";
    AppendJsonString(out, entry.Description);
    out += ", \"data\": ";
    AppendJsonString(out, entry.Data);
    out += '}';
}

}  // namespace cli
