#include "core/backup/commit_stash.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <ranges>

#include "core/backup/folder_lock.h"
#include "core/backup/history.h"
#include "core/backup/state_hash.h"
#include "core/files/error_cause.h"
#include "core/stash/stash_file.h"
#include "core/files/platform.h"

namespace core::backup {

namespace fs = std::filesystem;

namespace {

// What a command decided once it saw the history: the bytes to write and where the cursor
// goes (a new step when MoveTo is empty), or a refusal. Backup: the backup that holds Next
// already (undo, redo, restore), or the damaged one a refusal names.
struct Decision {
    CommitStatus Refusal = CommitStatus::Ok;
    files::FileError Error;
    std::vector<std::uint8_t> Next;
    std::optional<std::size_t> MoveTo;
    std::string Label;
    std::string Summary;
    std::string Backup;
    bool AmendsCursor = false;  // the new step takes the place of the cursor's (StepMerge)
};
using Decide = std::function<Decision(const History&)>;

Decision Refuse(CommitStatus status, files::FileError error = {}) { return {status, std::move(error), {}, {}, {}, {}, {}}; }

Decision RefuseDamaged(const std::string& backup) { return {CommitStatus::DamagedBackup, {}, {}, {}, {}, {}, backup}; }

CommitResult Fail(CommitStatus status, files::FileError error = {}, std::string backup = {}) {
    return {status, std::move(error), {}, std::move(backup)};
}

// A link at the backup folder or at its history or keys would make their writes land wherever
// it points: such a folder takes no change, and says why.
std::optional<CommitResult> RefuseLinks(const StashPaths& paths) {
    for (const fs::path& own : {paths.BackupFolder, paths.BackupFolder / kHistoryFileName, paths.BackupFolder / kKeysFileName}) {
        std::error_code ec;
        if (files::IsLinkAt(own, ec)) {
            return Fail(CommitStatus::BackupFailed, {files::FileErrorKind::NotAFile, "a link", files::FileErrorCause::IsLink});
        }
    }
    return std::nullopt;
}

// The lock of the stash's backup folder, made when missing (MakeBackupFolder: then paths name the
// folder another name of the file made first, if one did); a refusal when it cannot be had.
std::optional<CommitResult> Lock(StashPaths& paths, std::optional<FolderLock>& lock, int timeoutMs) {
    const BackupFolderResult folder = MakeBackupFolder(paths, timeoutMs);
    if (folder.LockHeld) return Fail(CommitStatus::LockFailed);
    if (folder.Error) return Fail(CommitStatus::BackupFailed, folder.Error);
    if (std::optional<CommitResult> refused = RefuseLinks(paths)) return refused;
    files::ClearSystemError();
    lock.emplace(paths.BackupFolder / kLockFileName, timeoutMs);
    if (lock->Locked()) return std::nullopt;
    if (lock->HeldElsewhere()) return Fail(CommitStatus::LockFailed);
    // A lock file that cannot be written means a folder where no backup can be written.
    return Fail(CommitStatus::BackupFailed,
                {files::FileErrorKind::WriteFailed, "lock file", files::WriteCause(paths.BackupFolder)});
}

// The bytes of the state at index, from its backup, once they prove to be that state's: a
// backup cut short or changed on disk is never written into the stash.
Decision FromBackup(const StashPaths& paths, const History& history, std::size_t index) {
    const HistoryEntry& entry = history.Entries[index];
    files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / entry.Backup);
    if (read.Error) return Refuse(CommitStatus::NoSuchBackup, read.Error);
    if (!StateHasher(read.Bytes).Names(entry.Hash)) return RefuseDamaged(entry.Backup);
    return {CommitStatus::Ok, {}, std::move(read.Bytes), index, {}, {}, entry.Backup};
}

// True when bytes, read from the backup named backup, are what it was stored with: the state
// of every step the history keeps in it, or, for a backup the history does not know (its
// history started afresh, or its steps were dropped), a stash that loads.
bool HoldsWhatWasStored(const History& history, const std::string& backup, std::span<const std::uint8_t> bytes) {
    const StateHasher hasher(bytes);
    bool known = false;
    for (const HistoryEntry& entry : history.Entries) {
        if (entry.Backup != backup) continue;
        if (!hasher.Names(entry.Hash)) return false;
        known = true;
    }
    return known || ScanStash(bytes).Outcome == ScanOutcome::Loaded;
}

std::function<void()>& BeforeLastCompare() {
    static std::function<void()> hook;
    return hook;
}

// True while the file still holds current: read again right before the replace, so that a save
// of the game's in the meantime is never written over.
bool StillHolds(const fs::path& stash, std::span<const std::uint8_t> current) {
    if (BeforeLastCompare()) BeforeLastCompare()();
    const files::ReadResult now = files::ReadWholeFile(stash);
    return !now.Error && std::ranges::equal(now.Bytes, current);
}

// A write in place stopped half-way: the old bytes go back.
CommitResult UndoHalfWrite(const StashPaths& paths, std::span<const std::uint8_t> old, files::FileError error,
                           const std::string& backup) {
    if (files::WriteInPlace(paths.Stash, old)) return {CommitStatus::MaybeDamaged, std::move(error), {}, backup};
    return {CommitStatus::WriteUndone, std::move(error), {}, backup};
}

// The swap of the new bytes into place brought out saves of another program's, made after the
// last compare; they went back into the file (see ReplaceChecks::Replaced). Each is kept as a
// backup and an outside step after history's cursor, so that undo reaches it wherever the file
// goes next; should putting them back have failed, the newest is written back in place. Then,
// as for any save of another program's in the meantime, nothing of the change stays.
CommitResult KeepSwappedOut(const StashPaths& paths, History history, const files::WriteResult& written,
                            const std::string& backupName) {
    for (const std::vector<std::uint8_t>& save : written.SwappedOut) {
        Reconcile(history, StateHasher(save));
        HistoryEntry& reached = history.Entries[history.Cursor];
        if (!reached.Backup.empty()) continue;
        const StoredBackup stored = StoreBackup(paths, save, std::chrono::system_clock::now());
        if (!stored.Error) reached.Backup = stored.Name;
    }
    SaveHistory(paths, history);
    if (written.Error.Kind != files::FileErrorKind::ChangedMeanwhile) files::WriteInPlace(paths.Stash, written.SwappedOut.back());
    files::ReadResult now = files::ReadWholeFile(paths.Stash);
    if (now.Error) return {CommitStatus::ReadFailed, now.Error, {}, backupName};
    return {CommitStatus::ChangedOnDisk, {}, std::move(now.Bytes), backupName};
}

CommitResult Apply(StashPaths& paths, std::span<const std::uint8_t> expected, const Decide& decide) {
    std::optional<FolderLock> lock;
    if (std::optional<CommitResult> refused = Lock(paths, lock, kLockTimeoutMs)) return std::move(*refused);

    files::ReadResult current = files::ReadWholeFile(paths.Stash);
    if (current.Error.Kind == files::FileErrorKind::NotFound) return Fail(CommitStatus::FileMissing, current.Error);
    if (current.Error) return Fail(CommitStatus::ReadFailed, current.Error);
    if (!std::ranges::equal(current.Bytes, expected)) return {CommitStatus::ChangedOnDisk, {}, std::move(current.Bytes), {}};

    const History loaded = LoadHistory(paths);
    History history = loaded;
    Reconcile(history, StateHasher(current.Bytes));
    Decision decision = decide(history);
    if (decision.Refusal != CommitStatus::Ok) return Fail(decision.Refusal, decision.Error, decision.Backup);
    if (!decision.MoveTo && std::ranges::equal(decision.Next, current.Bytes)) {
        return {CommitStatus::Ok, {}, std::move(decision.Next), {}};  // nothing would change
    }

    // A state reached by undo or redo is held by its backup already. The backup is durable
    // (synced with its folder) before the file is touched: a write in place relies on it.
    HistoryEntry& replaced = history.Entries[history.Cursor];
    if (replaced.Backup.empty() && !decision.AmendsCursor) {
        const StoredBackup backup = StoreBackup(paths, current.Bytes, std::chrono::system_clock::now());
        if (backup.Error) return Fail(CommitStatus::BackupFailed, backup.Error);
        replaced.Backup = backup.Name;
    }
    const std::string backupName = replaced.Backup;
    // So is the state written, before the file is touched: whatever happens to the file later
    // (another program writes over it while no program of the tool runs), the history keeps the
    // state this step made. Undo, redo and restore write a state some backup holds already.
    std::string nextBackup = std::move(decision.Backup);
    // A run of moves that ends where it began is held by the backup of the state before it.
    if (decision.AmendsCursor && history.Cursor > 0 &&
        StateHasher(decision.Next).Names(history.Entries[history.Cursor - 1].Hash)) {
        nextBackup = history.Entries[history.Cursor - 1].Backup;
    }
    std::string storedForNext;  // made here for a state that may never reach the file
    // A state that never reached the file leaves no backup behind: no step would name it.
    const auto dropStoredForNext = [&] {
        std::error_code ignored;
        if (!storedForNext.empty()) fs::remove(paths.BackupFolder / storedForNext, ignored);
    };
    if (nextBackup.empty()) {
        const StoredBackup backup = StoreBackup(paths, decision.Next, std::chrono::system_clock::now());
        if (backup.Error) return Fail(CommitStatus::BackupFailed, backup.Error);
        nextBackup = backup.Name;
        if (backup.Created) storedForNext = backup.Name;
    }
    // The history moves in two writes around the file's: first it records the backup with the
    // cursor still on the replaced state (when it had none, or the file was not the cursor's),
    // then the step. A crash between them leaves the file either as the history says or one
    // step on, which the next reading of the history takes as the step beside the cursor (an
    // undo or redo) or as a step of its own (a change; its state is in its backup all the same);
    // a write in place cut short is such a step too, and undo from it reaches the replaced state.
    if (history != loaded) {
        if (files::FileError error = SaveHistory(paths, history)) {
            dropStoredForNext();
            return Fail(CommitStatus::BackupFailed, error);
        }
    }
    History moved = history;
    if (decision.MoveTo) {
        moved.Cursor = *decision.MoveTo;
        // The bytes are at hand: a state recorded in the old form takes the current one.
        std::string& reached = moved.Entries[moved.Cursor].Hash;
        if (!IsCurrentForm(reached)) reached = StateHash(decision.Next);
    } else if (decision.AmendsCursor) {
        AmendCursorStep(moved, {StateHash(decision.Next), std::move(nextBackup), std::move(decision.Label),
                                std::move(decision.Summary)});
    } else {
        moved.Entries.resize(moved.Cursor + 1);
        moved.Entries.push_back({StateHash(decision.Next), std::move(nextBackup), std::move(decision.Label), std::move(decision.Summary)});
        moved.Cursor = moved.Entries.size() - 1;
    }

    files::ReplaceChecks checks;
    checks.StillExpected = [&] { return StillHolds(paths.Stash, current.Bytes); };
    checks.Replaced = &current.Bytes;
    const files::WriteResult written = files::ReplaceFileOrWriteInPlace(paths.Stash, decision.Next, checks);
    if (!written.SwappedOut.empty()) {
        dropStoredForNext();  // the change did not stay
        return KeepSwappedOut(paths, history, written, backupName);
    }
    if (!written.Error) {
        // Written; a history that cannot follow is read as an outside step later, never lost.
        SaveHistory(paths, moved);
        return {CommitStatus::Ok, {}, std::move(decision.Next), backupName};
    }
    if (!written.Touched) dropStoredForNext();
    if (written.Error.Kind == files::FileErrorKind::ChangedMeanwhile) {
        files::ReadResult now = files::ReadWholeFile(paths.Stash);
        if (now.Error.Kind == files::FileErrorKind::NotFound) return Fail(CommitStatus::FileMissing, now.Error);
        if (now.Error) return Fail(CommitStatus::ReadFailed, now.Error);
        return {CommitStatus::ChangedOnDisk, {}, std::move(now.Bytes), backupName};
    }
    if (written.Touched) return UndoHalfWrite(paths, current.Bytes, written.Error, backupName);
    return {CommitStatus::WriteFailed, written.Error, {}, backupName};
}

}  // namespace

