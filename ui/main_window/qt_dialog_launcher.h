// Opens the real details and import windows, modally.
#pragma once

#include "ui/common/dialog_requests.h"

namespace ui {

class UserDialogs;

// Implements DialogLauncher with windows that block: a call returns only once its window has been
// closed.
class QtDialogLauncher final : public DialogLauncher {
public:
    explicit QtDialogLauncher(UserDialogs& dialogs) : dialogs_(dialogs) {}
    std::optional<core::DatabaseEntry> OpenDetails(QWidget* parent, const SelectedItem& item) override;
    bool OpenImport(QWidget* parent, const ImportRequest& request) override;
    std::optional<std::size_t> ChooseBackup(QWidget* parent, const HistoryRequest& request) override;
    void ShowComparison(QWidget* parent, const HistoryRequest& request) override;
    bool ConfirmTidy(QWidget* parent, const TidyRequest& request) override;
    bool ConfirmMerge(QWidget* parent, const MergeRequest& request) override;

private:
    // Not owned. It is handed on to the details and import windows, so the object must outlive
    // this launcher.
    UserDialogs& dialogs_;
};

}  // namespace ui
