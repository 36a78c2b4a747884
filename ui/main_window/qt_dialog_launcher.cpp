/*
 * Runs each dialog as a local object: construct it, place it where a grid preview has to stay
 * visible, call exec(), and read the answer before the object goes away. The details, import and
 * backup windows keep their answer in a member that is asked for afterwards, while the tidy and
 * merge dialogs answer through exec()'s result.
 */
#include "ui/main_window/qt_dialog_launcher.h"

#include "ui/details_window/details_window.h"
#include "ui/import_window/import_window.h"
#include "ui/import_window/window_placement.h"
#include "ui/main_window/merge_dialog.h"
#include "ui/main_window/restore_dialog.h"
#include "ui/main_window/tidy_dialog.h"

#include <QScreen>

namespace ui {

// Each opening builds a fresh window, so every prefill starts from empty controls.
std::optional<core::DatabaseEntry> QtDialogLauncher::OpenDetails(QWidget* parent, const SelectedItem& item) {
    Form2 window(item, dialogs_, parent);
    // The result of exec() is ignored because SavedEntry() tells whether there is an entry to take
    // over.
    window.exec();
    return window.SavedEntry();
}

namespace {

// Beside the grid, where a dialog's preview shows; the window manager may still have its say.
void MoveBesideGrid(QWidget& window, QWidget* parent, QRect gridArea, QRect preferredArea) {
    // Without a parent there is no screen to measure, and without a valid grid area nothing to
    // stand beside; the window then keeps its default place.
    if (!parent || !gridArea.isValid()) return;
    const QRect screen = parent->screen()->availableGeometry();
    window.move(PlaceBesideGrid(gridArea, preferredArea, parent->window()->frameGeometry(), window.frameGeometry().size(),
                                screen));
}

}  // namespace

bool QtDialogLauncher::OpenImport(QWidget* parent, const ImportRequest& request) {
    Form3 window(request, dialogs_, parent);
    MoveBesideGrid(window, parent, request.gridArea, request.preferredArea);
    window.exec();
    return window.Inserted();
}

bool QtDialogLauncher::ConfirmTidy(QWidget* parent, const TidyRequest& request) {
    TidyDialog window(request, parent);
    // Gives the dialog the size its contents need before the placement measures it; a window not
    // yet shown would otherwise report a default size.
    window.adjustSize();
    MoveBesideGrid(window, parent, request.gridArea, request.preferredArea);
    return window.exec() == QDialog::Accepted;
}

std::optional<std::size_t> QtDialogLauncher::ChooseBackup(QWidget* parent, const HistoryRequest& request) {
    RestoreDialog window(request, RestoreDialog::Purpose::Restore, parent);
    MoveBesideGrid(window, parent, request.gridArea, request.preferredArea);
    window.exec();
    return window.Chosen();
}

void QtDialogLauncher::ShowComparison(QWidget* parent, const HistoryRequest& request) {
    RestoreDialog window(request, RestoreDialog::Purpose::Compare, parent);
    MoveBesideGrid(window, parent, request.gridArea, request.preferredArea);
    window.exec();
}

bool QtDialogLauncher::ConfirmMerge(QWidget* parent, const MergeRequest& request) {
    MergeDialog window(request, parent);
    // Closing the window counts as a rejection, so only the merge button yields true.
    return window.exec() == QDialog::Accepted;
}

}  // namespace ui
