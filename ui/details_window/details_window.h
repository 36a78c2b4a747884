// Form2, the details window: shows one item and saves it into the item database as a new
// entry. Opened modally on the selected row of either list; hands back the new row.
#pragma once

#include <optional>

#include "core/database/item_database.h"
#include "ui/common/dialog_requests.h"
#include "ui/common/fixed_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class UserDialogs;

class Form2 final : public FixedDialog {
    Q_OBJECT
public:
    // Builds the window and fills it from item. The dialogs must outlive the window.
    Form2(SelectedItem item, UserDialogs& dialogs, QWidget* parent = nullptr);

    // The row the save command built; nothing when the window was closed without saving.
    const std::optional<core::DatabaseEntry>& SavedEntry() const { return saved_; }

    void Cmd_add_Click();
    void Cmd_close_Click();

    // The widgets, by the names the rest of the program and the tests use.
    QLabel* Label1;
    QLineEdit* TXT_name;
    QLabel* Label2;
    QComboBox* Combo_size;
    QLabel* Label3;
    QPlainTextEdit* TXT_detail;
    QLabel* Label4;
    QLabel* Label_copies;  // "此仓库中有N件" when a stash is open
    QPlainTextEdit* TXT_data;
    QPushButton* Cmd_add;
    QPushButton* Cmd_close;

protected:
    // There is no cancel button: Escape leaves the window open.

private:
    void BuildWidgets();
    void Form_Load();

    SelectedItem item_;
    UserDialogs& dialogs_;
    std::optional<core::DatabaseEntry> saved_;
};

}  // namespace ui
