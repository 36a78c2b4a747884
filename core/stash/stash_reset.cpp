/*
 * Empties a stash down to its bare header.
 */
#include "core/stash/stash_reset.h"

#include "core/stash/stash_file.h"

namespace core {

files::FileError ResetStash(const std::filesystem::path& path) {
    // ScanStash reads these bytes as Loaded with zero records.
    return files::ReplaceFile(path, kEmptyStash);
}

}  // namespace core
