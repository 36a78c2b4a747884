// A writer that never stops, for the crash loop test to kill at random moments:
//   crash_loop_writer stash <file>       imports one copy into the stash file, again and again,
//                                        and empties it with ResetStash after every cycle;
//   crash_loop_writer database <folder>  saves database.txt with one more entry, again and again,
//                                        keeping the bytes it read as database.txt.bak first, as
//                                        the tool's first save of a run does. With a second hard
//                                        link to the file (mode database_linked) the writes go in place.
//   crash_loop_writer commit <file>      changes the stash file as "stash" does, through the one
//                                        write path, with backups and history in <folder>/data.
// Each write reads the state on disk and writes the next one (crash_loop_states.h). Prints
// "writing" once the first write is done; exits with 2 when the state on disk is unexpected
// and with 3 when a write fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/backup/commit_stash.h"
#include "core/database/database_file.h"
#include "core/import/apply_import.h"
#include "core/stash/stash_file.h"
#include "core/stash/stash_reset.h"
#include "crash_loop_states.h"

namespace {

namespace fs = std::filesystem;

// The number of copies now in the stash file; -1 when it does not read as a complete state.
int CopiesInStash(const fs::path& file) {
    const core::files::ReadResult read = core::files::ReadWholeFile(file);
    if (read.Error) return -1;
    const core::ScanResult scan = core::ScanStash(read.Bytes);
    return scan.Outcome == core::ScanOutcome::Loaded ? scan.HeaderCount : -1;
}

bool WriteNextStash(const fs::path& file) {
    const int k = CopiesInStash(file);
    if (k < 0) std::exit(2);
    if (k >= crash_loop::kStashCycle) return !core::ResetStash(file);
    const core::ApplyImportResult result = core::ApplyImport(file, crash_loop::kRecordText, crash_loop::kRecordSize,
                                                             crash_loop::CopyX(k), crash_loop::CopyY(k), 1);
    return result.Refusal == core::ImportRefusal::None && !result.Error;
}

bool CommitNextStash(const fs::path& file) {
    const core::files::ReadResult read = core::files::ReadWholeFile(file);
    const int k = CopiesInStash(file);
    if (read.Error || k < 0) std::exit(2);
    const int next = k >= crash_loop::kStashCycle ? 0 : k + 1;
    const core::backup::StashPaths paths = core::backup::PathsFor(file, file.parent_path() / "data");
    return core::backup::CommitStash(paths, read.Bytes, crash_loop::StashWithCopies(next), "step").Ok();
}

bool WriteNextDatabase(const fs::path& folder) {
    const core::DatabaseLoad load = core::LoadDatabase(core::DatabasePath(folder));
    if (load.Problem != core::DatabaseLoadProblem::None) std::exit(2);
    const int k = static_cast<int>(load.Document.Entries.size());
    const int next = k >= crash_loop::kDatabaseCycle ? 0 : k + 1;
    const std::string old = core::FormatDatabaseText(load.Document.Entries);
    core::DatabaseWriteOptions options;
    options.BackupFirst = old;
    options.OldBytes = old;
    return !core::WriteDatabaseFile(core::DatabasePath(folder), core::FormatDatabaseText(crash_loop::EntriesUpTo(next)), options).Error;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) return 1;
    const std::string mode = argv[1];
    const fs::path target = argv[2];
    const auto writeNext = mode == "stash" ? WriteNextStash : mode == "commit" ? CommitNextStash : WriteNextDatabase;
    for (bool first = true;; first = false) {
        if (!writeNext(target)) return 3;
        if (first) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
