// Where the backups and the history of one stash file live: a folder per stash file under
// "backups" in the data folder (the folder of database.txt), found so that every program that
// uses the same data folder finds the same folder for the same file, whatever name reaches it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/file_io.h"

namespace core::backup {

// How much the backups may take; the oldest go first (see Prune).
struct BackupLimits {
    int PerStash = 100;                               // distinct states, the newest
    std::uint64_t TotalBytes = 256ull * 1024 * 1024;  // all stash files together
    int KeepDailyForDays = 30;                        // and the newest state of each of these days
    int KeepOpenedForDays = 7;                        // a state found at an open, whatever the rest says
};

struct StashPaths {
    std::filesystem::path Stash;          // the stash file itself
    std::filesystem::path BackupsRoot;    // <data folder>/backups
    std::filesystem::path BackupFolder;   // <BackupsRoot>/<stem>-<hash>
    BackupLimits Limits;
    std::vector<std::string> Keys;        // what the stash is known by in BackupFolder's keys.txt
};

// "<file stem>-<first 8 hex digits of the SHA-1 of the absolute, canonical path as UTF-8>";
// the path is lower-cased first on Windows, where names differ only in case. The folder of a
// stash first seen before folders were found by the file's identity.
std::string BackupFolderName(const std::filesystem::path& stash);

// What makes two paths the same stash file, as the system tells it: for a file with several
// hard links the file's own identity (it is written in place, so it keeps it); otherwise the
// identity of its folder and its name as the folder holds it (a game saving by rename makes a
// new file under the same name). Two names of one file, a bind mount, another case of the name
// on a case-insensitive disk: the same key. Empty when the system cannot tell.
std::string StashIdentityKey(const std::filesystem::path& stash);

// keys.txt: one key a line. A key with a line break in it (a file name may hold one) is written
// as "escaped " and the key with "\\" for each backslash and "\n" for each line break; no
// other key starts with that word, so the lines of older versions read as they always did.
inline constexpr char kKeysFileName[] = "keys.txt";

// The lock of BackupsRoot, held while a folder is made and while keys are added to a keys.txt.
inline constexpr char kBackupsLockName[] = "lock";

// The paths for stash, with dataFolder the folder that holds database.txt (core::files::AppDir()
// in every program of the tool, so that all of them share the backups and the history). The
// folder is the one whose keys.txt holds the stash's identity key or its canonical path, else
// the one named by BackupFolderName, else a new one named by the identity key; the keys the
// stash is known by now are added to its keys.txt, so that another name or a changed identity
// (a disk mounted elsewhere) still finds it.
StashPaths PathsFor(const std::filesystem::path& stash, const std::filesystem::path& dataFolder);

struct BackupFolderResult {
    bool LockHeld = false;   // another program held the lock of BackupsRoot for too long
    files::FileError Error;  // the folder, its keys.txt or the lock file could not be written

    bool Ok() const { return !LockHeld && !Error; }
};

// Makes paths.BackupFolder when it does not exist yet, before the first change of the stash
// writes into it. Under the lock of paths.BackupsRoot it first looks again for a folder whose
// keys.txt knows any of paths.Keys: another name of the same file may have made one since paths
// were found, and then paths.BackupFolder becomes that folder, so that one file always has one
// history and one lock. A folder made here has its keys.txt before the lock goes.
BackupFolderResult MakeBackupFolder(StashPaths& paths, int lockTimeoutMs);

}  // namespace core::backup
