// "从备份恢复…": the backups of the open stash, newest first; the user picks one to restore.
#pragma once

#include <optional>
#include <vector>

#include "ui/common/dialog_requests.h"
#include "ui/common/fixed_dialog.h"

class QTableWidget;
class QPushButton;

namespace ui {

class RestoreDialog final : public FixedDialog {
    Q_OBJECT
public:
    RestoreDialog(const std::vector<BackupRow>& rows, QWidget* parent);

    // The row picked with "恢复" (or a double-click); nothing when closed.
    std::optional<std::size_t> Chosen() const { return chosen_; }

    QTableWidget* LV_backups;
    QPushButton* Cmd_restore;
    QPushButton* Cmd_close;

private:
    void Cmd_restore_Click();

    std::optional<std::size_t> chosen_;
};

}  // namespace ui
