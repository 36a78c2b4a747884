// The one way a stash file is changed. Every change (clear, import, undo, redo, restore, by any
// program of the tool) holds the lock of the file's backup folder, refuses when the file is not
// what the user was shown, stores the bytes it replaces as a backup, records the step in the
// history and only then replaces the file (atomically; in place only where it must, see
// ReplaceFileOrWriteInPlace). A failure at any point leaves the stash file as it was, or, for a
// write in place, its old bytes in the backup.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_paths.h"
#include "core/backup/backup_store.h"
#include "core/files/file_io.h"

namespace core::backup {

enum class CommitStatus {
    Ok,
    FileMissing,    // no file at the path: nothing is created
    ReadFailed,     // the file cannot be read (or is no regular file)
    ChangedOnDisk,  // the file holds other bytes than the ones shown
    BackupFailed,   // the backup or the history could not be written
    WriteFailed,    // the stash file could not be replaced; the backup stays
    LockFailed,     // another program holds the lock too long
    NothingToUndo,
    NothingToRedo,
    NoSuchBackup,   // the backup to restore is gone or unreadable
};

struct CommitResult {
    CommitStatus Status = CommitStatus::Ok;
    files::FileError Error;           // the file error behind a failure, when there is one
    std::vector<std::uint8_t> Bytes;  // Ok: the file's new bytes; ChangedOnDisk: the bytes found

    bool Ok() const { return Status == CommitStatus::Ok; }
};

// Replaces the stash, whose bytes must still be expected, with next, as a new step named label;
// what could be redone is dropped.
CommitResult CommitStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                         std::span<const std::uint8_t> next, std::string_view label);

// Writes the state before (after) the current one; the history keeps its steps.
CommitResult UndoStash(const StashPaths& paths, std::span<const std::uint8_t> expected);
CommitResult RedoStash(const StashPaths& paths, std::span<const std::uint8_t> expected);

// Writes the backup named backupName (one of ListBackups(paths.BackupFolder)) as a new step.
CommitResult RestoreStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                          const std::string& backupName);

struct UndoState {
    bool CanUndo = false;
    bool CanRedo = false;
};

// What undo and redo would do for a file that holds current.
UndoState UndoStateOf(const StashPaths& paths, std::span<const std::uint8_t> current);

inline constexpr char kLockFileName[] = "lock";
inline constexpr int kLockTimeoutMs = 5000;

}  // namespace core::backup
