// Driving the details and import windows as a user does: picks in their drop-down lists with
// the keyboard, the real windows caught once they are shown modally, and their layout read back.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "main_window_fixture.h"
#include "ui/common/twips.h"

namespace testing_support {

// Picks text in a drop-down list with the keyboard: Home, then Down to the entry. Every step
// is a pick of its own, as it is for the user.
inline void Pick(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable("no entry " + text));
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), text);
}

// Runs act on the modal window of type Window once the next exec() has shown it. Whatever
// else is modal then is closed, so that a wrong window fails the test instead of hanging it.
template <typename Window>
void WhenShownModally(std::function<void(Window&)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<Window*>(modal);
        if (window == nullptr) {
            if (modal != nullptr) modal->close();
            QFAIL("the expected window was not shown modally");
        }
        act(*window);
        // An action that leaves the window open (a refused save, say) ends the modal loop here.
        if (window->isVisible()) window->close();
    });
}

// The entries of a drop-down list, in order.
inline QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}

// The names of window's own controls that take focus, in the order Tab visits them from the
// control named first.
inline QStringList TabOrder(QWidget* window, const char* first) {
    QStringList names;
    QWidget* start = window->findChild<QWidget*>(QString::fromLatin1(first));
    QWidget* w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == window) names << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start);
    return names;
}

// The control named control sits at twips (left, top, width, height) and shows caption; a
// button is neither default nor auto-default, so Return presses the focused button only.
inline void VerifyControl(const QWidget& window, const QString& control, const QString& caption, const QRect& twips) {
    const QWidget* widget = window.findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable("no control " + control));
    QCOMPARE(widget->geometry(), ui::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (const auto* label = qobject_cast<const QLabel*>(widget)) QCOMPARE(label->text(), caption);
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

}  // namespace testing_support
