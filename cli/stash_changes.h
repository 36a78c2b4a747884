// How the stash-changing commands report what the write path did.
#pragma once

#include <QString>
#include <filesystem>

#include "cli/run.h"
#include "core/backup/commit_stash.h"

namespace cli {

// Ok for a written change; otherwise the message on standard error and the exit code: nothing
// to undo or redo, or a file changed meanwhile, is a refusal; every other failure a file error.
ExitCode ReportCommit(Streams& streams, const QString& action, const std::filesystem::path& path,
                      const core::backup::CommitResult& result);

// The stash does not load: no command changes it.
ExitCode RefuseUnloadable(Streams& streams, const QString& action, const std::filesystem::path& path);

}  // namespace cli
