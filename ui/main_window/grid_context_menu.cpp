/*
 * Adjusts the grid's selection just before a context menu opens. The event filter finds the cell
 * under the pointer, asks the supplied callbacks what covers it and what is selected, and applies
 * the list SelectionForMenuAt works out.
 */
#include "ui/main_window/grid_context_menu.h"

#include <QContextMenuEvent>
#include <algorithm>

#include "ui/main_window/stash_grid_view.h"

namespace ui {

std::vector<std::size_t> SelectionForMenuAt(std::span<const std::size_t> covering, std::span<const std::size_t> selected) {
    // The first selected record under the pointer leads the selection as it is.
    for (const std::size_t record : covering) {
        // With covering {4, 7} and selected {2, 7, 9}, 4 is skipped and the result is {7, 2, 9}:
        // same records, new leader.
        if (std::ranges::find(selected, record) == selected.end()) continue;
        std::vector<std::size_t> kept{record};
        for (const std::size_t other : selected) {
            if (other != record) kept.push_back(other);
        }
        return kept;
    }
    if (covering.empty()) return {};
    return {covering.front()};
}

GridContextMenu::GridContextMenu(StashGridView& grid, Parts parts) : QObject(&grid), grid_(grid), parts_(std::move(parts)) {
    // Qt calls the filter installed last first, which is why this object has to be made after the
    // grid's other watchers.
    grid_.installEventFilter(this);
}

bool GridContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &grid_ || event->type() != QEvent::ContextMenu) return false;
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    if (menu->reason() == QContextMenuEvent::Keyboard) return false;
    const std::optional<QPoint> cell = grid_.CellAt(menu->pos());
    // A pointer outside the cells counts as covering nothing, which clears the selection.
    const std::vector<std::size_t> covering = cell ? parts_.coveringAt(*cell) : std::vector<std::size_t>();
    const std::vector<std::size_t> selected = parts_.selected();
    parts_.select(SelectionForMenuAt(covering, selected));
    return false;  // the menu shows as it always does
}

}  // namespace ui
