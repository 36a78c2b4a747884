// The grid view: a labelled 10 x 10 grid with an X in every cell that holds a record. It keeps
// the marks made since the last DrawGrid, so covering and uncovering the window never erases
// what the user loaded. A cell marked twice looks the same as one marked once, so each cell is
// kept (and painted) once: a file of millions of tiny records still repaints at once.
#pragma once

#include <QPoint>
#include <QSet>
#include <QWidget>
#include <vector>

namespace ui {

class StashGridView final : public QWidget {
    Q_OBJECT
public:
    explicit StashGridView(QWidget* parent = nullptr);

    // Back to the empty labelled grid: every mark goes.
    void DrawGrid();
    // Adds the mark of cell (x, y); marks accumulate until the next DrawGrid.
    void MarkCell(int x, int y);

    // The marked cells, each once, in the order they were first marked.
    const std::vector<QPoint>& Marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPoint> marks_;
    QSet<QPoint> marked_;
};

}  // namespace ui
