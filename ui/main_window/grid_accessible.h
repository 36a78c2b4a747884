// The grid view as a screen reader sees it: a canvas named "共享仓库" with one child per cell,
// row by row, each named by its coordinates and the records covering it. The focused child is
// the view's focus cell; the view reports each move of it as a focus event on that child.
#pragma once

#include <QAccessibleWidget>
#include <QPoint>
#include <QString>
#include <array>

#include "ui/main_window/grid_geometry.h"

namespace ui {

class StashGridView;

// "格子 (x, y)：" then what covers the cell, its lines joined by "；", or "空" when nothing does.
QString CellAccessibleName(QPoint cell, const QString& covering);

// Makes the grid view's accessible object; the view installs it once.
QAccessibleInterface* StashGridAccessibleFactory(const QString& className, QObject* object);

class StashGridAccessible final : public QAccessibleWidget {
public:
    explicit StashGridAccessible(StashGridView* view);
    ~StashGridAccessible() override;

    static int ChildIndexOf(QPoint cell) { return cell.y() * grid::kCells + cell.x(); }

    int childCount() const override { return grid::kCells * grid::kCells; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    StashGridView* View() const;

    // The cells' interfaces, registered with QAccessible when first asked for; 0 until then.
    mutable std::array<QAccessible::Id, grid::kCells * grid::kCells> cellIds_{};
};

}  // namespace ui
