// The push button of every window: its caption wraps onto several lines when it is wider than
// the button, as the long Chinese captions of the main window need. Return and Enter press it
// while it has the focus, once per key press, as Space does. It is never a default button, so
// Return with the focus anywhere else presses nothing.
#pragma once

#include <QPushButton>

namespace ui {

class WrappingButton final : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ui
