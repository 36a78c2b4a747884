/*
 * Shows one item in editable fields and turns them into a database entry when the user saves. The
 * constructor creates the widgets, connects the two buttons and then fills the fields from the
 * selected item. Saving reads the fields back, builds the entry and checks that it can be stored;
 * only then is it kept in saved_ and the dialog accepted. Writing the entry to the database is
 * left to whoever opened the window and reads SavedEntry.
 */
#include "ui/details_window/details_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/common/messages.h"
#include "ui/common/twips.h"
#include "ui/common/user_dialogs.h"
#include "ui/common/wrapping_button.h"
#include "ui/details_window/details_logic.h"

namespace ui {
Form2::Form2(SelectedItem item, UserDialogs& dialogs, QWidget* parent)
    : FixedDialog(QStringLiteral("详细信息"), 3810, 6060, parent), item_(std::move(item)), dialogs_(dialogs) {
    BuildWidgets();
    connect(Cmd_add, &QPushButton::clicked, this, &Form2::Cmd_add_Click);
    connect(Cmd_close, &QPushButton::clicked, this, &Form2::Cmd_close_Click);
    // Must follow BuildWidgets, because it writes into the widgets created there.
    Form_Load();
}

void Form2::BuildWidgets() {
    Label1 = Place(new QLabel(QStringLiteral("名称："), this), "Label1", TwipsRect(240, 240, 855, 255));
    TXT_name = Place(new QLineEdit(this), "TXT_name", TwipsRect(1680, 120, 1695, 375));
    Label2 = Place(new QLabel(QStringLiteral("占位大小："), this), "Label2", TwipsRect(240, 960, 1095, 255));
    Combo_size = Place(new QComboBox(this), "Combo_size", TwipsRect(1680, 840, 1575, 300));
    Label3 = Place(new QLabel(QStringLiteral("描述："), this), "Label3", TwipsRect(240, 1680, 975, 255));
    TXT_detail = Place(MultiLineBox(this), "TXT_detail", TwipsRect(360, 2160, 3135, 975));
    Label4 = Place(new QLabel(QStringLiteral("数据："), this), "Label4", TwipsRect(360, 3480, 855, 375));
    // Right of "数据：": how many records of the open stash are this item; nothing without a stash.
    Label_copies = Place(new QLabel(this), "Label_copies", TwipsRect(1320, 3480, 2175, 375));
    Label_copies->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A negative count stands for no open stash and leaves the label empty; zero is a real count
    // and is shown.
    if (item_.copiesInStash >= 0) Label_copies->setText(QStringLiteral("此仓库中有%1件").arg(item_.copiesInStash));
    TXT_data = Place(MultiLineBox(this), "TXT_data", TwipsRect(240, 3960, 3255, 1215));
    // At 15 twips to a pixel, this button lies at (32, 360) and is 89 pixels wide and 41 high.
    Cmd_add = Place(new WrappingButton(QStringLiteral("保存到数据库"), this), "Cmd_add", TwipsRect(480, 5400, 1335, 615));
    Cmd_close = Place(new WrappingButton(QStringLiteral("关闭"), this), "Cmd_close", TwipsRect(2160, 5400, 1215, 615));

    const QList<QWidget*> tabOrder = {TXT_name, Combo_size, TXT_detail, TXT_data, Cmd_add, Cmd_close};
    // Each call links one neighbouring pair, so the loop starts at 1 and the list above alone
    // decides the order.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void Form2::Form_Load() {
    const DetailsFields fields = PrefillDetails(item_);
    TXT_name->setText(fields.name);
    Combo_size->addItems(DetailsSizeEntries(fields.size));
    // In a list that cannot be edited, setCurrentText selects an existing entry only, so the
    // entries have to be added first and must include this size.
    Combo_size->setCurrentText(fields.size);
    TXT_detail->setPlainText(fields.description);
    TXT_data->setPlainText(fields.data);
}

void Form2::Cmd_add_Click() {
    const DetailsFields fields{TXT_name->text(), Combo_size->currentText(), TXT_detail->toPlainText(),
                               TXT_data->toPlainText()};
    core::DatabaseEntry entry = BuildNewEntry(item_.page, fields);
    // A field that cannot be stored keeps the window open with the user's text untouched, and
    // saved_ stays empty.
    if (const std::optional<QString> problem = UnstorableFieldMessage(entry)) {
        dialogs_.ShowMessage(this, *problem, messages::kNoTitle);
        return;
    }
    saved_ = std::move(entry);
    accept();
}

void Form2::Cmd_close_Click() { reject(); }

}  // namespace ui
