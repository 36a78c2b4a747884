// What the tool's two dialog windows share: a fixed frame without minimise and maximise
// buttons, a client area given in twips, controls placed in twips, and no default or cancel
// button: Return presses the focused button only (see WrappingButton), and Escape does nothing.
#pragma once

#include <QDialog>
#include <QRect>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;


namespace ui {

class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(const QString& caption, int widthTwips, int heightTwips, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // Gives a control its name and its place on the window.
    template <typename Control>
    static Control* Place(Control* control, const char* name, QRect place) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(place);
        return control;
    }

    // A multi-line box in which Tab moves on through the tab order, as in every other box.
    static QPlainTextEdit* MultiLineBox(QWidget* parent);
    // A drop-down list that only offers its entries, with nothing picked until the prefill.
    static QComboBox* DropDownList(QWidget* parent, const QStringList& entries);
};

}  // namespace ui
