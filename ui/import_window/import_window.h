// Form3, the import window: the record to import, its footprint, the cell of the first copy
// and the number of copies; its confirm command appends the copies to the stash file. Opened
// modally on the selected row of the active list; hands back whether it wrote the file.
#pragma once

#include <optional>
#include <vector>

#include "core/import/import_plan.h"
#include "ui/common/dialog_requests.h"
#include "ui/common/fixed_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {

class UserDialogs;

class Form3 final : public FixedDialog {
    Q_OBJECT
public:
    // Builds the window and fills it from the request's row. The dialogs must outlive the window.
    Form3(ImportRequest request, UserDialogs& dialogs, QWidget* parent = nullptr);

    // True once the confirm command has completed a write to the stash file.
    bool Inserted() const { return inserted_; }
    // How many copies the count box takes: those that fit from the picked cell with the picked
    // footprint, or, with "只放在空位" checked, the free places among them.
    int MaxCount() const { return maxCount_; }
    // The import the window's values stand for; nothing for a count that is not a whole number
    // from 0 to MaxCount or a record text of odd length.
    std::optional<core::ImportPlan> CurrentPlan() const;

    void Combo_size_Click();
    void Combo_X_Click();
    void Combo_Y_Click();
    void TXT_num_Change();
    void Cmd_insert_Click();
    void Cmd_close_Click();
    void TXT_data_Change();
    void Chk_free_Click();

    // The widgets, by the names the rest of the program and the tests use.
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Combo_X;
    QLabel* Label3;
    QComboBox* Combo_Y;
    QLabel* Label4;
    QLabel* Label5;
    QComboBox* Combo_size;
    QPushButton* Cmd_insert;
    QLabel* Label6;
    QPlainTextEdit* TXT_data;
    QLineEdit* TXT_num;
    QPushButton* Cmd_close;
    QCheckBox* Chk_free;  // "只放在空位": only places whose whole footprint is free

signals:
    // Every time a pick, the count or the record text changes, once the prefill is done.
    void planChanged(const std::optional<core::ImportPlan>& plan);

protected:
    // There is no cancel button: Escape leaves the window open.

private:
    void BuildWidgets();
    void Form_Load();
    // Recomputes footprint, start cell and capacity from the three lists and offers the most.
    void UpdateCapacity();
    // Tells the plan: the signal, the grid's preview, the tooltips naming what it would cover.
    void PublishPlan();

    ImportRequest request_;
    UserDialogs& dialogs_;
    bool Ready = false;  // false while the prefill picks entries, so that only its end recomputes
    core::Footprint size_{1, 1};
    int StartX = 0;
    int StartY = 0;
    core::Capacity capacity_{0, 0, 0};
    int maxCount_ = 0;
    std::vector<core::Cell> freePlaces_;  // with Chk_free checked: the free places, in placement order
    bool inserted_ = false;
};

}  // namespace ui
