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

// A stash file read whole and scanned; nothing, with why, when it cannot be read or does not load.
core::SnapshotPtr ReadStashState(const std::filesystem::path& path, QString& why) {
    core::files::ReadResult read = core::files::ReadWholeFile(path);
    if (read.Error) {
        why = messages::Reason(read.Error);
        return nullptr;
    }
    core::SnapshotPtr state = core::MakeSnapshot(std::move(read.Bytes));
    if (state->Scan.Outcome != core::ScanOutcome::Loaded) {
        why = messages::kFormatError;
        return nullptr;
    }
    return state;
}

}  // namespace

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

HistoryRequest Form1::HistoryRequestFor(std::vector<BackupRow> rows,
                                        std::function<core::SnapshotPtr(std::size_t row, QString& why)> statesOf) {
    HistoryRequest request{std::move(rows)};
    request.preview = [this, statesOf = std::move(statesOf)](std::optional<std::size_t> row) {
        QString why;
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
    const std::vector<core::backup::BackupInfo> backups = document_.Backups();
    std::vector<BackupRow> rows = BackupRowsOf(backups, document_.StateHistory());
    const HistoryRequest request =
        HistoryRequestFor(rows, [&backups](std::size_t row, QString& why) -> core::SnapshotPtr {
            return row < backups.size() ? ReadStashState(backups[row].Path, why) : nullptr;
        });
    const std::optional<std::size_t> chosen = launcher_.ChooseBackup(this, request);
    ShowStatePreview(nullptr);
    if (!chosen || *chosen >= rows.size()) return;
    ShowCommit(messages::kRestoreAction, document_.Restore(rows[*chosen].name));
}

void Form1::Act_compare_Click() {
    if (!document_.IsOpen()) return;
    const QString folder = QFileInfo(TXT_fn->text()).absolutePath();
    const QString chosen = dialogs_.AskOpenFile(this, folder, QStringLiteral("*.qxs"));
    if (chosen.isEmpty()) return;
    const QString path = QDir::toNativeSeparators(chosen);
    core::files::ReadResult read = core::files::ReadWholeFile(core::files::ToPath(path));
    if (read.Error) {
        const bool missing = read.Error.Kind == core::files::FileErrorKind::NotFound;
        dialogs_.ShowMessage(this, missing ? messages::kFileMissing : messages::CannotReadStash(path, read.Error),
                             messages::kOpenTitle);
        return;
    }
    const core::SnapshotPtr other = core::MakeSnapshot(std::move(read.Bytes));
    if (other->Scan.Outcome != core::ScanOutcome::Loaded) {
        dialogs_.ShowMessage(this, messages::kFormatError, messages::kOpenTitle);
        return;
    }
    const HistoryRequest request = HistoryRequestFor({FileRowOf(core::files::ToPath(path), *other)},
                                                     [&other](std::size_t, QString&) { return other; });
    launcher_.ShowComparison(this, request);
    ShowStatePreview(nullptr);
}

}  // namespace ui
