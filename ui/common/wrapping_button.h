// A push button whose caption wraps onto several lines when it is wider than the button, as the
// long Chinese captions of the main window need. Neither default nor auto-default, so Enter
// never presses it.
#pragma once

#include <QPushButton>

namespace ui {

class WrappingButton final : public QPushButton {
    Q_OBJECT
public:
    explicit WrappingButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui
