/*
 * Tests the candidate corners in order with the window's full size; the first fit wins, and a
 * corner is clamped onto the screen just when none fits.
 */
#include "ui/import_window/window_placement.h"

#include <algorithm>

namespace ui {
namespace {

constexpr int kGap = 8;

// QRect's right() is left + width - 1, hence the + 1. The inner max keeps clamp's bounds ordered
// when the window is larger than the screen, which pins it to the left or top edge.
QPoint OntoScreen(QPoint corner, QSize size, QRect screen) {
    const int x = std::clamp(corner.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    const int y = std::clamp(corner.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

}  // namespace

QPoint PlaceBesideGrid(QRect grid, QRect preferred, QRect mainWindow, QSize size, QRect screen) {
    const QPoint candidates[] = {
        preferred.topLeft(),
        QPoint(mainWindow.right() + 1 + kGap, mainWindow.top()),
        QPoint(mainWindow.left() - kGap - size.width(), mainWindow.top()),
    };
    for (const QPoint corner : candidates) {
        const QRect place(corner, size);
        if (screen.contains(place) && !place.intersects(grid)) return corner;
    }
    QPoint corner = OntoScreen(preferred.topLeft(), size, screen);
    if (QRect(corner, size).intersects(grid)) corner = OntoScreen(QPoint(grid.right() + 1, corner.y()), size, screen);
    return corner;
}

}  // namespace ui
