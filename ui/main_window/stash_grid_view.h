// The grid view: a labelled 10 x 10 grid with an X in every cell that holds a record. It keeps
// the marks made since the last DrawGrid, so covering and uncovering the window never erases
// what the user loaded. A cell marked twice looks the same as one marked once, so each cell is
// kept (and painted) once: a file of millions of tiny records still repaints at once.
//
// Beneath the lines and marks it paints the picture it is given (footprints, overlaps, names,
// the selected records, an import's preview), and over them the outlines of records being
// dragged; it answers which cell lies under a point and reports clicks, Ctrl+clicks, Shift+drags,
// drags and drops as cells. What a cell means, and where a drag would put what, is the main
// window's business.
//
// From the keyboard it keeps a focus cell, outlined while the view has the focus: the arrow
// keys move it, and the other keys report it as the mouse reports the cell it clicks
// (grid_keys.h). A press of any button gives it the focus and moves the focus cell there; while
// it has the focus, the current record's outline is framed in the highlight colour. Screen readers see the focus cell through grid_accessible.h.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/stash/stash_file.h"
#include "ui/main_window/grid_picture.h"

class QMimeData;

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
    // Another state's cells painted in place of the marked ones (a backup previewed), until
    // taken off with nothing; the marks stay as they are beneath.
    void ShowMarksOf(std::optional<core::CellSet> cells);
    const std::optional<std::vector<QPoint>>& OtherMarks() const { return otherMarks_; }

    void SetPicture(GridPicture picture);
    const GridPicture& Picture() const { return picture_; }

    // A file that did not load: the grid is drawn greyed under a line saying why (empty: it
    // shows a loaded stash, or none yet), except while another state is shown (ShowMarksOf).
    // The marks stay as they are; the layers are the window's to take off.
    void ShowNotLoaded(QString reason);
    const QString& NotLoadedReason() const { return notLoaded_; }

    // The grid cell (0-9, 0-9) under a point of the widget; nothing over the label bands and
    // past the grid.
    std::optional<QPoint> CellAt(QPoint point) const;
    // Where cell (x, y) lies, in pixels, from its top line to the next one.
    static QRect CellRect(int x, int y);

    // The tooltip of a cell, or of the border around the grid (nothing) when asked there.
    using ToolTipSource = std::function<QString(std::optional<QPoint> cell)>;
    void SetToolTipSource(ToolTipSource source) { toolTipSource_ = std::move(source); }
    // What covers a cell, in its tooltip's words; empty for an empty cell.
    QString CellText(QPoint cell) const { return toolTipSource_ ? toolTipSource_(cell) : QString(); }

    // The cell the keyboard acts on; (0, 0) until a key or a click moves it.
    QPoint FocusCell() const { return focusCell_; }

    // The MIME type of what may be dropped on the grid; what it carries is the window's business.
    void SetDropType(QString mimeType) {
        dropType_ = std::move(mimeType);
        setAcceptDrops(!dropType_.isEmpty());  // anything else it ignores goes on to the window
    }

signals:
    // A press and release without a drag, or Return from the keyboard.
    void cellClicked(QPoint cell);
    void cellDoubleClicked(QPoint cell);
    // Ctrl+click: the record under the pointer joins or leaves the selection.
    void cellToggled(QPoint cell);
    // Shift+drag: the records whose own cells lie in the rectangle of cells are to be selected.
    void cellsSpanned(QRect cells);
    // A press on a cell dragged past the platform's drag distance; then each cell the pointer
    // passes (nothing outside the grid); then the cell it is released on (nothing outside the
    // grid: the drag comes to nothing), or a cancel (Escape).
    void dragStarted(QPoint cell);
    void dragMovedTo(std::optional<QPoint> cell);
    void dragFinished(std::optional<QPoint> cell);
    void dragCancelled();
    // What the window accepts from another widget (see SetDropType): the cell it is over
    // (nothing: it left the grid), and the cell it is dropped on.
    void dropHovered(std::optional<QPoint> cell, const QMimeData* data);
    void dropped(QPoint cell, const QMimeData* data);
    // Alt+arrow (the selected records one cell that way) and Ctrl+A.
    void moveRequested(QPoint step);
    void selectAllRequested();
    // The picture was replaced by a different one.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The focus cell's place, where a context menu asked for from the keyboard opens.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void PaintLayers(QPainter& painter) const;
    void PaintNames(QPainter& painter) const;
    void PaintOutlines(QPainter& painter) const;
    void PaintSearch(QPainter& painter) const;
    // Ends a drag or a Shift+drag under way, reporting it cancelled.
    void CancelGesture();
    // The grid cell nearest a point, for a Shift+drag that leaves the grid.
    QPoint NearestCell(QPoint point) const;
    void PaintFocusCell(QPainter& painter) const;
    void PaintNotLoaded(QPainter& painter) const;
    void MoveFocusCell(QPoint cell);
    // Tells screen readers which cell has the focus now.
    void ReportFocusCell();

    std::vector<QPoint> marks_;
    std::optional<std::vector<QPoint>> otherMarks_;
    core::CellSet marked_;
    GridPicture picture_;
    ToolTipSource toolTipSource_;
    QPoint focusCell_{0, 0};
    QString notLoaded_;

    // What the left button does from its press to its release.
    enum class Gesture { None, Press, Drag, Span };
    Gesture gesture_ = Gesture::None;
    QPoint pressPoint_;
    std::optional<QPoint> pressCell_;
    QPoint spanEnd_;
    QString dropType_;
};

}  // namespace ui
