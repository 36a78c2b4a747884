#include "ui/main_window/qt_dialog_launcher.h"

namespace ui {

// The details and import windows are not built yet: both report that nothing happened.
std::optional<core::DatabaseEntry> QtDialogLauncher::OpenDetails(QWidget*, const SelectedItem&) { return std::nullopt; }

bool QtDialogLauncher::OpenImport(QWidget*, const ImportRequest&) { return false; }

}  // namespace ui
