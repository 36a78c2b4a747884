/*
 * Composes the text of the key list and adds the F1 action that shows it. ShortcutListOf walks the
 * window's actions, turns each one that has keys into a line, and appends the fixed table of
 * widget keys. ShortcutList makes the action and calls that function each time it is triggered, so
 * nothing is cached between two openings.
 */
#include "ui/main_window/shortcut_list.h"

#include <QAction>
#include <QStringList>
#include <QWidget>

#include "ui/common/user_dialogs.h"

namespace ui {
namespace {

struct KeyLine {
    const char* keys;
    const char* what;
};

// The keys that are no action's: the grid's and the lists' own (grid_keys.h, row_list_view.h).
constexpr KeyLine kWidgetKeys[] = {
    {"方向键", "移动焦点格（网格）"},
    {"Return、Enter、空格", "选择焦点格的物品，再按一次选下一件（网格）"},
    {"Ctrl+Return", "打开所选物品的详细信息（网格）"},
    {"Alt+方向键", "所选物品移动一格（网格、共享仓库列表）"},
    {"Ctrl+A", "全选（网格、列表）"},
    {"Shift+F10、菜单键", "打开右键菜单（网格、列表）"},
    {"Esc", "取消拖动（网格）"},
    {"Return、Enter", "打开所选行的详细信息（列表）"},
    {"Ctrl+C", "复制所选行的数据（列表）"},
    {"Tab、Shift+Tab", "在控件之间移动"},
};

QString CaptionOf(const QAction& action) {
    QString caption = action.text();
    // The ampersand marks the mnemonic letter of a menu text and is not part of the caption.
    caption.remove(QLatin1Char('&'));
    return caption;
}

QString KeysOf(const QAction& action) {
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts()) keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral("、"));
}

}  // namespace

QString ShortcutListOf(const QWidget& window) {
    QStringList lines;
    // The search goes through all descendants, so actions owned by helper objects under the window
    // are found too, this list's own F1 among them.
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->shortcuts().isEmpty() || action->isSeparator()) continue;
        const QString line = QStringLiteral("%1：%2").arg(KeysOf(*action), CaptionOf(*action));
        // Two actions with the same keys and caption give one line.
        if (!lines.contains(line)) lines << line;
    }
    for (const KeyLine& key : kWidgetKeys) {
        lines << QStringLiteral("%1：%2").arg(QString::fromUtf8(key.keys), QString::fromUtf8(key.what));
    }
    return lines.join(QLatin1Char('\n'));
}

// The window is the parent and so destroys this object, which keeps the window_ reference valid
// while it is in use.
ShortcutList::ShortcutList(QWidget& window, QWidget& menuOwner, UserDialogs& dialogs)
    : QObject(&window), window_(window), dialogs_(dialogs) {
    auto* show = new QAction(QStringLiteral("快捷键"), this);
    show->setShortcut(QKeySequence(Qt::Key_F1));
    show->setShortcutContext(Qt::WindowShortcut);
    window.addAction(show);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    menuOwner.addActions({separator, show});
    connect(show, &QAction::triggered, this, [this] { dialogs_.ShowMessage(&window_, ShortcutListOf(window_), QStringLiteral("快捷键")); });
}

}  // namespace ui