void SetBeforeLastCompareHook(std::function<void()> hook) { BeforeLastCompare() = std::move(hook); }

CommitResult CommitStash(StashPaths& paths, std::span<const std::uint8_t> expected,
                         std::span<const std::uint8_t> next, std::string_view label, std::string_view summary) {
    return Apply(paths, expected, [&](const History&) {
        return Decision{CommitStatus::Ok, {}, {next.begin(), next.end()}, {}, std::string(label), std::string(summary), {}};
    });
}

CommitResult CommitStash(StashPaths& paths, std::span<const std::uint8_t> expected, std::span<const std::uint8_t> next,
                         std::string_view label, std::string_view summary, const StepMerge& merge) {
    bool amends = false;
    std::string folded;
    CommitResult result = Apply(paths, expected, [&](const History& history) {
        amends = AmendsLastStep(paths.BackupFolder, history, label, merge);
        if (amends) folded = FoldedBackup(history);
        return Decision{CommitStatus::Ok, {}, {next.begin(), next.end()}, {}, std::string(label),
                        std::string(amends ? std::string_view(merge.AmendedSummary) : summary), {}, amends};
    });
    if (!result.Ok()) return result;
    result.Amended = amends;
    if (!folded.empty()) {
        std::error_code ec;
        fs::remove(paths.BackupFolder / folded, ec);
        if (result.Backup == folded) result.Backup.clear();
    }
    if (!merge.Key.empty()) RememberStep(paths.BackupFolder, merge, StateHash(result.Bytes));
    return result;
}

