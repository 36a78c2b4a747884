/*
 * Shows modal Qt message boxes and file dialogs and passes plain text to and from the
 * application's clipboard. Each call blocks until the user answers, and no state is kept between
 * calls. A cancelled file dialog comes back as an empty string, which callers test for.
 */
#include "ui/common/user_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/common/messages.h"

namespace ui {

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? messages::kAppTitle : title, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? messages::kAppTitle : title, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Escape or the box's close button counts as No, because Qt takes a box's single No button as
    // its escape button; only an explicit Yes gives true.
    return box.exec() == QMessageBox::Yes;
}

QString QtUserDialogs::AskOpenFile(QWidget* parent, const QString& initialFolder, const QString& filter) {
    // The filter's description and pattern are the same text, as in "*.qxs (*.qxs)".
    return QFileDialog::getOpenFileName(parent, QString(), initialFolder, filter + " (" + filter + ")");
}

QString QtUserDialogs::AskSaveFile(QWidget* parent, const QString& initialFolder, const QString& filter,
                                   ReplaceQuestion question) {
    // Unless told otherwise, Qt's save dialog asks before it returns an existing file's name, so
    // Ask needs no option at all.
    const QFileDialog::Options options =
        question == ReplaceQuestion::DontAsk ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    return QFileDialog::getSaveFileName(parent, QString(), initialFolder, filter + " (" + filter + ")", nullptr, options);
}

QString QtUserDialogs::ClipboardText() { return QApplication::clipboard()->text(); }

void QtUserDialogs::SetClipboardText(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

}  // namespace ui
