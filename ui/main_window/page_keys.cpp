/*
 * Gives a window two actions that turn its tab bar one page on or back, going round at the ends;
 * both set the current index, so slots on currentChanged run as after a click.
 */
#include "ui/main_window/page_keys.h"

#include <QAction>
#include <QTabBar>
#include <QWidget>

namespace ui {
namespace {

void Turn(QTabBar& pages, int by) {
    const int count = pages.count();
    // The remainder of a negative number is negative in C++, hence the added count: from page 0 of
    // 2, back gives -1, then 1.
    if (count > 0) pages.setCurrentIndex(((pages.currentIndex() + by) % count + count) % count);
}

}  // namespace

PageKeys::PageKeys(QWidget& window, QTabBar& pages) : QObject(&window) {
    auto* next = new QAction(QStringLiteral("下一页"), this);
    next->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    auto* previous = new QAction(QStringLiteral("上一页"), this);
    previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    for (QAction* action : {next, previous}) action->setShortcutContext(Qt::WindowShortcut);
    window.addActions({next, previous});
    connect(next, &QAction::triggered, &pages, [&pages] { Turn(pages, 1); });
    connect(previous, &QAction::triggered, &pages, [&pages] { Turn(pages, -1); });
}

}  // namespace ui
