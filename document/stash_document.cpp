#include "document/stash_document.h"

#include <algorithm>

#include "core/backup/history.h"
#include "core/backup/history_repair.h"
#include "core/compare/stash_compare.h"
#include "core/files/qt_path.h"
#include "core/stash/stash_file.h"
#include "document/step_summary.h"

namespace document {

namespace fs = std::filesystem;
using core::backup::CommitResult;
using core::backup::CommitStatus;

namespace {

constexpr std::string_view kClearLabel = "清空";
constexpr std::string_view kImportLabel = "导入";
constexpr std::string_view kMoveLabel = "移动";
constexpr std::string_view kRemoveLabel = "删除";
constexpr std::string_view kTakeOutLabel = "取出";
constexpr std::string_view kDropInLabel = "放入";
constexpr std::string_view kArrangeLabel = "整理";
// Recording a state another program left waits this long at most for a writer of the tool.
constexpr int kRecordLockTimeoutMs = 500;

}  // namespace

StashDocument::StashDocument(fs::path dataFolder, QObject* parent) : QObject(parent), dataFolder_(std::move(dataFolder)) {
    debounce_.setSingleShot(true);
    retry_.setSingleShot(true);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &StashDocument::OnDiskEvent);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &StashDocument::OnDiskEvent);
    connect(&debounce_, &QTimer::timeout, this, &StashDocument::CheckFile);
    connect(&retry_, &QTimer::timeout, this, &StashDocument::CheckFile);
}

core::files::FileError StashDocument::Open(const fs::path& path) {
    core::files::ReadResult read = core::files::ReadWholeFile(path);
    if (read.Error) return read.Error;
    paths_ = core::backup::PathsFor(path, dataFolder_);
    historySetAside_ = core::backup::RepairDamagedHistory(paths_, core::backup::StateHasher(read.Bytes), kRecordLockTimeoutMs);
    failing_ = false;
    retry_.stop();
    debounce_.stop();
    Watch();
    Show(std::move(read.Bytes), ChangeOrigin::Opened);
    return {};
}

CommitResult StashDocument::Clear() { return Write(core::kEmptyStash, kClearLabel); }

ImportOutcome StashDocument::Import(std::string_view recordText, core::Footprint size, int startX, int startY,
                                    int count) {
    if (!snapshot_) return {core::ImportRefusal::None, {CommitStatus::FileMissing, {}, {}}};
    return CommitImport(core::BuildImport(snapshot_->Bytes, recordText, size, startX, startY, count), count,
                        kImportLabel);
}

ImportOutcome StashDocument::ImportAt(std::string_view recordText, core::Footprint size,
                                      std::span<const core::Cell> cells) {
    if (!snapshot_) return {core::ImportRefusal::None, {CommitStatus::FileMissing, {}, {}}};
    return CommitImport(core::BuildImportAt(snapshot_->Bytes, recordText, size, cells), static_cast<int>(cells.size()),
                        kImportLabel);
}

ImportOutcome StashDocument::DropIn(std::string_view recordText, core::Footprint size, int x, int y) {
    if (!snapshot_) return {core::ImportRefusal::None, {CommitStatus::FileMissing, {}, {}}};
    return CommitImport(core::BuildImport(snapshot_->Bytes, recordText, size, x, y, 1), 1, kDropInLabel);
}

ImportOutcome StashDocument::CommitImport(core::ImportResult built, int count, std::string_view label) {
    if (built.Refusal != core::ImportRefusal::None) return {built.Refusal, {}};
    if (count == 0) return {core::ImportRefusal::None, {CommitStatus::Ok, {}, snapshot_->Bytes}};
    return {core::ImportRefusal::None, Write(built.Bytes, label)};
}

EditOutcome StashDocument::Move(std::span<const core::RecordMove> moves) {
    if (!snapshot_) return {core::EditRefusal::NotLoaded, {CommitStatus::FileMissing, {}, {}}};
    core::EditResult edit = core::MoveRecords(snapshot_->Bytes, snapshot_->Scan, moves);
    if (edit.Refusal != core::EditRefusal::None || std::ranges::equal(edit.Bytes, snapshot_->Bytes)) {
        return Commit(std::move(edit), kMoveLabel, {});
    }
    return CommitMove(std::move(edit), SelectionKey(moves));
}

