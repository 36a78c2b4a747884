// Where the grid view draws, in twips and in the pixels they become: 10 x 10 cells of 500 twips
// behind a 500-twip band of labels on the top and on the left.
#pragma once

#include <QChar>
#include <QLine>
#include <QPoint>
#include <array>

namespace ui::grid {

inline constexpr int kCellTwips = 500;
inline constexpr int kSurfaceTwips = 5535;
inline constexpr int kCells = 10;

// The ten horizontal and ten vertical lines: y (or x) = 500, 1000, ... 5000, each from 500 to
// 5500. There is no line at 5500, so column 9 has no right edge and row 9 no bottom edge.
std::array<QLine, 2 * kCells> GridLines();

struct Label {
    QPoint TopLeft;  // in pixels
    QChar Digit;
};

// "0" to "9" above the columns, then "0" to "9" left of the rows, at whole pixels.
std::array<Label, 2 * kCells> Labels();

// The two diagonals of cell (x, y), in pixels. Cells outside 0-9 fall where their coordinates
// put them, past the surface's edge and so out of sight.
std::array<QLine, 2> MarkLines(int x, int y);

}  // namespace ui::grid
