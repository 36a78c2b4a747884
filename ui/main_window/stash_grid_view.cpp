/*
 * Paints a square grid of cells with its marks, tints and outlines, and turns mouse, drop and key
 * events into signals that name cells. It changes no records itself: new state comes in through
 * methods such as MarkCell and SetPicture, which schedule a repaint. CellRect gives a cell's
 * pixels and CellAt searches those same rectangles, so fills and hits agree. A left press may open
 * a gesture in gesture_, moves advance it, and a release or CancelGesture ends it. The focus cell
 * is kept apart from the picture's selection, and the mouse, the keyboard and accessibility share
 * it.
 */
#include "ui/main_window/stash_grid_view.h"

#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "ui/common/fonts.h"
#include "ui/common/twips.h"
#include "ui/main_window/grid_accessible.h"
#include "ui/main_window/grid_geometry.h"
#include "ui/main_window/grid_keys.h"

namespace ui {
namespace {

// Light enough that the black lines, marks and labels stay as they are read.
const QColor kFootprintTint(214, 230, 250);
const QColor kOverlapRed(244, 120, 120);
const QColor kPreviewFill(190, 236, 180);
const QColor kSelectionOutline(20, 70, 200);
const QColor kFreeOutline(0, 150, 40);
const QColor kSearchFade(255, 255, 255, 190);  // a record that does not match the search
const QColor kMatchOutline(230, 120, 0);        // one that does
const QColor kClashOutline(220, 0, 0);
const QColor kNameText(60, 60, 60);
const QColor kNotLoadedGrey(160, 160, 160, 150);  // over the grid of a file that did not load

// Cells are numbered row by row: cell (3, 2) is at 2 * kGridSize + 3. There is no range check, so
// x and y must lie on the grid.
std::size_t CellIndex(int x, int y) { return static_cast<std::size_t>(y * core::kGridSize + x); }

// Joins the first and last cell of a footprint, so W and H must be at least 1. A footprint 2 wide
// and 3 high at (4, 5) runs from cell (4, 5) to cell (5, 7).
QRect RectOf(const core::GridRect& cells) {
    const QRect first = StashGridView::CellRect(cells.X, cells.Y);
    const QRect last = StashGridView::CellRect(cells.X + cells.W - 1, cells.Y + cells.H - 1);
    return first.united(last);
}

// The part of a footprint on the grid; empty when none of it is.
core::GridRect OnGrid(const core::GridRect& r) {
    // A footprint hanging over the left edge, with X -1 and W 2, gives left 0 and right 1, so a
    // width of 1 remains.
    const int left = std::max(r.X, 0);
    const int top = std::max(r.Y, 0);
    const int right = std::min(r.X + r.W, core::kGridSize);
    const int bottom = std::min(r.Y + r.H, core::kGridSize);
    if (left >= right || top >= bottom) return {};
    return core::GridRect{left, top, right - left, bottom - top};
}

void OutlineCells(QPainter& painter, const core::GridRect& cells) {
    // drawRect puts its right and bottom lines one pixel beyond the rectangle's right() and
    // bottom(), hence the smaller inset there. For pixels 0 to 19 the lines are centred on 2 and
    // 19.
    painter.drawRect(RectOf(cells).adjusted(2, 2, -1, -1));
}

}  // namespace

StashGridView::StashGridView(QWidget* parent) : QWidget(parent) {
    // A static local is initialised once, so the factory is installed with the first view and not
    // again for later ones. The comma expression only gives the variable a value.
    static const bool accessibleInstalled = (QAccessible::installFactory(StashGridAccessibleFactory), true);
    Q_UNUSED(accessibleInstalled);
    setFont(SongTi(14.25));
    setAutoFillBackground(true);  // the surface clears to its background colour
    setAccessibleName(QStringLiteral("共享仓库"));
}

void StashGridView::DrawGrid() {
    // The list and the set of marks are cleared together, or MarkCell would refuse cells that are
    // no longer drawn. Marks shown by ShowMarksOf and the not-loaded notice stay as they are.
    marks_.clear();
    marked_.reset();
    picture_ = GridPicture();
    update();
}

void StashGridView::MarkCell(int x, int y) {
    const std::size_t bit = core::CellBit(x, y);
    // marked_ answers quickly whether a cell is marked, while marks_ is what gets painted. The
    // test keeps a cell from entering marks_ twice.
    if (marked_.test(bit)) return;
    marked_.set(bit);
    marks_.emplace_back(x, y);
    update();
}

// Adds to the marks already there; DrawGrid has to come first when the set is meant to replace
// them.
void StashGridView::MarkCells(const core::CellSet& cells) {
    for (int y = 0; y < core::kGridRows; ++y) {
        for (int x = 0; x < core::kGridColumns; ++x) {
            if (cells.test(core::CellBit(x, y))) MarkCell(x, y);
        }
    }
}

void StashGridView::ShowMarksOf(std::optional<core::CellSet> cells) {
    if (!cells) {
        // No set at all brings back the view's own marks, which were kept meanwhile. An empty set
        // is different: it shows a grid without marks.
        otherMarks_.reset();
    } else {
        otherMarks_.emplace();
        for (int y = 0; y < core::kGridRows; ++y) {
            for (int x = 0; x < core::kGridColumns; ++x) {
                if (cells->test(core::CellBit(x, y))) otherMarks_->emplace_back(x, y);
            }
        }
    }
    update();
}

void StashGridView::SetPicture(GridPicture picture) {
    // An equal picture costs no repaint and sends no signal, so callers may set it as often as
    // they like. The comparison has to come before the move below.
    if (picture == picture_) return;
    picture_ = std::move(picture);
    update();
    emit pictureChanged();
}

void StashGridView::ShowNotLoaded(QString reason) {
    if (reason == notLoaded_) return;
    notLoaded_ = std::move(reason);
    update();
}

QRect StashGridView::CellRect(int x, int y) {
    // The first cell starts one cell's width in, which leaves a border at the left and top.
    const int left = TwipsToPixels(grid::kCellTwips * (x + 1));
    const int top = TwipsToPixels(grid::kCellTwips * (y + 1));
    const int right = TwipsToPixels(grid::kCellTwips * (x + 2));
    const int bottom = TwipsToPixels(grid::kCellTwips * (y + 2));
    // A cell ends one pixel before the next one starts, so neighbours neither overlap nor leave a
    // gap however the edges round. If three edges fall on 17, 33 and 50, the cells cover 17 to 32
    // and 33 to 49.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Tests the cell rectangles instead of dividing by a cell size, since rounding can make cells
// differ by a pixel. A point on the border belongs to no cell and gives nothing.
std::optional<QPoint> StashGridView::CellAt(QPoint point) const {
    for (int y = 0; y < core::kGridSize; ++y) {
        if (point.y() < CellRect(0, y).top() || point.y() > CellRect(0, y).bottom()) continue;
        for (int x = 0; x < core::kGridSize; ++x) {
            if (CellRect(x, y).contains(point)) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

void StashGridView::PaintLayers(QPainter& painter) const {
    for (int y = 0; y < core::kGridSize; ++y) {
        for (int x = 0; x < core::kGridSize; ++x) {
            const std::uint16_t covering = picture_.Covering[CellIndex(x, y)];
            // One footprint on a cell tints it; two or more mean an overlap and turn it red.
            if (covering > 0) painter.fillRect(CellRect(x, y), covering >= 2 ? kOverlapRed : kFootprintTint);
        }
    }
    for (const PreviewCopy& copy : picture_.Preview) {
        // Preview copies must lie wholly on the grid, because their cells index PreviewClash
        // directly; OnGrid clips only the outlines.
        for (int y = copy.Covered.Y; y < copy.Covered.Y + copy.Covered.H; ++y) {
            for (int x = copy.Covered.X; x < copy.Covered.X + copy.Covered.W; ++x) {
                painter.fillRect(CellRect(x, y), picture_.PreviewClash[CellIndex(x, y)] ? kOverlapRed : kPreviewFill);
            }
        }
    }
    PaintNames(painter);
    // Outlines come after every fill and name, so that none of those covers them.
    painter.setPen(QPen(kSelectionOutline, 2));
    painter.setBrush(Qt::NoBrush);
    if (picture_.Selected) OutlineCells(painter, *picture_.Selected);
    for (const core::GridRect& other : picture_.AlsoSelected) OutlineCells(painter, other);
}

void StashGridView::PaintNames(QPainter& painter) const {
    if (picture_.Names.empty()) return;
    // The small font and grey pen must not outlast this method: the digits of the border are drawn
    // later with the painter's font.
    painter.save();
    QFont small = font();
    small.setPixelSize(10);
    painter.setFont(small);
    painter.setPen(kNameText);
    const QFontMetrics metrics(small);
    for (const GridName& name : picture_.Names) {
        // At the foot of the footprint, clear of the X marks' middle.
        const QRect area = RectOf(name.Covered).adjusted(2, 1, -2, -1);
        const QString shown = metrics.elidedText(name.Name, Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, shown);
    }
    painter.restore();
}

void StashGridView::PaintSearch(QPainter& painter) const {
    // Over the marks and lines, so that a faded record fades whole.
    for (int y = 0; y < core::kGridSize; ++y) {
        for (int x = 0; x < core::kGridSize; ++x) {
            // The fade is partly transparent white, so the record stays faintly visible beneath
            // it.
            if (picture_.Faded[CellIndex(x, y)]) painter.fillRect(CellRect(x, y), kSearchFade);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kMatchOutline, 2));
    for (const core::GridRect& match : picture_.Matched) OutlineCells(painter, match);
}

void StashGridView::PaintOutlines(QPainter& painter) const {
    painter.setBrush(Qt::NoBrush);
    for (const GridOutline& outline : picture_.Outlines) {
        // An outline may reach past the grid, so only its part on the grid is framed, and one
        // wholly outside is skipped.
        const core::GridRect shown = OnGrid(outline.At);
        if (shown.Empty()) continue;
        painter.setPen(QPen(outline.Clash ? kClashOutline : kFreeOutline, 3));
        OutlineCells(painter, shown);
    }
    if (gesture_ == Gesture::Span && pressCell_) {
        // The span may run in any direction from the pressed cell; uniting the two end cells gives
        // the same band either way.
        const QRect band = CellRect(pressCell_->x(), pressCell_->y()).united(CellRect(spanEnd_.x(), spanEnd_.y()));
        painter.setPen(QPen(kSelectionOutline, 1, Qt::DashLine));
        painter.drawRect(band.adjusted(1, 1, -1, -1));
    }
}

void StashGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The fills go first, as the lines, labels and marks drawn next would vanish under them.
    PaintLayers(painter);
    painter.setPen(QPen(Qt::black, 0));  // one pixel, whatever the scale
    for (const QLine& line : grid::GridLines()) painter.drawLine(line);
    for (const grid::Label& label : grid::Labels()) {
        // The rectangle is as large as the widget only to give the digit room; the alignment puts
        // it at TopLeft.
        painter.drawText(QRect(label.TopLeft, QSize(width(), height())), Qt::AlignLeft | Qt::AlignTop,
                         QString(label.Digit));
    }
    // Marks of another state replace the view's own instead of being added to them.
    for (const QPoint& cell : otherMarks_ ? *otherMarks_ : marks_) {
        for (const QLine& line : grid::MarkLines(cell.x(), cell.y())) painter.drawLine(line);
    }
    PaintSearch(painter);
    // Each preview copy's number in its first cell, over the lines.
    for (const PreviewCopy& copy : picture_.Preview) {
        const QRect first = CellRect(copy.Covered.X, copy.Covered.Y).adjusted(2, 1, 0, 0);
        painter.drawText(first, Qt::AlignLeft | Qt::AlignTop, QString::number(copy.Number));
    }
    PaintOutlines(painter);
    PaintNotLoaded(painter);
    if (hasFocus()) PaintFocusCell(painter);
}

void StashGridView::PaintNotLoaded(QPainter& painter) const {
    // Another state previewed in place of the file (a backup to restore it from) is shown as it is.
    if (notLoaded_.isEmpty() || otherMarks_) return;
    // Greyed whole, marks included: what is left of the last file is not the file named now.
    const QRect area = CellRect(0, 0).united(CellRect(core::kGridSize - 1, core::kGridSize - 1));
    painter.fillRect(area, kNotLoadedGrey);
    const QFontMetrics metrics(painter.font());
    // The text's bounds grow by 8 pixels at each side and 4 above and below, and are then centred
    // on the grid, wherever boundingRect placed them.
    QRect line = metrics.boundingRect(notLoaded_).adjusted(-8, -4, 8, 4);
    line.moveCenter(area.center());
    // Light but not opaque: the marks beneath still show through.
    painter.fillRect(line, QColor(255, 255, 255, 210));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // One pixel less at the right and bottom keeps the frame on the filled box, since drawRect
    // draws those lines one pixel further out.
    painter.drawRect(line.adjusted(0, 0, -1, -1));
    painter.drawText(line, Qt::AlignCenter, notLoaded_);
}

// ---- the mouse ----

void StashGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The right button's menu acts where it was pressed, and the keyboard goes on from there.
        if (const std::optional<QPoint> cell = CellAt(event->position().toPoint())) MoveFocusCell(*cell);
        QWidget::mousePressEvent(event);
        return;
    }
    // A gesture left open is ended before its press point and cell are overwritten, so a drag's
    // dragCancelled goes out ahead of the new press's signals.
    CancelGesture();
    pressPoint_ = event->position().toPoint();
    pressCell_ = CellAt(pressPoint_);
    if (pressCell_) MoveFocusCell(*pressCell_);  // the keyboard goes on from the cell the mouse picked
    const Qt::KeyboardModifiers held = event->modifiers();
    // Control is tested first and so wins when Shift is held too. The toggle happens on the press
    // and opens no gesture, so the release adds no click.
    if (held & Qt::ControlModifier) {
        if (pressCell_) emit cellToggled(*pressCell_);
    } else if (held & Qt::ShiftModifier) {
        // A gesture starts only from a cell, which is why the move and release handlers may read
        // pressCell_ without testing it.
        if (pressCell_) {
            gesture_ = Gesture::Span;
            spanEnd_ = *pressCell_;
            update();
        }
    } else if (pressCell_) {
        gesture_ = Gesture::Press;  // a click on release, unless it becomes a drag first
    }
    event->accept();
}

void StashGridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    switch (gesture_) {
        case Gesture::None: QWidget::mouseMoveEvent(event); return;
        case Gesture::Press:
            // The distance is the sum of both directions: with a threshold of 10, moving 6 across
            // and 3 down is 9 and still a click.
            if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
            gesture_ = Gesture::Drag;
            grabKeyboard();  // Escape cancels wherever the focus is
            emit dragStarted(*pressCell_);
            // The move that starts the drag also reports its position, so dragStarted is followed
            // at once by the first dragMovedTo.
            [[fallthrough]];
        case Gesture::Drag: emit dragMovedTo(CellAt(point)); return;
        case Gesture::Span:
            // NearestCell keeps the end on the grid when the pointer leaves it, and the band is
            // repainted only when the end cell changes.
            if (const QPoint end = NearestCell(point); end != spanEnd_) {
                spanEnd_ = end;
                update();
            }
            return;
    }
}

void StashGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The gesture is cleared before any signal goes out, so a slot that calls back into the view
    // finds none in progress.
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    switch (gesture) {
        case Gesture::None: break;
        case Gesture::Press: emit cellClicked(*pressCell_); break;
        case Gesture::Drag:
            // Given back before the signal, so that whatever answers the drop can receive keys.
            releaseKeyboard();
            emit dragFinished(CellAt(event->position().toPoint()));
            break;
        case Gesture::Span: {
            const QPoint from = *pressCell_;
            update();
            // The corners are put in order and count cells, both ends included: a press on (5, 2)
            // and a release on (3, 4) give columns 3 to 5 and rows 2 to 4.
            emit cellsSpanned(QRect(QPoint(std::min(from.x(), spanEnd_.x()), std::min(from.y(), spanEnd_.y())),
                                    QPoint(std::max(from.x(), spanEnd_.x()), std::max(from.y(), spanEnd_.y()))));
            break;
        }
    }
    event->accept();
}

