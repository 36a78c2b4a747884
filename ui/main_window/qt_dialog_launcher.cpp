#include "ui/main_window/qt_dialog_launcher.h"

#include "ui/details_window/details_window.h"
#include "ui/import_window/import_window.h"
#include "ui/import_window/window_placement.h"
#include "ui/main_window/restore_dialog.h"

#include <QScreen>

namespace ui {

// Each opening builds a fresh window, so every prefill starts from empty controls.
std::optional<core::DatabaseEntry> QtDialogLauncher::OpenDetails(QWidget* parent, const SelectedItem& item) {
    Form2 window(item, dialogs_, parent);
    window.exec();
    return window.SavedEntry();
}

bool QtDialogLauncher::OpenImport(QWidget* parent, const ImportRequest& request) {
    Form3 window(request, dialogs_, parent);
    // Beside the grid, where its preview shows; the window manager may still have its say.
    if (parent && request.gridArea.isValid()) {
        const QRect screen = parent->screen()->availableGeometry();
        window.move(PlaceBesideGrid(request.gridArea, request.preferredArea, parent->window()->frameGeometry(),
                                    window.frameGeometry().size(), screen));
    }
    window.exec();
    return window.Inserted();
}

std::optional<std::size_t> QtDialogLauncher::ChooseBackup(QWidget* parent, const std::vector<BackupRow>& rows) {
    RestoreDialog window(rows, parent);
    window.exec();
    return window.Chosen();
}

}  // namespace ui
