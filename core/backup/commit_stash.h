// The one way a stash file is changed. Every change (clear, import, undo, redo, restore, by any
// program of the tool) holds the lock of the file's backup folder, refuses when the file is not
// what the user was shown, stores the bytes it replaces as a backup and the bytes it writes as
// another (a state reached by undo, redo or restore is one already, and is written only once its
// bytes prove to be that state's), records the step in the history, compares the file once more
// and only then replaces it (atomically; in place only where it must, see
// ReplaceFileOrWriteInPlace, and then after the backup is durable). The atomic replace swaps the
// file out and checks what came out: a save another program made after the compare goes back
// into place, kept as a backup and an outside step, and the change reads as ChangedOnDisk, as it
// would have at the compare. A failure at any
// point leaves the stash file as it was; an in-place write that fails half-way is undone from the
// old bytes, and when even that fails the result names the backup that holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_paths.h"
#include "core/backup/backup_store.h"
#include "core/backup/history.h"
#include "core/backup/state_hash.h"
#include "core/backup/step_merge.h"
#include "core/files/file_io.h"

namespace core::backup {

enum class CommitStatus {
    Ok,
    FileMissing,    // no file at the path: nothing is created
    ReadFailed,     // the file cannot be read (or is no regular file)
    ChangedOnDisk,  // the file holds other bytes than the ones shown
    BackupFailed,   // the backup or the history could not be written
    WriteFailed,    // the stash file could not be replaced and is as it was; the backup stays
    WriteUndone,    // a write in place failed half-way; the old bytes were written back whole
    MaybeDamaged,   // a write in place failed half-way and so did writing the old bytes back:
                    // they are whole in the backup named by CommitResult::Backup
    LockFailed,     // another program holds the lock too long
    NothingToUndo,
    NothingToRedo,
    NoSuchBackup,   // the backup to restore is gone or unreadable
    DamagedBackup,  // the backup that holds the state to write (CommitResult::Backup) holds other
                    // bytes than the history recorded for it, or, one the history does not know,
                    // does not load as a stash: nothing was written
};

struct CommitResult {
    CommitStatus Status = CommitStatus::Ok;
    files::FileError Error;           // the file error behind a failure, when there is one
    std::vector<std::uint8_t> Bytes;  // Ok: the file's new bytes; ChangedOnDisk: the bytes found
    std::string Backup{};             // the backup of the replaced bytes, once one was stored;
                                      // DamagedBackup: the damaged one
    bool Amended = false;             // a move that amended the step before (StepMerge)

    bool Ok() const { return Status == CommitStatus::Ok; }
};

// Every change takes paths changeable: the first change of a stash makes its backup folder, and
// when another name of the same file made one meanwhile, paths.BackupFolder becomes that folder
// (see MakeBackupFolder), for the reads that follow. The forms that take const paths do the same
// on a copy, for paths that no one keeps.

// Replaces the stash, whose bytes must still be expected, with next, as a new step named label
// and summed up by summary (one line, for the history's log); what could be redone is dropped.
CommitResult CommitStash(StashPaths& paths, std::span<const std::uint8_t> expected,
                         std::span<const std::uint8_t> next, std::string_view label, std::string_view summary = {});
CommitResult CommitStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                         std::span<const std::uint8_t> next, std::string_view label, std::string_view summary = {});

// The same for a move: one that amends the step the move before made (AmendsLastStep) records no
// step and no backup of its own; the cursor's step then names its result, with merge's
// AmendedSummary, and undo takes the whole run of moves back.
CommitResult CommitStash(StashPaths& paths, std::span<const std::uint8_t> expected, std::span<const std::uint8_t> next,
                         std::string_view label, std::string_view summary, const StepMerge& merge);
CommitResult CommitStash(const StashPaths& paths, std::span<const std::uint8_t> expected, std::span<const std::uint8_t> next,
                         std::string_view label, std::string_view summary, const StepMerge& merge);

// Writes the state before (after) the current one; the history keeps its steps.
CommitResult UndoStash(StashPaths& paths, std::span<const std::uint8_t> expected);
CommitResult RedoStash(StashPaths& paths, std::span<const std::uint8_t> expected);
CommitResult UndoStash(const StashPaths& paths, std::span<const std::uint8_t> expected);
CommitResult RedoStash(const StashPaths& paths, std::span<const std::uint8_t> expected);

// Writes the backup named backupName (one of ListBackups(paths.BackupFolder)) as a new step.
CommitResult RestoreStash(StashPaths& paths, std::span<const std::uint8_t> expected,
                          const std::string& backupName, std::string_view summary = {});
CommitResult RestoreStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                          const std::string& backupName, std::string_view summary = {});

// Records now, the bytes another program left in the file (seen by a program of the tool while it
// follows the file, or found when it opens it), as a step of the history with its own backup, so
// that undo walks back through every state the user saw. previousShown: the bytes shown before,
// which back up the state they stand for when only the file held it; empty when unknown (at
// open). A file with no history yet gets one only when previousShown is known. Best effort:
// gives up quietly when the lock is held for longer than lockTimeoutMs or nothing can be written.
// The hashers carry each state's hash once computed: an open that records and then asks for the
// undo state hashes the file once; previousShown is null (or empty) when unknown. summarise
// gives the outside step's summary; it is asked only when a step is recorded, with the bytes of
// the state before it, or null when no backup and no previousShown holds them.
// Gives the history as read when nothing was to be recorded (the file holds the cursor's state,
// or was never changed by the tool), so that the undo state can be told without reading it again.
using OutsideSummary = std::function<std::string(const std::vector<std::uint8_t>* before)>;
std::optional<History> RecordOutsideState(StashPaths& paths, const StateHasher& now, const StateHasher* previousShown,
                        int lockTimeoutMs, const OutsideSummary& summarise = {});
void RecordOutsideState(StashPaths& paths, std::span<const std::uint8_t> now,
                        std::span<const std::uint8_t> previousShown, int lockTimeoutMs, std::string_view summary = {});
std::optional<History> RecordOutsideState(const StashPaths& paths, const StateHasher& now, const StateHasher* previousShown,
                                          int lockTimeoutMs, const OutsideSummary& summarise = {});
void RecordOutsideState(const StashPaths& paths, std::span<const std::uint8_t> now,
                        std::span<const std::uint8_t> previousShown, int lockTimeoutMs, std::string_view summary = {});

struct UndoState {
    bool CanUndo = false;
    bool CanRedo = false;
};

// What undo and redo would do for a file that holds current.
UndoState UndoStateOf(const StashPaths& paths, const StateHasher& current);
// The same with the history as written already read (ReadHistoryAsWritten).
UndoState UndoStateOf(const StashPaths& paths, const StateHasher& current, const History& written);
UndoState UndoStateOf(const StashPaths& paths, std::span<const std::uint8_t> current);

// For tests: runs right before the write path compares the file for the last time (another
// program saving in the last moment); nothing to clear it.
void SetBeforeLastCompareHook(std::function<void()> hook);

inline constexpr char kLockFileName[] = "lock";
inline constexpr int kLockTimeoutMs = 5000;

}  // namespace core::backup
