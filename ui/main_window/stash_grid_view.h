// The grid view: a labelled 10 x 10 grid with an X in every cell that holds a record. It keeps
// the marks made since the last DrawGrid, so covering and uncovering the window never erases
// what the user loaded. A cell marked twice looks the same as one marked once, so each cell is
// kept (and painted) once: a file of millions of tiny records still repaints at once.
//
// Beneath the lines and marks it paints the picture it is given (footprints, overlaps, the
// selected record, an import's preview); it answers which cell lies under a point and reports
// clicks on cells. What a cell means is the main window's business.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/stash/stash_file.h"
#include "ui/main_window/grid_picture.h"

namespace ui {

class StashGridView final : public QWidget {
    Q_OBJECT
public:
    explicit StashGridView(QWidget* parent = nullptr);

    // Back to the empty labelled grid: every mark and every layer goes.
    void DrawGrid();
    // Adds the mark of cell (x, y), 0 <= x < 16 and 0 <= y < 12 as records decode; marks
    // accumulate until the next DrawGrid.
    void MarkCell(int x, int y);
    // Marks every cell of the set, row by row.
    void MarkCells(const core::CellSet& cells);

    // The marked cells, each once, in the order they were first marked.
    const std::vector<QPoint>& Marks() const { return marks_; }

    void SetPicture(GridPicture picture);
    const GridPicture& Picture() const { return picture_; }

    // The grid cell (0-9, 0-9) under a point of the widget; nothing over the label bands and
    // past the grid.
    std::optional<QPoint> CellAt(QPoint point) const;
    // Where cell (x, y) lies, in pixels, from its top line to the next one.
    static QRect CellRect(int x, int y);

    // The tooltip of a cell, or of the border around the grid (nothing) when asked there.
    using ToolTipSource = std::function<QString(std::optional<QPoint> cell)>;
    void SetToolTipSource(ToolTipSource source) { toolTipSource_ = std::move(source); }

signals:
    void cellClicked(QPoint cell);
    void cellDoubleClicked(QPoint cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PaintLayers(QPainter& painter) const;

    std::vector<QPoint> marks_;
    core::CellSet marked_;
    GridPicture picture_;
    ToolTipSource toolTipSource_;
};

}  // namespace ui
