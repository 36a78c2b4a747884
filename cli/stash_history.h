// The backups of a stash named on the command line (restore, diff --backup).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/run.h"

namespace cli {

// The backup of the stash at path named name, when it is one of that stash's backups;
// otherwise nothing, after the refusal (exit code 4) on standard error.
std::optional<std::filesystem::path> BackupOfStash(const std::filesystem::path& stash, const std::string& name,
                                                   const Context& context, Streams& streams);

}  // namespace cli
