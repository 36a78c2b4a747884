#include "core/backup/history_repair.h"

#include <optional>

#include "core/backup/commit_stash.h"
#include "core/backup/folder_lock.h"
#include "core/backup/history.h"

namespace core::backup {

namespace {

std::optional<ParsedHistory> ReadParsed(const StashPaths& paths) {
    const files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / kHistoryFileName);
    if (read.Error) return std::nullopt;
    return ReadHistoryText({reinterpret_cast<const char*>(read.Bytes.data()), read.Bytes.size()});
}

}  // namespace

std::string RepairDamagedHistory(const StashPaths& paths, const StateHasher& current, int lockTimeoutMs) {
    // The usual case, a history that reads whole, is told without the lock.
    const std::optional<ParsedHistory> seen = ReadParsed(paths);
    if (!seen || !seen->Damaged) return {};

    const FolderLock lock(paths.BackupFolder / kLockFileName, lockTimeoutMs);
    if (!lock.Locked()) return {};
    std::optional<ParsedHistory> parsed = ReadParsed(paths);  // another program may have repaired it
    if (!parsed || !parsed->Damaged) return {};
    // Set aside before (by a save that then failed, or another program): written again, not told.
    const SetAsideHistory aside = SetAsideDamagedHistory(paths);
    if (aside.Error) return {};
    // A lost line before the cursor's may have moved it: unless it stands on the file's state,
    // it goes there, or to the last state, so that no state after it is taken for a redo that
    // the next change drops.
    History& readable = parsed->Readable;
    if (parsed->CursorLost || (!readable.Entries.empty() && !current.Names(readable.Entries[readable.Cursor].Hash))) {
        PlaceCursorOn(readable, current);
    }
    SaveHistory(paths, readable);  // a failure leaves the damaged file, set aside already
    return aside.Name;
}

}  // namespace core::backup