CommitResult UndoStash(StashPaths& paths, std::span<const std::uint8_t> expected) {
    return Apply(paths, expected, [&](const History& history) {
        if (history.Cursor == 0) return Refuse(CommitStatus::NothingToUndo);
        return FromBackup(paths, history, history.Cursor - 1);
    });
}

CommitResult RedoStash(StashPaths& paths, std::span<const std::uint8_t> expected) {
    return Apply(paths, expected, [&](const History& history) {
        if (history.Cursor + 1 >= history.Entries.size()) return Refuse(CommitStatus::NothingToRedo);
        return FromBackup(paths, history, history.Cursor + 1);
    });
}

CommitResult RestoreStash(StashPaths& paths, std::span<const std::uint8_t> expected,
                          const std::string& backupName, std::string_view summary) {
    return Apply(paths, expected, [&](const History& history) {
        if (!BackupTime(backupName)) return Refuse(CommitStatus::NoSuchBackup);
        const files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / backupName);
        if (read.Error) return Refuse(CommitStatus::NoSuchBackup, read.Error);
        if (!HoldsWhatWasStored(history, backupName, read.Bytes)) return RefuseDamaged(backupName);
        return Decision{CommitStatus::Ok, {}, read.Bytes, {}, "restore " + backupName, std::string(summary), backupName};
    });
}

