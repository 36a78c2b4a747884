/*
 * Computes the grid's lines, digits and cross marks in twips and converts each point to pixels at
 * the end. Cell n starts at twip 500 * (n + 1), since the label band takes the first 500.
 */
#include "ui/main_window/grid_geometry.h"

#include "ui/common/twips.h"

namespace ui::grid {
namespace {

QPoint Pixels(int xTwips, int yTwips) { return QPoint(TwipsToPixels(xTwips), TwipsToPixels(yTwips)); }

QLine LineInTwips(int x1, int y1, int x2, int y2) { return QLine(Pixels(x1, y1), Pixels(x2, y2)); }

}  // namespace

std::array<QLine, 2 * kCells> GridLines() {
    std::array<QLine, 2 * kCells> lines;
    // 500 * 11 = 5500, the far end of the last cell.
    const int end = kCellTwips * (kCells + 1);
    for (int i = 1; i <= kCells; ++i) {
        // Even slots hold horizontal lines, odd ones vertical: i = 3 fills slots 4 and 5, both at
        // 1500.
        lines[2 * (i - 1)] = LineInTwips(kCellTwips, kCellTwips * i, end, kCellTwips * i);
        lines[2 * (i - 1) + 1] = LineInTwips(kCellTwips * i, kCellTwips, kCellTwips * i, end);
    }
    return lines;
}

std::array<Label, 2 * kCells> Labels() {
    std::array<Label, 2 * kCells> labels;
    for (int i = 1; i <= kCells; ++i) {
        const QChar digit('0' + (i - 1));
        // Columns fill slots 0-9 and rows 10-19; digit 0 lands at twips (680, 200) and (200, 600).
        labels[i - 1] = Label{Pixels(kCellTwips * i + 180, 200), digit};
        labels[kCells + i - 1] = Label{Pixels(200, kCellTwips * i + 100), digit};
    }
    return labels;
}

std::array<QLine, 2> MarkLines(int x, int y) {
    const int left = kCellTwips * (x + 1);
    const int top = kCellTwips * (y + 1);
    const int right = left + kCellTwips;
    const int bottom = top + kCellTwips;
    return {LineInTwips(left, top, right, bottom), LineInTwips(right, top, left, bottom)};
}

}  // namespace ui::grid
