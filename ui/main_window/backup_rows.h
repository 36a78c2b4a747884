// The rows of the history view: each state of the open stash's history with the local time of
// the backup that holds it, its name (document::HistoryStates), what it holds and its size.
#pragma once

#include <vector>

#include "core/stash/stash_snapshot.h"
#include "document/history_states.h"
#include "ui/common/dialog_requests.h"

namespace ui {

// One row per state, in the order given; each backup is read to count its records. The current
// state is current's bytes when no backup holds it.
std::vector<BackupRow> BackupRowsOf(const std::vector<document::HistoryState>& states, const std::filesystem::path& folder,
                                    const core::StashSnapshot& current);

// The row of another stash file compared with the open one: its modification time, its name,
// what it holds and its size.
BackupRow FileRowOf(const std::filesystem::path& path, const core::StashSnapshot& file);

}  // namespace ui