namespace {

// Gives the cursor's state, recorded in the old form and named by now, the current form, so
// that later opens hash the file once and quickly. Best effort, like recording.
void UpgradeCursor(StashPaths& paths, const StateHasher& now, int lockTimeoutMs) {
    std::optional<FolderLock> lock;
    if (Lock(paths, lock, lockTimeoutMs)) return;
    History history = LoadHistory(paths);
    if (history.Entries.empty()) return;
    std::string& hash = history.Entries[history.Cursor].Hash;
    if (IsCurrentForm(hash) || !now.Names(hash)) return;
    hash = now.Hash();
    SaveHistory(paths, history);
}

}  // namespace

std::optional<History> RecordOutsideState(StashPaths& paths, const StateHasher& now,
                                          const StateHasher* previousShown, int lockTimeoutMs,
                                          const OutsideSummary& summarise) {
    if (previousShown && previousShown->Bytes().empty()) previousShown = nullptr;
    // Loading would drop the states whose backups are gone, never the cursor's: the usual case
    // needs only the history as written.
    History history = ReadHistoryAsWritten(paths);
    if (history.Entries.empty() && !previousShown) return history;  // never changed by the tool
    if (!history.Entries.empty() && now.Names(history.Entries[history.Cursor].Hash)) {
        // The usual case.
        if (!IsCurrentForm(history.Entries[history.Cursor].Hash)) UpgradeCursor(paths, now, lockTimeoutMs);
        return history;
    }

    std::optional<FolderLock> lock;
    if (Lock(paths, lock, lockTimeoutMs)) return std::nullopt;
    history = LoadHistory(paths);  // another program may have moved it before the lock was had
    const auto store = [&](std::span<const std::uint8_t> bytes, std::string& backup) {
        const StoredBackup stored = StoreBackup(paths, bytes, std::chrono::system_clock::now());
        if (!stored.Error) backup = stored.Name;
        return !stored.Error;
    };
    if (previousShown) {
        // The state shown before: the file held it alone, and the file has moved on.
        if (history.Entries.empty()) history.Entries.push_back({previousShown->Hash(), {}, std::string(kOutsideLabel), {}});
        HistoryEntry& cursor = history.Entries[history.Cursor];
        if (previousShown->Names(cursor.Hash) && cursor.Backup.empty() && !store(previousShown->Bytes(), cursor.Backup)) {
            return std::nullopt;
        }
    }
    std::string summary;
    if (summarise) {
        // The state before the outside step: the one shown, or the cursor's backup.
        const HistoryEntry* cursor = history.Entries.empty() ? nullptr : &history.Entries[history.Cursor];
        std::optional<std::vector<std::uint8_t>> before;
        if (previousShown && cursor && previousShown->Names(cursor->Hash)) {
            before.emplace(previousShown->Bytes().begin(), previousShown->Bytes().end());
        } else if (cursor && !cursor->Backup.empty()) {
            files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / cursor->Backup);
            if (!read.Error) before = std::move(read.Bytes);
        }
        summary = summarise(before ? &*before : nullptr);
    }
    Reconcile(history, now, summary);
    HistoryEntry& reached = history.Entries[history.Cursor];
    if (reached.Backup.empty() && !store(now.Bytes(), reached.Backup)) return std::nullopt;
    SaveHistory(paths, history);
    return std::nullopt;
}

