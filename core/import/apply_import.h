// Importing copies of a record into the stash file on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/files/file_io.h"
#include "core/import/import_writer.h"

namespace core {

// The file was written when Refusal is None and Error is empty; otherwise it is untouched.
struct ApplyImportResult {
    ImportRefusal Refusal;
    files::FileError Error;
    bool ChangedOnDisk = false;  // the file no longer holds the bytes the import was to build on
    std::string Told{};          // UTF-8: what to tell instead of Error, when the writer knows more
    int NotPlaced = 0;           // copies asked for that found no free place (an import into free places only)
};

// Reads the stash file as it is now, builds the import with BuildImport and replaces the file
// atomically. A missing file is reported (Error.Kind NotFound) before the record text is
// looked at. A count of 0 changes nothing, so nothing is written.
ApplyImportResult ApplyImport(const std::filesystem::path& stashPath, std::string_view recordText, Footprint size,
                              int StartX, int StartY, int count);

// The same import built on shown, the bytes the user sees, and written only while the file still
// holds exactly those bytes: otherwise nothing is written and ChangedOnDisk says so. A missing
// file is reported first, as ApplyImport does.
ApplyImportResult ApplyImportOnto(const std::filesystem::path& stashPath, std::span<const std::uint8_t> shown,
                                  std::string_view recordText, Footprint size, int StartX, int StartY, int count);

}  // namespace core
