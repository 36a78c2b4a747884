#include "ui/common/select_all_line_edit.h"

#include <QTimer>

namespace ui {

void SelectAllLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click gives focus before the press is handled, and the press then places the cursor:
    // select once that has happened.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

}  // namespace ui
