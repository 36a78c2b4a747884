// Driving a window from the keyboard as a user does: the window active, a control given the
// focus as Tab gives it, and keys sent to whatever has the focus, held down when asked.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace testing_support {

// A key as the platform reports it: the keypad's Enter comes with the keypad modifier.
struct Key {
    Qt::Key code;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

inline const Key kReturn{Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
inline const Key kEnter{Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r")};
inline const Key kEscape{Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")};
inline const Key kCopy{Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03")};

// Shows window, makes it the active window and gives control the focus.
inline void FocusOn(QWidget* window, QWidget* control) {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    control->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
}

// Holds key down on the focused control: one press, two repeats of it, one release, all sent
// to that control even when the press closed its window. A control that ignores the key leaves
// it to the widgets around it, as it does for the user.
inline void HoldKey(const Key& key) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing has the focus");
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, key.code, key.modifiers, key.text, repeat);
        QApplication::sendEvent(focus, &event);
    };
    send(QEvent::KeyPress, false);
    send(QEvent::KeyPress, true);
    send(QEvent::KeyPress, true);
    send(QEvent::KeyRelease, false);
}

}  // namespace testing_support