std::string StashDocument::SelectionKey(std::span<const core::RecordMove> moves) {
    std::vector<std::size_t> records;
    for (const core::RecordMove& move : moves) records.push_back(move.Record);
    std::ranges::sort(records);
    std::string key;
    for (const std::size_t record : records) key += std::to_string(record) + ",";
    return key;
}

// A move of the selection the last move moved, made over the state that move left, may amend
// its step (the write path tells by the time): its summary then says what the whole run changed.
EditOutcome StashDocument::CommitMove(core::EditResult edit, const std::string& key) {
    core::ScanResult known = core::ScanAfterEdit(edit.Bytes, snapshot_->Scan, {});
    const std::string summary = SummaryOf(kMoveLabel, edit.Bytes, known.Items);
    const bool continuesRun = moveRun_ && moveRun_->Key == key && moveRun_->Made == snapshot_;
    core::backup::StepMerge merge{key, std::chrono::system_clock::now(), summary};
    if (continuesRun) merge.AmendedSummary = SummaryFrom(*moveRun_->Start, kMoveLabel, edit.Bytes, known.Items);
    const core::SnapshotPtr before = snapshot_;
    CommitResult result = Took(core::backup::CommitStash(paths_, before->Bytes, edit.Bytes, kMoveLabel, summary, merge), std::move(known));
    if (result.Ok()) moveRun_ = MoveRun{key, result.Amended && continuesRun ? moveRun_->Start : before, snapshot_};
    return {core::EditRefusal::None, std::move(result)};
}

EditOutcome StashDocument::Arrange(std::span<const core::RecordMove> moves) {
    if (!snapshot_) return {core::EditRefusal::NotLoaded, {CommitStatus::FileMissing, {}, {}}};
    return Commit(core::MoveRecords(snapshot_->Bytes, snapshot_->Scan, moves), kArrangeLabel, {});
}

EditOutcome StashDocument::Remove(std::span<const std::size_t> records) {
    if (!snapshot_) return {core::EditRefusal::NotLoaded, {CommitStatus::FileMissing, {}, {}}};
    std::vector<std::size_t> removed(records.begin(), records.end());
    std::ranges::sort(removed);
    return Commit(core::RemoveRecords(snapshot_->Bytes, snapshot_->Scan, removed), kRemoveLabel, removed);
}

EditOutcome StashDocument::TakeOut(std::size_t record) {
    if (!snapshot_) return {core::EditRefusal::NotLoaded, {CommitStatus::FileMissing, {}, {}}};
    const std::size_t records[] = {record};
    return Commit(core::RemoveRecords(snapshot_->Bytes, snapshot_->Scan, records), kTakeOutLabel, records);
}

EditOutcome StashDocument::Commit(core::EditResult edit, std::string_view label, std::span<const std::size_t> removed) {
    if (edit.Refusal != core::EditRefusal::None) return {edit.Refusal, {}};
    // An edit that changes nothing (a record moved to its own cell) writes nothing.
    if (std::ranges::equal(edit.Bytes, snapshot_->Bytes)) return {core::EditRefusal::None, {CommitStatus::Ok, {}, snapshot_->Bytes}};
    // The edit checked where its records start: their scan needs no new walk over the file.
    core::ScanResult known = core::ScanAfterEdit(edit.Bytes, snapshot_->Scan, removed);
    const std::string summary = SummaryOf(label, edit.Bytes, known.Items);
    return {core::EditRefusal::None,
            Took(core::backup::CommitStash(paths_, snapshot_->Bytes, edit.Bytes, label, summary), std::move(known))};
}

CommitResult StashDocument::Write(std::span<const std::uint8_t> next, std::string_view label) {
    if (!snapshot_) return {CommitStatus::FileMissing, {}, {}};
    // Scanned once, for the summary and for the snapshot the write leaves.
    core::ScanResult known = core::ScanStash(next);
    const std::string summary = SummaryOf(label, next, known.Items);
    return Took(core::backup::CommitStash(paths_, snapshot_->Bytes, next, label, summary), std::move(known));
}

