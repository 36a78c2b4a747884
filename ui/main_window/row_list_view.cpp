#include "ui/main_window/row_list_view.h"

#include <QKeyEvent>

#include "ui/common/keys.h"

namespace ui {

void RowListView::keyPressEvent(QKeyEvent* event) {
    // Both keys stop here: the table's own Return emits activated(), and its own Ctrl+C would
    // put the current cell on the clipboard behind the copy command's back.
    const bool open = IsPlainReturn(*event);
    const bool copy = event->matches(QKeySequence::Copy);
    if (!open && !copy) {
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) return;  // a held key acts once
    if (open) emit openRequested();
    else emit copyRequested();
}

}  // namespace ui
