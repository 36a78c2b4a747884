#include "ui/common/keys.h"

#include <QKeyEvent>

namespace ui {

bool IsPlainReturn(const QKeyEvent& event) {
    const bool returnKey = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // The keypad's Enter arrives with the keypad modifier; that one is no modifier the user held.
    return returnKey && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace ui
