// The rows of the history view: each backup of the open stash with its local time, what the
// step that made its state changed, what it holds and its size.
#pragma once

#include <vector>

#include "core/backup/backup_store.h"
#include "core/backup/history.h"
#include "core/stash/stash_snapshot.h"
#include "ui/common/dialog_requests.h"

namespace ui {

// One row per backup, in the order given; each backup is read to count its records. A backup
// the history does not know (kept before it began) has no summary.
std::vector<BackupRow> BackupRowsOf(const std::vector<core::backup::BackupInfo>& backups,
                                    const core::backup::History& history);

// The row of another stash file compared with the open one: its modification time, its name,
// what it holds and its size.
BackupRow FileRowOf(const std::filesystem::path& path, const core::StashSnapshot& file);

}  // namespace ui
