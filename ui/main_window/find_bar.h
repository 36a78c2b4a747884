// The find bar shown over a list on request (Ctrl+F): what to look for, how many rows match
// ("N件"), and a close button; Escape closes it as well. It only reports: the window filters.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {

class FindBar final : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QString Text() const;
    void SetMatchCount(int count);
    // Shows the bar with its text selected and the focus in it.
    void Open();

    QLineEdit* Field;
    QLabel* Count;
    QToolButton* Close;

signals:
    void textChanged(const QString& text);
    // The close button or Escape: the window hides the bar and shows every row again.
    void closeRequested();
};

}  // namespace ui
