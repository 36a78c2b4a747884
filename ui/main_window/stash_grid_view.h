// The grid view: a labelled 10 x 10 grid with an X in every cell that holds a record. It keeps
// the marks made since the last DrawGrid, so covering and uncovering the window never erases
// what the user loaded. A cell marked twice looks the same as one marked once, so each cell is
// kept (and painted) once: a file of millions of tiny records still repaints at once.
#pragma once

#include <QPoint>
#include <QWidget>
#include <vector>

#include "core/stash/stash_file.h"

namespace ui {

class StashGridView final : public QWidget {
    Q_OBJECT
public:
    explicit StashGridView(QWidget* parent = nullptr);

    // Back to the empty labelled grid: every mark goes.
    void DrawGrid();
    // Adds the mark of cell (x, y), 0 <= x < 16 and 0 <= y < 12 as records decode; marks
    // accumulate until the next DrawGrid.
    void MarkCell(int x, int y);
    // Marks every cell of the set, row by row.
    void MarkCells(const core::CellSet& cells);

    // The marked cells, each once, in the order they were first marked.
    const std::vector<QPoint>& Marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPoint> marks_;
    core::CellSet marked_;
};

}  // namespace ui
