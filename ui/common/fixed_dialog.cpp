/*
 * Sets up the frame and fixed size shared by the derived dialogs, filters their keys, and builds
 * text boxes and lists that the given parent widget owns.
 */
#include "ui/common/fixed_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStringList>

#include "ui/common/twips.h"

namespace ui {

FixedDialog::FixedDialog(const QString& caption, int widthTwips, int heightTwips, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // a QDialog would close on it
    // Return still reaches QDialog, which clicks a default button; a plain QPushButton in a dialog
    // is auto-default and can become one.
    QDialog::keyPressEvent(event);
}

QPlainTextEdit* FixedDialog::MultiLineBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setTabChangesFocus(true);
    return box;
}

QComboBox* FixedDialog::DropDownList(QWidget* parent, const QStringList& entries) {
    auto* list = new QComboBox(parent);
    list->addItems(entries);
    // Must follow addItems: filling an empty combo box selects its first entry, so clearing the
    // index earlier would have no effect.
    list->setCurrentIndex(-1);
    return list;
}

}  // namespace ui
