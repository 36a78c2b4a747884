/*
 * Gives the painted grid an accessible tree: the view is the parent and its cells are children
 * that exist just as accessible interfaces. A cell is created on first request, registered with
 * QAccessible and remembered by id in cellIds_, so later requests return the same object. Lookups
 * by screen point and by focus turn a cell into a child index and go through child(). Cells read
 * their text, position and focus from the view when asked, so nothing has to be updated when
 * records change.
 */
#include "ui/main_window/grid_accessible.h"

#include <QPointer>
#include <QWindow>

#include "ui/main_window/stash_grid_view.h"

namespace ui {
namespace {

// One cell of the grid. It has no object of its own, so it keeps the view it belongs to.
class CellAccessible final : public QAccessibleInterface {
public:
    CellAccessible(StashGridView* view, QPoint cell) : view_(view), cell_(cell) {}

    // The QPointer turns null when the view is destroyed; a client still holding the cell then
    // sees it as invalid, and the other methods check the view before using it.
    bool isValid() const override { return !view_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !view_) return {};
        return CellAccessibleName(cell_, view_->CellText(cell_));
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!view_) return {};
        // CellRect is in the view's coordinates, while accessibility clients expect screen
        // coordinates.
        const QRect cell = StashGridView::CellRect(cell_.x(), cell_.y());
        return QRect(view_->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused = view_ && view_->hasFocus() && view_->FocusCell() == cell_;
        state.invisible = !view_ || !view_->isVisible();
        return state;
    }

private:
    QPointer<StashGridView> view_;
    QPoint cell_;
};

}  // namespace

QString CellAccessibleName(QPoint cell, const QString& covering) {
    const QString place = QStringLiteral("格子 (%1, %2)：").arg(cell.x()).arg(cell.y());
    if (covering.isEmpty()) return place + QStringLiteral("空");
    // The covering text has one record per line; the line breaks become separators so that the
    // name reads as a single line.
    return place + QString(covering).replace(QLatin1Char('\n'), QStringLiteral("；"));
}

QAccessibleInterface* StashGridAccessibleFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<StashGridView*>(object);
    // Returning null for another class lets QAccessible go on to its other factories.
    return view ? new StashGridAccessible(view) : nullptr;
}

StashGridAccessible::StashGridAccessible(StashGridView* view) : QAccessibleWidget(view, QAccessible::Canvas) {}

// QAccessible's cache owns the registered cells, so they are released by id here; slots still at 0
// were never created.
StashGridAccessible::~StashGridAccessible() {
    for (const QAccessible::Id id : cellIds_) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
}

// The cast holds because the constructor accepts nothing but a StashGridView.
StashGridView* StashGridAccessible::View() const { return static_cast<StashGridView*>(widget()); }

QAccessibleInterface* StashGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    QAccessible::Id& id = cellIds_[static_cast<std::size_t>(index)];
    if (id == 0) {
        // Inverse of ChildIndexOf: with 10 cells to a row, index 23 is x = 3, y = 2.
        const QPoint cell(index % grid::kCells, index / grid::kCells);
        id = QAccessible::registerAccessibleInterface(new CellAccessible(View(), cell));
    }
    return QAccessible::accessibleInterface(id);
}

int StashGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Compares against cells already registered and creates none: an interface handed out by
    // child() has its id stored here.
    for (std::size_t i = 0; i < cellIds_.size(); ++i) {
        if (cellIds_[i] != 0 && QAccessible::accessibleInterface(cellIds_[i]) == child) return static_cast<int>(i);
    }
    return -1;
}

QAccessibleInterface* StashGridAccessible::childAt(int x, int y) const {
    // A point on no cell, where CellAt gives nothing, yields no child.
    const std::optional<QPoint> cell = View()->CellAt(View()->mapFromGlobal(QPoint(x, y)));
    return cell ? child(ChildIndexOf(*cell)) : nullptr;
}

QAccessibleInterface* StashGridAccessible::focusChild() const {
    return View()->hasFocus() ? child(ChildIndexOf(View()->FocusCell())) : nullptr;
}

}  // namespace ui
