#include "ui/main_window/stash_grid_view.h"

#include <QPainter>

#include "ui/common/fonts.h"
#include "ui/main_window/grid_geometry.h"

namespace ui {

StashGridView::StashGridView(QWidget* parent) : QWidget(parent) {
    setFont(SongTi(14.25));
    setAutoFillBackground(true);  // the surface clears to its background colour
}

void StashGridView::DrawGrid() {
    marks_.clear();
    marked_.reset();
    update();
}

void StashGridView::MarkCell(int x, int y) {
    const std::size_t bit = core::CellBit(x, y);
    if (marked_.test(bit)) return;
    marked_.set(bit);
    marks_.emplace_back(x, y);
    update();
}

void StashGridView::MarkCells(const core::CellSet& cells) {
    for (int y = 0; y < core::kGridRows; ++y) {
        for (int x = 0; x < core::kGridColumns; ++x) {
            if (cells.test(core::CellBit(x, y))) MarkCell(x, y);
        }
    }
}

void StashGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 0));  // one pixel, whatever the scale
    for (const QLine& line : grid::GridLines()) painter.drawLine(line);
    for (const grid::Label& label : grid::Labels()) {
        painter.drawText(QRect(label.TopLeft, QSize(width(), height())), Qt::AlignLeft | Qt::AlignTop,
                         QString(label.Digit));
    }
    for (const QPoint& cell : marks_) {
        for (const QLine& line : grid::MarkLines(cell.x(), cell.y())) painter.drawLine(line);
    }
}

}  // namespace ui
