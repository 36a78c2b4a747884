/*
 * Keeps a button under the grid in step with the number of records off it: each pictureChanged
 * signal leads to Follow, which hides the button at zero and otherwise sets its caption and place
 * anew. Clicks and tooltips go to the callbacks in parts_.
 */
#include "ui/main_window/off_grid_badge.h"

#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

#include "ui/main_window/stash_grid_view.h"

namespace ui {

OffGridBadge::OffGridBadge(StashGridView& grid, Parts parts)
    : QToolButton(grid.parentWidget()), grid_(grid), parts_(std::move(parts)) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);  // the keyboard reaches the same records through the list
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, QColor(160, 64, 0));  // apart from the black of the labels
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, [this] { parts_.selectOffGrid(); });
    connect(&grid_, &StashGridView::pictureChanged, this, &OffGridBadge::Follow);
    Follow();
}

void OffGridBadge::Follow() {
    const std::size_t offGrid = grid_.Picture().OffGrid;
    setVisible(offGrid > 0);
    if (offGrid == 0) return;
    setText(Caption(offGrid));
    // Under the grid's left end, in the strip left below it.
    const QRect grid = grid_.geometry();
    // bottom() is the grid's last pixel row, so the strip starts one below it: a parent 381 high
    // with bottom() at 368 leaves 12. The minimum of 1 keeps the height positive when the grid
    // reaches the parent's edge.
    const int height = std::max(1, parentWidget()->height() - grid.bottom() - 1);
    setGeometry(grid.left() + StashGridView::CellRect(0, 0).left(), grid.bottom() + 1, sizeHint().width(), height);
    raise();
}

bool OffGridBadge::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString text = parts_.toolTip();
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
        return true;
    }
    return QToolButton::event(event);
}

}  // namespace ui
