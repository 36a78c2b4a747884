// Where the import window opens: beside the grid, never over it, so that the preview it paints
// there stays in sight.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui {

// The top-left corner for a window of the given size (frame included): the preferred area's
// corner (the list area, right of the grid), else right of the main window, else left of it,
// whichever lies wholly on the screen and off the grid. On a screen too small for all of them,
// the preferred corner moved onto the screen and, where it would then cover the grid, pushed
// right of it as far as the screen allows.
QPoint PlaceBesideGrid(QRect grid, QRect preferred, QRect mainWindow, QSize size, QRect screen);

}  // namespace ui