CommitResult StashDocument::Undo() {
    if (!snapshot_) return {CommitStatus::NothingToUndo, {}, {}};
    return Took(core::backup::UndoStash(paths_, snapshot_->Bytes));
}

CommitResult StashDocument::Redo() {
    if (!snapshot_) return {CommitStatus::NothingToRedo, {}, {}};
    return Took(core::backup::RedoStash(paths_, snapshot_->Bytes));
}

CommitResult StashDocument::Restore(const std::string& backupName) {
    if (!snapshot_) return {CommitStatus::FileMissing, {}, {}};
    // The backup is read here for its summary; the write path reads it again under its lock.
    std::string summary;
    if (core::backup::BackupTime(backupName)) {
        const core::files::ReadResult backup = core::files::ReadWholeFile(paths_.BackupFolder / backupName);
        if (!backup.Error) summary = SummaryOf("restore", backup.Bytes, core::ScanStash(backup.Bytes).Items);
    }
    return Took(core::backup::RestoreStash(paths_, snapshot_->Bytes, backupName, summary));
}

void StashDocument::SetNaming(core::EntryTable entries, core::TemplateIndex index) {
    namingEntries_ = std::move(entries);
    namingIndex_ = std::move(index);
}

std::string StashDocument::SummaryOf(std::string_view label, std::span<const std::uint8_t> after,
                                     std::span<const core::StashItem> afterItems) const {
    return SummaryFrom(*snapshot_, label, after, afterItems);
}

std::string StashDocument::SummaryFrom(const core::StashSnapshot& before, std::string_view label, std::span<const std::uint8_t> after,
                                       std::span<const core::StashItem> afterItems) const {
    const core::StashDifference difference =
        core::CompareStashes({before.Bytes, before.Scan.Items}, {after, afterItems}, namingIndex_, namingEntries_);
    std::string_view size;
    if (!difference.Added.empty() && namingIndex_.size() > 0) {
        const core::StashItem& first = afterItems[difference.Added.front().Record];
        if (const auto entry = namingIndex_.Find(core::ItemBytes(after, first))) size = namingEntries_[*entry].Size;
    }
    return StepSummary(label, difference, size).toStdString();
}

core::backup::UndoState StashDocument::UndoState() const {
    if (!snapshot_) return {};
    if (historyAtShow_) return core::backup::UndoStateOf(paths_, shownState_, *historyAtShow_);
    return core::backup::UndoStateOf(paths_, shownState_);
}

std::vector<core::backup::BackupInfo> StashDocument::Backups() const {
    if (!snapshot_) return {};
    std::vector<core::backup::BackupInfo> backups = core::backup::ListBackups(paths_.BackupFolder);
    std::reverse(backups.begin(), backups.end());
    return backups;
}

core::backup::History StashDocument::StateHistory() const {
    if (!snapshot_) return {};
    return core::backup::LoadHistory(paths_);
}

std::vector<HistoryState> StashDocument::ListedStates() const {
    if (!snapshot_) return {};
    // As written, with every step, so that each state is named by the step that really followed
    // it, also when that step's own backup is gone.
    core::backup::History history = core::backup::ReadHistoryAsWritten(paths_);
    core::backup::Reconcile(history, shownState_);
    return HistoryStates(history, core::backup::ListBackups(paths_.BackupFolder));
}

CommitResult StashDocument::Took(CommitResult result, std::optional<core::ScanResult> known) {
    if (result.Status == CommitStatus::Ok) {
        // Every own write reloads, also one that wrote the same bytes (the empty stash cleared).
        Show(result.Bytes, ChangeOrigin::OwnWrite, std::move(known));
    } else if (result.Status == CommitStatus::ChangedOnDisk) {
        Show(result.Bytes, ChangeOrigin::Outside);
    }
    Watch();  // an atomic replace, ours or another's, leaves the watcher on a file that is gone
    return result;
}