void RecordOutsideState(StashPaths& paths, std::span<const std::uint8_t> now,
                        std::span<const std::uint8_t> previousShown, int lockTimeoutMs, std::string_view summary) {
    const StateHasher previous(previousShown);
    const std::string text(summary);
    RecordOutsideState(paths, StateHasher(now), &previous, lockTimeoutMs,
                       [&](const std::vector<std::uint8_t>*) { return text; });
}

CommitResult CommitStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                         std::span<const std::uint8_t> next, std::string_view label, std::string_view summary) {
    StashPaths own = paths;
    return CommitStash(own, expected, next, label, summary);
}

CommitResult CommitStash(const StashPaths& paths, std::span<const std::uint8_t> expected, std::span<const std::uint8_t> next,
                         std::string_view label, std::string_view summary, const StepMerge& merge) {
    StashPaths own = paths;
    return CommitStash(own, expected, next, label, summary, merge);
}

CommitResult UndoStash(const StashPaths& paths, std::span<const std::uint8_t> expected) {
    StashPaths own = paths;
    return UndoStash(own, expected);
}

CommitResult RedoStash(const StashPaths& paths, std::span<const std::uint8_t> expected) {
    StashPaths own = paths;
    return RedoStash(own, expected);
}

CommitResult RestoreStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                          const std::string& backupName, std::string_view summary) {
    StashPaths own = paths;
    return RestoreStash(own, expected, backupName, summary);
}

std::optional<History> RecordOutsideState(const StashPaths& paths, const StateHasher& now,
                                          const StateHasher* previousShown, int lockTimeoutMs,
                                          const OutsideSummary& summarise) {
    StashPaths own = paths;
    return RecordOutsideState(own, now, previousShown, lockTimeoutMs, summarise);
}

void RecordOutsideState(const StashPaths& paths, std::span<const std::uint8_t> now,
                        std::span<const std::uint8_t> previousShown, int lockTimeoutMs, std::string_view summary) {
    StashPaths own = paths;
    RecordOutsideState(own, now, previousShown, lockTimeoutMs, summary);
}

UndoState UndoStateOf(const StashPaths& paths, const StateHasher& current) {
    return UndoStateOf(paths, current, ReadHistoryAsWritten(paths));
}

UndoState UndoStateOf(const StashPaths& paths, const StateHasher& current, const History& written) {
    // A stash never changed through the write path has nothing to undo or redo; sparing the
    // hash of its bytes keeps opening it as quick as reading it.
    if (written.Entries.empty()) return {};
    const auto& entries = written.Entries;
    if (current.Names(entries[written.Cursor].Hash)) {
        // The usual case: the file holds the cursor's state, and a step either way can be taken
        // when a state there still has its backup; the nearest ones are looked at first.
        const auto reachable = [&](const HistoryEntry& entry) { return Reachable(paths, entry); };
        const auto before = entries | std::views::take(written.Cursor) | std::views::reverse;
        const auto after = entries | std::views::drop(written.Cursor + 1);
        return {std::ranges::any_of(before, reachable), std::ranges::any_of(after, reachable)};
    }
    History history = LoadHistory(paths);
    Reconcile(history, current);
    return {history.Cursor > 0, history.Cursor + 1 < history.Entries.size()};
}

UndoState UndoStateOf(const StashPaths& paths, std::span<const std::uint8_t> current) {
    return UndoStateOf(paths, StateHasher(current));
}

}  // namespace core::backup
