// The rows of the restore dialog: each backup of the open stash with its local time, what it
// holds and its size.
#pragma once

#include <vector>

#include "core/backup/backup_store.h"
#include "ui/common/dialog_requests.h"

namespace ui {

// One row per backup, in the order given; each backup is read to count its records.
std::vector<BackupRow> BackupRowsOf(const std::vector<core::backup::BackupInfo>& backups);

}  // namespace ui
