// Another player's item database, read as the tool reads its own file, and entries written
// out for another player in the form their tool reads.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "core/database/item_database.h"
#include "core/files/file_io.h"

namespace document {

struct OtherDatabase {
    core::files::FileError Error;              // could not be read
    bool NotText = false;                      // UTF-16/32 or NUL bytes: not lines of text
    std::vector<core::DatabaseEntry> Entries;  // read as the tool reads its own file: BOM,
                                               // GB18030 lines, CR LF or LF (LineEnds::AsWritten), other lines skipped
};

OtherDatabase ReadOtherDatabase(const std::filesystem::path& file);

// Writes entries as core::FormatSharedEntries to a new file, through a temporary file and a
// rename, so that a failure leaves nothing behind. Anything standing at file (a file, a folder,
// a link), even one made there a moment before the rename, is never written over (the rename
// never replaces, see files::WriteNewFile): the error then is ExportTargetExists.
core::files::FileError ExportEntries(const std::filesystem::path& file, std::span<const core::DatabaseEntry> entries);

// True for ExportEntries' refusal of a path where something already stands.
bool ExportTargetExists(const core::files::FileError& error);

}  // namespace document
