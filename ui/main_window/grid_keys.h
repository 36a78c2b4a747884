// What a key does on the grid view while it has the focus. The grid keeps a focus cell, which
// the arrow keys move; the other keys act on that cell as the mouse acts on the cell under it.
#pragma once

#include <QPoint>
#include <optional>

class QKeyEvent;

namespace ui {

enum class GridKeyAction {
    None,         // not a key of the grid's
    MoveFocus,    // the focus cell becomes GridKey::cell (the same cell at an edge)
    Pick,         // Return, Enter, Space: as a click on the focus cell
    Open,         // Ctrl+Return, Ctrl+Enter: as a double-click on the focus cell
    ContextMenu,  // Shift+F10 (the Menu key reaches the grid as a context-menu event)
    Repeat,       // a held key that acts once: nothing more, and no other control gets it
    MoveRecords,  // Alt+arrow: the selected records one cell that way (GridKey::step)
    SelectAll,    // Ctrl+A
};

struct GridKey {
    GridKeyAction action = GridKeyAction::None;
    QPoint cell;  // the focus cell after the key
    QPoint step;  // MoveRecords: the direction
};

// Alt+arrow's direction, wherever the selected records are moved from the keyboard.
std::optional<QPoint> RecordMoveStep(const QKeyEvent& event);

// Arrows move the focus cell one cell, never past the 10 x 10 grid, and repeat while held, as
// Alt+arrows do (each press one move of the records); the other keys act once per press, so a
// held key does not cycle through the records.
GridKey GridKeyFor(const QKeyEvent& event, QPoint focusCell);

}  // namespace ui
