// Ctrl+Tab and Ctrl+PgDn show the next page of the list area, Ctrl+Shift+Tab and Ctrl+PgUp the
// one before, wherever the focus is in the window; with two pages, each goes to the other.
#pragma once

#include <QObject>

class QTabBar;
class QWidget;

namespace ui {

class PageKeys final : public QObject {
    Q_OBJECT
public:
    // The actions go on window, whose shortcuts they are.
    PageKeys(QWidget& window, QTabBar& pages);
};

}  // namespace ui
