#include "ui/main_window/row_list_view.h"

#include <QKeyEvent>

#include "ui/common/keys.h"
#include "ui/main_window/grid_keys.h"

namespace ui {

RowListView::RowListView(QWidget* parent) : QTableView(parent) {
    // A table moves from cell to cell on Tab, which would keep a keyboard user inside a list of
    // thousands of rows; the rows are whole records, and the arrow keys move between them.
    setTabKeyNavigation(false);
}

void RowListView::keyPressEvent(QKeyEvent* event) {
    // Both keys stop here: the table's own Return emits activated(), and its own Ctrl+C would
    // put the current cell on the clipboard behind the copy command's back.
    if (const std::optional<QPoint> step = RecordMoveStep(*event)) {
        event->accept();
        emit moveRequested(*step);
        return;
    }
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