// Safe to call at any time: without a gesture it does nothing, and an unfinished click is dropped
// silently. Only a drag has to return the keyboard and tell its listeners.
void StashGridView::CancelGesture() {
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    if (gesture == Gesture::Drag) {
        releaseKeyboard();
        emit dragCancelled();
    }
    if (gesture == Gesture::Span) update();
}

QPoint StashGridView::NearestCell(QPoint point) const {
    const QRect first = CellRect(0, 0);
    const QRect last = CellRect(core::kGridSize - 1, core::kGridSize - 1);
    // The point is first pulled to the grid's nearest edge. The cells leave no gaps, so CellAt
    // then finds one and the fallback is a formality.
    const QPoint inside(std::clamp(point.x(), first.left(), last.right()), std::clamp(point.y(), first.top(), last.bottom()));
    return CellAt(inside).value_or(QPoint(0, 0));
}

void StashGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has already selected; the second opens.
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<QPoint> cell = CellAt(event->position().toPoint())) emit cellDoubleClicked(*cell);
    }
}

// ---- what is dropped from another widget ----

void StashGridView::dragEnterEvent(QDragEnterEvent* event) {
    // An empty dropType_ means the view takes no drops. Once the enter event is ignored, Qt sends
    // no move events for that drag, which is why dragMoveEvent does not test the format.
    if (dropType_.isEmpty() || !event->mimeData()->hasFormat(dropType_)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropHovered(CellAt(event->position().toPoint()), event->mimeData());
}

void StashGridView::dragMoveEvent(QDragMoveEvent* event) {
    const std::optional<QPoint> cell = CellAt(event->position().toPoint());
    emit dropHovered(cell, event->mimeData());
    if (cell) {
        event->acceptProposedAction();
    } else {
        event->ignore();  // the border takes no drop
    }
}

// No cell and null data mean the hover is over, so receivers must test the pointer before reading
// it.
void StashGridView::dragLeaveEvent(QDragLeaveEvent*) { emit dropHovered(std::nullopt, nullptr); }

void StashGridView::dropEvent(QDropEvent* event) {
    const std::optional<QPoint> cell = CellAt(event->position().toPoint());
    // The hover ends first, even for a drop that is then refused, so that no trace of it stays
    // behind.
    emit dropHovered(std::nullopt, nullptr);
    if (!cell || dropType_.isEmpty() || !event->mimeData()->hasFormat(dropType_)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dropped(*cell, event->mimeData());
}

bool StashGridView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTipSource_) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The source is also asked on the border, with no cell, and an empty answer hides a tip
        // still showing from another cell.
        const QString text = toolTipSource_(CellAt(help->pos()));
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- the keyboard ----

void StashGridView::keyPressEvent(QKeyEvent* event) {
    // A press that has not become a drag still lets keys through; during a drag or a span only
    // Escape has an effect.
    if (gesture_ != Gesture::None && gesture_ != Gesture::Press) {
        if (event->key() == Qt::Key_Escape) CancelGesture();
        event->accept();  // no other key acts in the middle of a drag
        return;
    }
    const GridKey key = GridKeyFor(*event, focusCell_);
    switch (key.action) {
        case GridKeyAction::None: QWidget::keyPressEvent(event); return;
        case GridKeyAction::MoveFocus: MoveFocusCell(key.cell); break;
        case GridKeyAction::Pick: emit cellClicked(focusCell_); break;
        case GridKeyAction::Open: emit cellDoubleClicked(focusCell_); break;
        case GridKeyAction::ContextMenu: {
            const QPoint centre = CellRect(focusCell_.x(), focusCell_.y()).center();
            // The menu event is built by hand at the focus cell's centre, so the menu opens there
            // and not at the pointer. sendEvent delivers it before returning, so a local object is
            // enough.
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre), event->modifiers());
            QCoreApplication::sendEvent(this, &menu);
            break;
        }
        // Does nothing, but the event is still accepted below and so does not travel on to the
        // parent.
        case GridKeyAction::Repeat: break;
        case GridKeyAction::MoveRecords: emit moveRequested(key.step); break;
        case GridKeyAction::SelectAll: emit selectAllRequested(); break;
    }
    event->accept();
}

