// The grid's context menu acts on what the pointer is on: before the menu shows, a right-click
// makes the record under the pointer the current one, so that the menu's commands and counts
// are that record's. A selection of several records stays when the pointer is on one of them;
// on an empty cell nothing stays selected, and the commands on a record are disabled. A menu
// asked for from the keyboard (Shift+F10, the Menu key) acts on the selection as it is.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <span>
#include <vector>

namespace ui {

class StashGridView;

// The records to select, the current one first, for a right-click on a cell. covering: the
// records listed that cover the cell, the one a click would pick first; selected: the records
// selected now.
std::vector<std::size_t> SelectionForMenuAt(std::span<const std::size_t> covering, std::span<const std::size_t> selected);

class GridContextMenu final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        // The records listed that cover a cell, in the order a click picks them.
        std::function<std::vector<std::size_t>(QPoint cell)> coveringAt;
        std::function<std::vector<std::size_t>()> selected;
        // Selects exactly these records, the first current; none clears the selection.
        std::function<void(std::span<const std::size_t>)> select;
    };
    // Watches the grid's menu events; made after every other watcher of the grid, so that they
    // (the count in "删除全部相同物品（N件）") see the record pointed at.
    GridContextMenu(StashGridView& grid, Parts parts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StashGridView& grid_;
    Parts parts_;
};

}  // namespace ui
