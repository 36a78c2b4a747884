// "快捷键" (F1, and in the grid's menu): a box listing every key of the main window. The keys of
// the window's actions are read from the actions themselves when the box opens, so the list
// follows them; the keys the grid and the lists answer themselves come from a table of their own.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace ui {

class UserDialogs;

// The list as the box shows it: one line a key, "键：命令", the window's actions first (in the
// order they were made), then the keys of the grid and the lists.
QString ShortcutListOf(const QWidget& window);

class ShortcutList final : public QObject {
    Q_OBJECT
public:
    // The action goes on window (F1 wherever the focus is) and on menuOwner's context menu.
    ShortcutList(QWidget& window, QWidget& menuOwner, UserDialogs& dialogs);

private:
    QWidget& window_;
    UserDialogs& dialogs_;
};

}  // namespace ui
