// Everything the windows ask of the user or the desktop besides their own widgets: message
// boxes, the file dialogs and the clipboard. Tests replace it with a recording fake.
#pragma once

#include <QString>

class QWidget;

namespace ui {

// Whether a save dialog asks before it hands back the name of a file that exists. A caller
// that never replaces one says so itself instead of asking a question whose "yes" it refuses.
enum class ReplaceQuestion { Ask, DontAsk };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A modal box with an OK button and no icon. An empty title shows the application's name.
    virtual void ShowMessage(QWidget* parent, const QString& text, const QString& title) = 0;
    // A modal question with the buttons Yes and No and no icon; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& title) = 0;
    // The chosen full path, or an empty text when the user cancelled.
    virtual QString AskOpenFile(QWidget* parent, const QString& initialFolder, const QString& filter) = 0;
    // Empties the clipboard, then places text on it as plain text.
    virtual void SetClipboardText(const QString& text) = 0;
    // The path to save to, or an empty text when the user cancelled (or nothing can ask).
    virtual QString AskSaveFile(QWidget*, const QString& /*initialFolder*/, const QString& /*filter*/, ReplaceQuestion) {
        return {};
    }
    // The clipboard's plain text; empty when it holds none.
    virtual QString ClipboardText() { return {}; }
};

class QtUserDialogs final : public UserDialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text, const QString& title) override;
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override;
    QString AskOpenFile(QWidget* parent, const QString& initialFolder, const QString& filter) override;
    void SetClipboardText(const QString& text) override;
    QString AskSaveFile(QWidget* parent, const QString& initialFolder, const QString& filter, ReplaceQuestion question) override;
    QString ClipboardText() override;
};

}  // namespace ui