void StashDocument::Show(std::vector<std::uint8_t> bytes, ChangeOrigin origin, std::optional<core::ScanResult> known) {
    core::SnapshotPtr next;
    if (known) {
        auto snapshot = std::make_shared<core::StashSnapshot>();
        snapshot->Bytes = std::move(bytes);
        snapshot->Scan = std::move(*known);
        next = std::move(snapshot);
    } else {
        next = core::MakeSnapshot(std::move(bytes));
    }
    core::backup::StateHasher nextState(next->Bytes);
    // Asked only when an outside step is recorded, with the state before it when it is known.
    const auto summarise = [&](const std::vector<std::uint8_t>* before) {
        if (!before) return UnknownOutsideSummary(next->Scan.Items.size()).toStdString();
        // Mostly the state shown, whose scan is at hand.
        const bool shown = snapshot_ && std::ranges::equal(*before, snapshot_->Bytes);
        const core::ScanResult scan = shown ? core::ScanResult{} : core::ScanStash(*before);
        const std::span<const core::StashItem> items = shown ? std::span(snapshot_->Scan.Items) : std::span(scan.Items);
        const core::StashDifference difference =
            core::CompareStashes({*before, items}, {next->Bytes, next->Scan.Items}, namingIndex_, namingEntries_);
        return StepSummary(core::backup::kOutsideLabel, difference).toStdString();
    };
    std::optional<core::backup::History> history;
    if (origin == ChangeOrigin::Opened) {
        // A change made while no program of the tool was looking becomes a step of the history.
        history = core::backup::RecordOutsideState(paths_, nextState, nullptr, kRecordLockTimeoutMs, summarise);
    } else if (origin == ChangeOrigin::Outside && snapshot_) {
        // Every state of another program's that the user is shown can be gone back to.
        history = core::backup::RecordOutsideState(paths_, nextState, &shownState_, kRecordLockTimeoutMs, summarise);
    }
    // The hasher keeps the hash it computed, for the undo state asked for next.
    snapshot_ = std::move(next);
    shownState_ = std::move(nextState);
    historyAtShow_ = std::move(history);
    emit snapshotChanged(snapshot_, origin);
    historyAtShow_.reset();
}

void StashDocument::Watch() {
    const QString file = core::files::ToQString(paths_.Stash);
    const QString folder = core::files::ToQString(paths_.Stash.parent_path());
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList stale;
    for (const QString& path : watched) {
        if (path != file && path != folder) stale << path;
    }
    if (!stale.isEmpty()) watcher_.removePaths(stale);
    // The folder tells when the file comes back under its name (a save by rename).
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    if (!watcher_.files().contains(file) && core::files::FileExists(paths_.Stash)) watcher_.addPath(file);
}

void StashDocument::OnDiskEvent() {
    Watch();
    debounce_.start(timings_.Debounce);
}

void StashDocument::CheckFile() {
    if (!snapshot_) return;
    Watch();
    core::files::ReadResult read = core::files::ReadWholeFile(paths_.Stash);
    if (read.Error.Kind == core::files::FileErrorKind::NotFound) {
        failing_ = false;  // removed or renamed away: the view stays as it was
        return;
    }
    if (read.Error) return RetryOrGiveUp(read.Error, {});
    if (std::ranges::equal(read.Bytes, snapshot_->Bytes)) {
        failing_ = false;  // our own write, or a save of the same content
        return;
    }
    if (core::ScanStash(read.Bytes).Outcome != core::ScanOutcome::Loaded) return RetryOrGiveUp({}, std::move(read.Bytes));
    failing_ = false;
    Show(std::move(read.Bytes), ChangeOrigin::Outside);
}

// The other program may be in the middle of writing: try again shortly, and only after GiveUp
// show what is there (or report why it cannot be read).
void StashDocument::RetryOrGiveUp(const core::files::FileError& error, std::vector<std::uint8_t> bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (!failing_) {
        failing_ = true;
        failingSince_ = now;
    }
    if (now - failingSince_ < timings_.GiveUp) {
        retry_.start(timings_.Retry);
        return;
    }
    failing_ = false;
    if (error) {
        emit followFailed(error);
    } else {
        Show(std::move(bytes), ChangeOrigin::Outside);
    }
}

}  // namespace document
