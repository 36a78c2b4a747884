// "从备份恢复…" as a history view: the states of the open stash, newest first, the current one
// on top, each named by what happened after it. Selecting one previews its state on the grid and
// lists how it differs from the stash open now; "恢复" restores it. "与其他文件比较…" shows the same view,
// read only, over another stash file.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "ui/common/dialog_requests.h"

class QLabel;
class QListWidget;
class QTableWidget;
class QPushButton;

namespace ui {

class RestoreDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Restore, Compare };
    RestoreDialog(const HistoryRequest& request, Purpose purpose, QWidget* parent);

    // The row picked with "恢复" (or a double-click); nothing when closed.
    std::optional<std::size_t> Chosen() const { return chosen_; }

    QTableWidget* LV_backups;
    QLabel* Lbl_difference;      // "与当前相比：…"
    QListWidget* LV_difference;  // the difference record by record
    QPushButton* Cmd_restore;    // hidden when comparing
    QPushButton* Cmd_close;

private:
    void ShowSelected();
    void Cmd_restore_Click();
    std::optional<std::size_t> SelectedRow() const;

    std::function<StateDifference(std::optional<std::size_t>)> preview_;
    std::optional<std::size_t> chosen_;
    std::vector<bool> current_;  // per row: the state the file holds, which is not restored
};

}  // namespace ui
