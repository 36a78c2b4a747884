// A stash's history.txt found damaged when the stash is opened (a lost byte, a file cut short):
// the file is set aside whole and the history goes on with the states that still read, so that
// the next change neither starts a history afresh nor writes over the damaged file.
#pragma once

#include <string>

#include "core/backup/backup_paths.h"
#include "core/backup/state_hash.h"

namespace core::backup {

// Sets a damaged history aside (SetAsideDamagedHistory) and writes what reads of it in its
// place, the cursor on the state current holds when the cursor's line was lost. Gives the name
// the damaged file was copied to, when that was done now, for the user to be told once; empty
// when the history reads whole or is missing, when the same bytes were set aside before (the
// readable part is written all the same), and when nothing could be done (the lock held longer
// than lockTimeoutMs, a folder that cannot be written: then the history stays as it is, and no
// save writes over it).
std::string RepairDamagedHistory(const StashPaths& paths, const StateHasher& current, int lockTimeoutMs);

}  // namespace core::backup
