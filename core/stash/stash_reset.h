// Rewriting a stash file as the empty stash.
#pragma once

#include <filesystem>

#include "core/files/file_io.h"

namespace core {

// Replaces the whole file at path with the four bytes 4A 4D 00 00. The replacement is atomic:
// on any failure the old content stays as it was and the error says why.
files::FileError ResetStash(const std::filesystem::path& path);

}  // namespace core
