/*
 * Translates a key event and the current focus cell into an action for the grid, changing nothing
 * itself. Record moves, select-all and focus moves return early; the remaining keys are gathered
 * into one action, so that a single check can turn their auto-repeats into Repeat.
 */
#include "ui/main_window/grid_keys.h"

#include <QKeyEvent>
#include <algorithm>
#include <optional>

#include "ui/common/keys.h"
#include "ui/main_window/grid_geometry.h"

namespace ui {
namespace {

// The modifiers the user held; the keypad's own one (its arrows, its Enter) is none of them.
Qt::KeyboardModifiers HeldModifiers(const QKeyEvent& event) { return event.modifiers() & ~Qt::KeypadModifier; }

std::optional<QPoint> ArrowStep(int key) {
    switch (key) {
        case Qt::Key_Left: return QPoint(-1, 0);
        case Qt::Key_Right: return QPoint(1, 0);
        case Qt::Key_Up: return QPoint(0, -1);
        case Qt::Key_Down: return QPoint(0, 1);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<QPoint> RecordMoveStep(const QKeyEvent& event) {
    // The held modifiers must be exactly Alt; Alt+Shift+arrow is no record move.
    if (HeldModifiers(event) != Qt::AltModifier) return std::nullopt;
    return ArrowStep(event.key());
}

GridKey GridKeyFor(const QKeyEvent& event, QPoint focusCell) {
    const Qt::KeyboardModifiers held = HeldModifiers(event);
    if (const std::optional<QPoint> step = RecordMoveStep(event)) return {GridKeyAction::MoveRecords, focusCell, *step};
    if (event.matches(QKeySequence::SelectAll)) return {GridKeyAction::SelectAll, focusCell, {}};
    // An arrow with any modifier held falls through here and ends as None.
    if (const std::optional<QPoint> step = ArrowStep(event.key()); step && held == Qt::NoModifier) {
        const QPoint moved = focusCell + *step;
        // Clamping keeps the action MoveFocus even at an edge: Right on (9, 4) gives (9, 4) again,
        // so the key still counts as the grid's.
        return {GridKeyAction::MoveFocus,
                QPoint(std::clamp(moved.x(), 0, grid::kCells - 1), std::clamp(moved.y(), 0, grid::kCells - 1)),
                {}};
    }
    GridKeyAction action = GridKeyAction::None;
    // The main key and the keypad's Enter have different key codes.
    const bool returnKey = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (IsPlainReturn(event) || (event.key() == Qt::Key_Space && held == Qt::NoModifier)) {
        action = GridKeyAction::Pick;
    } else if (returnKey && held == Qt::ControlModifier) {
        action = GridKeyAction::Open;
    } else if (event.key() == Qt::Key_F10 && held == Qt::ShiftModifier) {
        action = GridKeyAction::ContextMenu;
    }
    // Reached after the arrows have returned, so they keep repeating. Keys that mean nothing to
    // the grid stay None even when held.
    if (action != GridKeyAction::None && event.isAutoRepeat()) action = GridKeyAction::Repeat;
    return {action, focusCell, {}};
}

}  // namespace ui
