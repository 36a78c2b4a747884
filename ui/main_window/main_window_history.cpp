// The history view: the stash's backups as a log, each state previewed on the grid with what it
// would change, and the restore of the one picked; and another stash file compared the same way.
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "ui/common/messages.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/backup_rows.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {

namespace {

// A stash file read whole and scanned: the snapshot when it loads, otherwise why not.
struct StashState {
    core::SnapshotPtr Loaded;
    core::files::FileError Error;  // the read's; none when it was read but does not load
};

// Callers test Loaded first and then Error, which sets apart a file that could not be read from
// one whose bytes do not load as a stash: there both members are empty.
StashState ReadStashState(const std::filesystem::path& path) {
    core::files::ReadResult read = core::files::ReadWholeFile(path);
    if (read.Error) return {nullptr, std::move(read.Error)};
    core::SnapshotPtr state = core::MakeSnapshot(std::move(read.Bytes));
    if (state->Scan.Outcome != core::ScanOutcome::Loaded) return {};
    return {std::move(state), {}};
}

}  // namespace

// Compares the state with the snapshot now shown and puts the marks on the grid. A null state, or
// no snapshot to compare with, takes the earlier preview off and returns an empty difference;
// callers pass nullptr to end a preview.
StateDifference Form1::ShowStatePreview(const core::StashSnapshot* state) {
    const core::SnapshotPtr& now = stashModel_.Snapshot();
    if (!state || !now) {
        statePreview_.reset();
        Pic_stash->ShowMarksOf(std::nullopt);
    } else {
        statePreview_ = PreviewOfState(*now, layout_, *state, templateIndex_, databaseModel_.Rows());
        Pic_stash->ShowMarksOf(statePreview_->Marks);
    }
    UpdateGridPicture();
    return statePreview_ ? statePreview_->Difference : StateDifference{};
}

// The request owns statesOf, but whatever that captures by reference still belongs to the caller,
// so the request must not be used once the caller's locals are gone.
HistoryRequest Form1::HistoryRequestFor(std::vector<BackupRow> rows,
                                        std::function<core::SnapshotPtr(std::size_t row, QString& why)> statesOf) {
    HistoryRequest request{std::move(rows)};
    request.preview = [this, statesOf = std::move(statesOf)](std::optional<std::size_t> row) {
        QString why;
        // No row gives a null state, which clears the preview. A row whose state cannot be had
        // clears it too, but returns the reason in place of the counts.
        const core::SnapshotPtr state = row ? statesOf(*row, why) : nullptr;
        StateDifference difference = ShowStatePreview(state.get());
        if (!state && row) difference.counts = why;
        return difference;
    };
    request.gridArea = QRect(Pic_stash->mapToGlobal(QPoint(0, 0)), Pic_stash->size());
    request.preferredArea = QRect(SSTab1->mapToGlobal(QPoint(0, 0)), SSTab1->size());
    return request;
}

void Form1::Act_restore_Click() {
    if (!document_.IsOpen()) return;
    const core::SnapshotPtr shown = document_.Snapshot();
    const std::filesystem::path folder = document_.Paths().BackupFolder;
    std::vector<BackupRow> rows = BackupRowsOf(document_.ListedStates(), folder, *shown);
    // rows is copied into the request, not moved: the callback and the check after the dialog
    // index this same vector. Moved from, it would be empty and each row would count as out of
    // range.
    const HistoryRequest request =
        HistoryRequestFor(rows, [&rows, &folder, &shown](std::size_t row, QString& why) -> core::SnapshotPtr {
            if (row >= rows.size()) return nullptr;
            if (rows[row].name.empty()) return shown;  // the file's own state, held by no backup
            StashState state = ReadStashState(folder / rows[row].name);
            if (!state.Loaded) why = state.Error ? messages::Reason(state.Error) : messages::kFormatError;
            return state.Loaded;
        });
    const std::optional<std::size_t> chosen = launcher_.ChooseBackup(this, request);
    // Runs on a cancel as well, or the grid would keep the marks of the state last previewed.
    ShowStatePreview(nullptr);
    if (!chosen || *chosen >= rows.size() || rows[*chosen].current) return;
    ShowCommit(messages::kRestoreAction, document_.Restore(rows[*chosen].name));
}

void Form1::Act_compare_Click() {
    if (!document_.IsOpen()) return;
    const QString folder = QFileInfo(TXT_fn->text()).absolutePath();
    const QString chosen = dialogs_.AskOpenFile(this, folder, QStringLiteral("*.qxs"));
    if (chosen.isEmpty()) return;
    const QString path = QDir::toNativeSeparators(chosen);
    const StashState read = ReadStashState(core::files::ToPath(path));
    if (!read.Loaded) {
        // As the open command says it.
        const bool missing = read.Error.Kind == core::files::FileErrorKind::NotFound;
        // A missing file sets Error too, so it is tested first. Another read failure is shown with
        // its cause, and a file read whole that does not load gets the format message.
        dialogs_.ShowMessage(this,
                             missing      ? messages::kFileMissing
                             : read.Error ? messages::CannotReadStash(path, read.Error)
                                          : messages::kFormatError,
                             messages::kOpenTitle);
        return;
    }
    const core::SnapshotPtr other = read.Loaded;
    // With a single row the callback can ignore the index. It refers to other, which lives until
    // this function returns.
    const HistoryRequest request = HistoryRequestFor({FileRowOf(core::files::ToPath(path), *other)},
                                                     [&other](std::size_t, QString&) { return other; });
    launcher_.ShowComparison(this, request);
    ShowStatePreview(nullptr);
}

}  // namespace ui
