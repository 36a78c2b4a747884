#include "core/backup/commit_stash.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "core/backup/folder_lock.h"
#include "core/backup/history.h"
#include "core/backup/sha1.h"
#include "core/files/error_cause.h"

namespace core::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOutsideLabel = "outside";

// What a command decided once it saw the history: the bytes to write and where the cursor
// goes (a new step when MoveTo is empty), or a refusal.
struct Decision {
    CommitStatus Refusal = CommitStatus::Ok;
    files::FileError Error;
    std::vector<std::uint8_t> Next;
    std::optional<std::size_t> MoveTo;
    std::string Label;
};
using Decide = std::function<Decision(const History&)>;

Decision Refuse(CommitStatus status, files::FileError error = {}) { return {status, std::move(error), {}, {}, {}}; }

CommitResult Fail(CommitStatus status, files::FileError error = {}) { return {status, std::move(error), {}}; }

// Makes the history's cursor stand for current: a file changed by a program that does not use
// this path becomes a step of its own, after the last known one.
void Reconcile(History& history, const std::string& currentHash) {
    if (!history.Entries.empty() && history.Entries[history.Cursor].Hash == currentHash) return;
    if (!history.Entries.empty()) {
        history.Entries.resize(history.Cursor + 1);
        // The cursor's state was only in the file, and the file has moved on without it.
        if (history.Entries.back().Backup.empty()) history.Entries.pop_back();
    }
    history.Entries.push_back({currentHash, {}, std::string(kOutsideLabel)});
    history.Cursor = history.Entries.size() - 1;
}

// The bytes of the state at index, from its backup.
Decision FromBackup(const StashPaths& paths, const History& history, std::size_t index) {
    const files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / history.Entries[index].Backup);
    if (read.Error) return Refuse(CommitStatus::NoSuchBackup, read.Error);
    return {CommitStatus::Ok, {}, read.Bytes, index, {}};
}

CommitResult Apply(const StashPaths& paths, std::span<const std::uint8_t> expected, const Decide& decide) {
    std::error_code ec;
    fs::create_directories(paths.BackupFolder, ec);
    if (ec) return Fail(CommitStatus::BackupFailed, {files::FileErrorKind::WriteFailed, ec.message(), files::CauseOf(ec)});
    files::ClearSystemError();
    const FolderLock lock(paths.BackupFolder / kLockFileName, kLockTimeoutMs);
    if (!lock.Locked()) {
        if (lock.HeldElsewhere()) return Fail(CommitStatus::LockFailed);
        // A lock file that cannot be written means a folder where no backup can be written.
        return Fail(CommitStatus::BackupFailed, {files::FileErrorKind::WriteFailed, "lock file",
                                                 files::WriteCause(paths.BackupFolder)});
    }

    files::ReadResult current = files::ReadWholeFile(paths.Stash);
    if (current.Error.Kind == files::FileErrorKind::NotFound) return Fail(CommitStatus::FileMissing, current.Error);
    if (current.Error) return Fail(CommitStatus::ReadFailed, current.Error);
    if (!std::ranges::equal(current.Bytes, expected)) return {CommitStatus::ChangedOnDisk, {}, std::move(current.Bytes)};

    const History before = LoadHistory(paths);
    History history = before;
    Reconcile(history, Sha1Hex(current.Bytes));
    Decision decision = decide(history);
    if (decision.Refusal != CommitStatus::Ok) return Fail(decision.Refusal, decision.Error);
    if (!decision.MoveTo && std::ranges::equal(decision.Next, current.Bytes)) {
        return {CommitStatus::Ok, {}, std::move(decision.Next)};  // nothing would change
    }

    // A state reached by undo or redo is held by its backup already.
    HistoryEntry& replaced = history.Entries[history.Cursor];
    if (replaced.Backup.empty()) {
        const StoredBackup backup = StoreBackup(paths, current.Bytes, std::chrono::system_clock::now());
        if (backup.Error) return Fail(CommitStatus::BackupFailed, backup.Error);
        replaced.Backup = backup.Name;
    }
    if (decision.MoveTo) {
        history.Cursor = *decision.MoveTo;
    } else {
        history.Entries.resize(history.Cursor + 1);
        history.Entries.push_back({Sha1Hex(decision.Next), {}, std::move(decision.Label)});
        history.Cursor = history.Entries.size() - 1;
    }
    if (files::FileError error = SaveHistory(paths, history)) return Fail(CommitStatus::BackupFailed, error);

    // The backup just written is the copy of the old bytes that a write in place needs (a file
    // with several hard links, or in a folder that refuses new names).
    if (const files::WriteResult written = files::ReplaceFileOrWriteInPlace(paths.Stash, decision.Next); written.Error) {
        SaveHistory(paths, before);  // the file did not move; neither does its history
        return Fail(CommitStatus::WriteFailed, written.Error);
    }
    return {CommitStatus::Ok, {}, std::move(decision.Next)};
}

}  // namespace

CommitResult CommitStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                         std::span<const std::uint8_t> next, std::string_view label) {
    return Apply(paths, expected, [&](const History&) {
        return Decision{CommitStatus::Ok, {}, {next.begin(), next.end()}, {}, std::string(label)};
    });
}

CommitResult UndoStash(const StashPaths& paths, std::span<const std::uint8_t> expected) {
    return Apply(paths, expected, [&](const History& history) {
        if (history.Cursor == 0) return Refuse(CommitStatus::NothingToUndo);
        return FromBackup(paths, history, history.Cursor - 1);
    });
}

CommitResult RedoStash(const StashPaths& paths, std::span<const std::uint8_t> expected) {
    return Apply(paths, expected, [&](const History& history) {
        if (history.Cursor + 1 >= history.Entries.size()) return Refuse(CommitStatus::NothingToRedo);
        return FromBackup(paths, history, history.Cursor + 1);
    });
}

CommitResult RestoreStash(const StashPaths& paths, std::span<const std::uint8_t> expected,
                          const std::string& backupName) {
    return Apply(paths, expected, [&](const History&) {
        if (!BackupTime(backupName)) return Refuse(CommitStatus::NoSuchBackup);
        const files::ReadResult read = files::ReadWholeFile(paths.BackupFolder / backupName);
        if (read.Error) return Refuse(CommitStatus::NoSuchBackup, read.Error);
        return Decision{CommitStatus::Ok, {}, read.Bytes, {}, "restore " + backupName};
    });
}

UndoState UndoStateOf(const StashPaths& paths, std::span<const std::uint8_t> current) {
    History history = LoadHistory(paths);
    // A stash never changed through the write path has nothing to undo or redo; sparing the
    // hash of its bytes keeps opening it as quick as reading it.
    if (history.Entries.empty()) return {};
    Reconcile(history, Sha1Hex(current));
    return {history.Cursor > 0, history.Cursor + 1 < history.Entries.size()};
}

}  // namespace core::backup
