/*
 * Lets the user choose position, footprint, count and record text for an import, previews the
 * resulting plan on each change and runs the import on request. A change of position, footprint or
 * the free-places box goes through UpdateCapacity, which works out the largest possible count and
 * writes it into the count box. Changes of count or record text only publish a new plan. Ready
 * holds these reactions back while Form_Load fills the widgets. The callbacks in request_ connect
 * the window to the open stash, and each may be absent.
 */
#include "ui/import_window/import_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/files/qt_path.h"
#include "core/import/apply_import.h"
#include "ui/common/messages.h"
#include "ui/common/select_all_line_edit.h"
#include "ui/common/twips.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/wrapping_button.h"
#include "ui/import_window/import_logic.h"

namespace ui {
namespace {

QStringList Digits() {
    QStringList digits;
    // Entries run from 0 to kImportAreaSize - 1, and UpdateCapacity reads the chosen text back as
    // the coordinate.
    for (int i = 0; i < core::kImportAreaSize; ++i) digits << QString::number(i);
    return digits;
}

QStringList SizeCodes() {
    QStringList codes;
    for (const std::string_view code : core::kSizeCodes) codes << QString::fromUtf8(code.data(), code.size());
    return codes;
}

}  // namespace

Form3::Form3(ImportRequest request, UserDialogs& dialogs, QWidget* parent)
    : FixedDialog(QStringLiteral("导入共享仓库"), 3525, 4845, parent), request_(std::move(request)), dialogs_(dialogs) {
    // Connecting comes after building, so signals sent while the lists are being filled cannot
    // reach a slot that uses a widget not yet created.
    BuildWidgets();
    // A pick reaches these whether the user or the window made it.
    connect(Combo_size, &QComboBox::currentIndexChanged, this, &Form3::Combo_size_Click);
    connect(Combo_X, &QComboBox::currentIndexChanged, this, &Form3::Combo_X_Click);
    connect(Combo_Y, &QComboBox::currentIndexChanged, this, &Form3::Combo_Y_Click);
    connect(TXT_num, &QLineEdit::textChanged, this, &Form3::TXT_num_Change);
    connect(Cmd_insert, &QPushButton::clicked, this, &Form3::Cmd_insert_Click);
    connect(Cmd_close, &QPushButton::clicked, this, &Form3::Cmd_close_Click);
    connect(TXT_data, &QPlainTextEdit::textChanged, this, &Form3::TXT_data_Change);
    connect(Chk_free, &QCheckBox::toggled, this, &Form3::Chk_free_Click);
    Form_Load();
}

void Form3::BuildWidgets() {
    Label1 = Place(new QLabel(QStringLiteral("导入位置："), this), "Label1", TwipsRect(120, 120, 1095, 255));
    Label2 = Place(new QLabel(QStringLiteral("X:"), this), "Label2", TwipsRect(120, 480, 375, 255));
    Combo_X = Place(DropDownList(this, Digits()), "Combo_X", TwipsRect(720, 480, 855, 300));
    Label3 = Place(new QLabel(QStringLiteral("Y:"), this), "Label3", TwipsRect(1920, 480, 495, 255));
    Combo_Y = Place(DropDownList(this, Digits()), "Combo_Y", TwipsRect(2400, 480, 975, 300));
    Label4 = Place(new QLabel(QStringLiteral("导入数量："), this), "Label4", TwipsRect(120, 1800, 1095, 255));
    Label5 = Place(new QLabel(QStringLiteral("占位："), this), "Label5", TwipsRect(120, 1080, 735, 375));
    Combo_size = Place(DropDownList(this, SizeCodes()), "Combo_size", TwipsRect(1320, 1080, 1575, 300));
    Cmd_insert = Place(new WrappingButton(QStringLiteral("导入"), this), "Cmd_insert", TwipsRect(360, 4320, 1215, 375));
    Label6 = Place(new QLabel(QStringLiteral("导入数据："), this), "Label6", TwipsRect(120, 2280, 1095, 255));
    // This box ends at 2760 + 1215 = 3975 twips, pixel 265. Chk_free takes pixels 266 to 286 below
    // it and the buttons start at 288, so a taller box would cover the check box.
    TXT_data = Place(MultiLineBox(this), "TXT_data", TwipsRect(240, 2760, 2895, 1215));
    TXT_num = Place(new SelectAllLineEdit(this), "TXT_num", TwipsRect(1440, 1680, 1455, 375));
    Cmd_close = Place(new WrappingButton(QStringLiteral("关闭"), this), "Cmd_close", TwipsRect(2040, 4320, 1215, 375));

    // Under the record text, above the buttons: only places whose whole footprint is free.
    Chk_free = Place(new QCheckBox(QStringLiteral("只放在空位"), this), "Chk_free", TwipsRect(240, 3990, 2895, 300));
    Chk_free->setToolTip(QStringLiteral("按导入顺序只取整个占位都空着的位置，不覆盖现有物品"));

    const QList<QWidget*> tabOrder = {Combo_X, Combo_Y, Combo_size, Cmd_insert, TXT_data, TXT_num, Cmd_close, Chk_free};
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void Form3::Form_Load() {
    // Each assignment below may send a change signal. With Ready false the slots ignore them, so
    // no plan is made from half-filled fields.
    Ready = false;
    Combo_X->setCurrentText(QStringLiteral("0"));
    Combo_Y->setCurrentText(QStringLiteral("0"));
    const ImportPrefill prefill = PrefillImport(request_.item);
    Combo_size->setCurrentText(prefill.size);
    TXT_data->setPlainText(prefill.data);
    Ready = true;
    // Called directly because the slots were held back, and a pick equal to the current one sends
    // no signal at all.
    UpdateCapacity();
}

void Form3::Combo_size_Click() {
    if (Ready) UpdateCapacity();
}

void Form3::Combo_X_Click() {
    if (Ready) UpdateCapacity();
}

void Form3::Combo_Y_Click() {
    if (Ready) UpdateCapacity();
}

void Form3::TXT_data_Change() {
    // Capacity depends on footprint and position only, so the count the user typed is left alone
    // here.
    if (Ready) PublishPlan();
}

void Form3::Chk_free_Click() {
    if (Ready) UpdateCapacity();
}

std::optional<core::ImportPlan> Form3::CurrentPlan() const {
    std::optional<core::ImportPlan> plan = core::MakeImportPlan(TXT_data->toPlainText().toStdString(), size_, StartX,
                                                                StartY, TXT_num->text().toStdString());
    // Only free places: the first of them, in placement order, up to the count.
    if (plan && Chk_free->isChecked() && plan->Count <= static_cast<int>(freePlaces_.size())) {
        // With five free places and a count of 3, the plan gets the first three. A count above the
        // number of free places leaves the plan's own cells as they are.
        plan->Cells.assign(freePlaces_.begin(), freePlaces_.begin() + plan->Count);
    }
    return plan;
}

// Sends the current plan to both the planChanged signal and the showPlan callback. An empty plan
// is sent too, so that receivers learn there is none. The callback returns the number of cells
// that overlap existing items; zero, or no callback, clears the tooltips.
void Form3::PublishPlan() {
    const std::optional<core::ImportPlan> plan = CurrentPlan();
    emit planChanged(plan);
    const int covered = request_.showPlan ? request_.showPlan(plan) : 0;
    const QString tip = covered > 0 ? QStringLiteral("将有%1格与现有物品重叠").arg(covered) : QString();
    TXT_num->setToolTip(tip);
    Cmd_insert->setToolTip(tip);
}

// Recomputes everything that follows from footprint, position and the free-places box, then sets
// the count to the new maximum, replacing what the user had typed.
void Form3::UpdateCapacity() {
    // Each list holds only its own entries and the prefill picks one in each; an empty
    // footprint, should one ever be shown, fits nothing.
    size_ = core::ParseSizeCode(Combo_size->currentText().toStdString()).value_or(core::Footprint{0, 0});
    StartX = Combo_X->currentText().toInt();
    StartY = Combo_Y->currentText().toInt();
    capacity_ = core::ComputeCapacity(size_, StartX, StartY);
    // Emptied first so that places found for an earlier position or footprint cannot enter a plan.
    freePlaces_.clear();
    maxCount_ = capacity_.MaxCount;
    if (Chk_free->isChecked()) {
        // Without a callback there is no stash to ask, so the places PlaceCopies gives for the
        // full capacity are used.
        freePlaces_ = request_.freePlaces ? request_.freePlaces(size_, StartX, StartY)
                                          : core::PlaceCopies(size_, StartX, StartY, capacity_.MaxCount);
        maxCount_ = static_cast<int>(freePlaces_.size());
    }
    // setText runs TXT_num_Change at once, which reads maxCount_ and the members above, so all of
    // them must be up to date before this line.
    TXT_num->setText(QString::number(maxCount_));
    PublishPlan();  // also when the count text stayed the same
}

void Form3::TXT_num_Change() {
    // Replacing the text changes it once more; the second run finds it within the limit.
    const QString limited = QString::fromStdString(core::LimitCount(TXT_num->text().toStdString(), maxCount_));
    // The nested call made by setText does the publishing, hence the return. This ends only
    // because limiting an already limited text changes nothing; LimitCount has to keep that
    // property.
    if (limited != TXT_num->text()) {
        TXT_num->setText(limited);  // which comes back here and publishes
        return;
    }
    if (Ready) PublishPlan();
}

// Runs the import with the values on screen and closes the window only when DescribeConfirm
// reports it completed. Otherwise the window stays open with its fields as they were, ready for
// another try.
void Form3::Cmd_insert_Click() {
    const QString& path = request_.stashPath;
    const std::string recordText = TXT_data->toPlainText().toStdString();
    // The count box holds digits up to the limit; anything else is refused as out of range.
    const int count = core::ParseCount(TXT_num->text().toStdString()).value_or(-1);
    const core::ApplyImportResult result =
        request_.confirm ? request_.confirm(recordText, size_, StartX, StartY, count, Chk_free->isChecked())
                         : core::ApplyImport(core::files::ToPath(path), recordText, size_, StartX, StartY, count);
    const ConfirmOutcome outcome = DescribeConfirm(result, path, count);
    // Shown before the test for completion, because a partly placed import is completed and still
    // has something to tell.
    if (outcome.message) dialogs_.ShowMessage(this, *outcome.message, outcome.title);
    // The stash shown may have been reloaded: the preview goes over what the user now sees.
    if (result.ChangedOnDisk) PublishPlan();
    if (!outcome.completed) return;
    // Set only on this path, before accept ends the dialog, so closing by the other button leaves
    // it unset.
    inserted_ = true;
    accept();
}

void Form3::Cmd_close_Click() { reject(); }

}  // namespace ui