void StashGridView::MoveFocusCell(QPoint cell) {
    if (cell == focusCell_) return;
    focusCell_ = cell;
    update();
    // Without the focus nothing is reported now; focusInEvent reports the cell when the focus
    // arrives.
    if (hasFocus()) ReportFocusCell();
}

void StashGridView::ReportFocusCell() {
    QAccessibleEvent event(this, QAccessible::Focus);
    // The focus is reported on a child of the view, so that a screen reader names the cell and not
    // the whole grid.
    event.setChild(StashGridAccessible::ChildIndexOf(focusCell_));
    QAccessible::updateAccessibility(&event);
}

void StashGridView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus frame is painted only while the view has the focus, so both gaining and losing it
    // need a repaint.
    update();
    ReportFocusCell();
}

void StashGridView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QVariant StashGridView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Gives the focus cell where a text field would give its caret.
    if (query == Qt::ImCursorRectangle) return CellRect(focusCell_.x(), focusCell_.y());
    return QWidget::inputMethodQuery(query);
}

void StashGridView::PaintFocusCell(QPainter& painter) const {
    // Drawn last, over the marks, whatever the style (some hide their focus frames until the
    // keyboard is used). The current record's footprint is framed in the highlight colour just
    // outside its outline, on its border lines, so that the keys' target shows at a glance.
    painter.setBrush(Qt::NoBrush);
    if (picture_.Selected) {
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        // For pixels 0 to 19 these lines are centred on 1 and 20, one pixel outside those of
        // OutlineCells at 2 and 19.
        painter.drawRect(RectOf(*picture_.Selected).adjusted(1, 1, 0, 0));
    }
    // A dotted frame inside the focus cell, clear of the selection's outline.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // For a cell of pixels 0 to 19 the frame runs from 5 to 14, which leaves five pixels free on
    // every side.
    painter.drawRect(CellRect(focusCell_.x(), focusCell_.y()).adjusted(5, 5, -6, -6));
}

}  // namespace ui
