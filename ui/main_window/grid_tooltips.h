// The texts that tell which items the grid and the stash list show: for a cell, the records
// covering it; for the border around the grid, the records whose cell lies outside it; for a
// list row, the record's name and hex.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "core/database/entry_table.h"
#include "core/grid/grid_layout.h"
#include "core/stash/stash_file.h"

namespace ui {

inline constexpr int kMaxNamesInToolTip = 10;

// What the tooltips need to know of the open stash.
struct StashView {
    std::span<const std::uint8_t> Bytes;
    std::span<const core::StashItem> Items;
    const core::GridLayout& Layout;
    const core::EntryTable& Entries;
};

// The name of a record: its entry's name, or "未知物品".
QString RecordName(const StashView& view, std::size_t record);

// "伊斯 (3, 5) 1X1" a line per record covering the cell, "重叠" above them when there are two or
// more, at most ten of them and then "…等N件"; empty for an empty cell.
QString CellToolTip(const StashView& view, int x, int y);

// The records outside the 10 x 10 grid, the same way; empty when there are none.
QString BorderToolTip(const StashView& view);

// The record's name, then its hex as the list shows it.
QString RowToolTip(const StashView& view, std::size_t record);

}  // namespace ui
