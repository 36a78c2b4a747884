// The open stash file as a document: its bytes as last seen (a shared snapshot), every change
// through the one write path, and the file followed on disk, so that the view never drifts
// from the file and no change is written over one the user has not seen.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/commit_stash.h"
#include "core/backup/history.h"
#include "core/database/entry_table.h"
#include "core/identify/template_index.h"
#include "core/edit/record_edit.h"
#include "core/import/import_writer.h"
#include "core/stash/stash_snapshot.h"
#include "document/history_states.h"

namespace document {

// Why the snapshot changed: the user opened the file, a change of this document's own was
// written, or another program changed the file (also when a command found it changed).
enum class ChangeOrigin { Opened, OwnWrite, Outside };

struct EditOutcome {
    core::EditRefusal Refusal = core::EditRefusal::None;  // when not None, nothing was written
    core::backup::CommitResult Commit;
};

struct ImportOutcome {
    core::ImportRefusal Refusal = core::ImportRefusal::None;  // when not None, nothing was written
    core::backup::CommitResult Commit;
};

class StashDocument final : public QObject {
    Q_OBJECT
public:
    // dataFolder: the folder of database.txt, which holds the backups.
    explicit StashDocument(std::filesystem::path dataFolder, QObject* parent = nullptr);

    // Reads the file and follows it from now on. On an error nothing changes: the earlier
    // file, if any, stays open.
    core::files::FileError Open(const std::filesystem::path& path);

    bool IsOpen() const { return snapshot_ != nullptr; }
    const std::filesystem::path& Path() const { return paths_.Stash; }
    core::SnapshotPtr Snapshot() const { return snapshot_; }
    const core::backup::StashPaths& Paths() const { return paths_; }
    // The file a damaged history of this stash was set aside as by the last Open (the history
    // goes on with what read of it); empty when there was nothing to tell.
    const std::string& HistorySetAside() const { return historySetAside_; }

    // The changes: each writes through core::backup's write path over the bytes of Snapshot().
    // Written: snapshotChanged(OwnWrite). Found changed on disk: nothing is written, the file
    // is taken as it is (snapshotChanged(Outside)) and the result says ChangedOnDisk.
    core::backup::CommitResult Clear();
    ImportOutcome Import(std::string_view recordText, core::Footprint size, int startX, int startY, int count);
    // The same with the copies' cells given, as an import into free places only takes them.
    ImportOutcome ImportAt(std::string_view recordText, core::Footprint size, std::span<const core::Cell> cells);
    core::backup::CommitResult Write(std::span<const std::uint8_t> next, std::string_view label);
    // Edits of single records (indices into Snapshot()'s scan), each one undo step: moves
    // ("移动"), removals ("删除"), and a record taken out into the database ("取出"). Moves of one
    // selection in quick succession are one step together (core::backup::StepMerge).
    EditOutcome Move(std::span<const core::RecordMove> moves);
    // A tidy-up's moves, as one step of its own ("整理").
    EditOutcome Arrange(std::span<const core::RecordMove> moves);
    EditOutcome Remove(std::span<const std::size_t> records);
    EditOutcome TakeOut(std::size_t record);
    // One copy of a database entry's record put in at a cell ("放入").
    ImportOutcome DropIn(std::string_view recordText, core::Footprint size, int x, int y);
    core::backup::CommitResult Undo();
    core::backup::CommitResult Redo();
    core::backup::CommitResult Restore(const std::string& backupName);

    // The database the summaries of the history's steps name records by; until it is set,
    // every record is "未知物品".
    void SetNaming(core::EntryTable entries, core::TemplateIndex index);

    core::backup::UndoState UndoState() const;
    // This file's backups, newest first.
    std::vector<core::backup::BackupInfo> Backups() const;
    // The steps of this file's history whose states can still be reached, oldest first.
    core::backup::History StateHistory() const;
    // The states the history view and `qx7-stash history` list, newest first: the file's own,
    // then every state a backup of this file holds (HistoryStates).
    std::vector<HistoryState> ListedStates() const;

    // How the file is followed: changes are taken once the file has been quiet for Debounce;
    // content that does not load is tried again every Retry and shown as it is after GiveUp.
    struct FollowTimings {
        std::chrono::milliseconds Debounce{150};
        std::chrono::milliseconds Retry{300};
        std::chrono::milliseconds GiveUp{3000};
    };
    void SetFollowTimings(FollowTimings timings) { timings_ = timings; }

signals:
    void snapshotChanged(core::SnapshotPtr snapshot, document::ChangeOrigin origin);
    // Another program's change could not be read for GiveUp; the view stays as it was.
    void followFailed(core::files::FileError error);

private:
    // known: the scan of an own write's bytes, when the edit that made them gives it already.
    core::backup::CommitResult Took(core::backup::CommitResult result, std::optional<core::ScanResult> known = {});
    // The summary of the step from the shown snapshot to after: one comparison.
    std::string SummaryOf(std::string_view label, std::span<const std::uint8_t> after,
                          std::span<const core::StashItem> afterItems) const;
    // The same summary from another state than the shown one.
    std::string SummaryFrom(const core::StashSnapshot& before, std::string_view label, std::span<const std::uint8_t> after,
                            std::span<const core::StashItem> afterItems) const;
    EditOutcome Commit(core::EditResult edit, std::string_view label, std::span<const std::size_t> removed);
    // A move, which may amend the step of the move before it (core::backup::StepMerge).
    EditOutcome CommitMove(core::EditResult edit, const std::string& key);
    // What the moves move, the same for each move of one selection.
    static std::string SelectionKey(std::span<const core::RecordMove> moves);
    ImportOutcome CommitImport(core::ImportResult built, int count, std::string_view label);
    void Show(std::vector<std::uint8_t> bytes, ChangeOrigin origin, std::optional<core::ScanResult> known = {});
    void Watch();
    void OnDiskEvent();
    void CheckFile();
    void RetryOrGiveUp(const core::files::FileError& error, std::vector<std::uint8_t> bytes);

    std::filesystem::path dataFolder_;
    core::backup::StashPaths paths_;
    core::SnapshotPtr snapshot_;
    core::backup::StateHasher shownState_;  // of snapshot_'s bytes, hashed at most once
    // The history as the open (or the outside change) read it, while snapshotChanged is sent:
    // the window's ask for the undo state that follows needs no second read.
    std::optional<core::backup::History> historyAtShow_;
    std::string historySetAside_;
    // The run of moves of one selection that the history holds as one step: the state before
    // its first move and the one its last move made.
    struct MoveRun {
        std::string Key;
        core::SnapshotPtr Start;
        core::SnapshotPtr Made;
    };
    std::optional<MoveRun> moveRun_;
    core::EntryTable namingEntries_;
    core::TemplateIndex namingIndex_;
    QFileSystemWatcher watcher_;
    QTimer debounce_;
    QTimer retry_;
    FollowTimings timings_;
    std::chrono::steady_clock::time_point failingSince_;
    bool failing_ = false;
};

}  // namespace document
