// Form1's grid controllers, each a small object of its own: the context menu that acts on the
// record pointed at, the keys that switch pages, the list of every key, and the badge naming
// the records off the grid.
#include <QTabBar>

#include "ui/main_window/grid_context_menu.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/off_grid_badge.h"
#include "ui/main_window/page_keys.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/shortcut_list.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {

void Form1::BuildGridControllers() {
    GridContextMenu::Parts menu;
    menu.coveringAt = [this](QPoint cell) {
        std::vector<std::size_t> listed;
        for (const std::uint32_t record : layout_.CoveringAt(cell.x(), cell.y())) {
            if (ShownStashRowOf(record)) listed.push_back(record);
        }
        return listed;
    };
    menu.selected = [this] { return SelectedRecords(); };
    menu.select = [this](std::span<const std::size_t> records) {
        lastCellClick_.reset();
        if (!records.empty()) ShowPage(Page::Stash);
        SelectRecords(records);
    };
    new GridContextMenu(*Pic_stash, std::move(menu));
    new PageKeys(*this, *SSTab1_tabs);
    new ShortcutList(*this, *Pic_stash, dialogs_);
    OffGridBadge::Parts badge;
    badge.selectOffGrid = [this] {
        ShowPage(Page::Stash);
        const std::vector<std::uint32_t>& offGrid = layout_.OffGridRecords();
        SelectRecords(std::vector<std::size_t>(offGrid.begin(), offGrid.end()));
    };
    badge.toolTip = [this] { return GridToolTip(std::nullopt); };  // the border's
    new OffGridBadge(*Pic_stash, std::move(badge));
}

}  // namespace ui
