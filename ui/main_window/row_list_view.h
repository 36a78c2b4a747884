// A list of the main window shown as a table, one record per row, which also answers the
// keyboard: Return and Enter ask to open the selected row, as a double-click does, and Ctrl+C
// asks for the copy command. The view itself copies nothing: the window's copy command decides
// what goes on the clipboard and says so. Tab leaves the list for the next control.
#pragma once

#include <QPoint>
#include <QTableView>

namespace ui {

class RowListView final : public QTableView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

signals:
    // Return or Enter was pressed; the window opens the selected row, if there is one.
    void openRequested();
    // Ctrl+C (the platform's copy keys) was pressed.
    void copyRequested();
    // Alt+arrow: the selected records are to move one cell that way.
    void moveRequested(QPoint step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace ui
