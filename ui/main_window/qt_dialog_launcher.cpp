#include "ui/main_window/qt_dialog_launcher.h"

#include "ui/details_window/details_window.h"
#include "ui/import_window/import_window.h"
#include "ui/main_window/restore_dialog.h"

namespace ui {

// Each opening builds a fresh window, so every prefill starts from empty controls.
std::optional<core::DatabaseEntry> QtDialogLauncher::OpenDetails(QWidget* parent, const SelectedItem& item) {
    Form2 window(item, dialogs_, parent);
    window.exec();
    return window.SavedEntry();
}

bool QtDialogLauncher::OpenImport(QWidget* parent, const ImportRequest& request) {
    Form3 window(request, dialogs_, parent);
    window.exec();
    return window.Inserted();
}

std::optional<std::size_t> QtDialogLauncher::ChooseBackup(QWidget* parent, const std::vector<BackupRow>& rows) {
    RestoreDialog window(rows, parent);
    window.exec();
    return window.Chosen();
}

}  // namespace ui
