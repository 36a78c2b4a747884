// The keys the windows answer alike, wherever the focus is.
#pragma once

class QKeyEvent;

namespace ui {

// Return on the main keyboard or Enter on the keypad, with no modifier held.
bool IsPlainReturn(const QKeyEvent& event);

}  // namespace ui
