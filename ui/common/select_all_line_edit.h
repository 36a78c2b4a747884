// A text box that selects its whole text whenever it takes focus, by mouse as by keyboard, so
// that what the user types replaces the number shown.
#pragma once

#include <QLineEdit>

namespace ui {

class SelectAllLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit SelectAllLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace ui
