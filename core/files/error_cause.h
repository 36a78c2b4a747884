// The cause of the last failed system call, for the file module's own sources.
#pragma once

#include <filesystem>

#include "core/files/file_io.h"

namespace core::files {

// Forgets the last system error, so that a cause found afterwards belongs to the next call.
void ClearSystemError();

// The cause of the last failed system call (errno; GetLastError on Windows).
FileErrorCause LastSystemCause();

// LastSystemCause for a failed write into folder; when the system's code says nothing, whether
// the folder's volume is read-only or full.
FileErrorCause WriteCause(const std::filesystem::path& folder);

}  // namespace core::files
