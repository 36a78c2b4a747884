// The columns of the main window's two lists.
#pragma once

#include <QString>

#include "core/database/item_database.h"
#include "core/stash/stash_file.h"
#include "ui/common/record_table_model.h"

namespace ui {

struct StashColumns {
    enum Column { X, Y, ItemData };
    static constexpr int kColumnCount = 3;
    static constexpr int kWidthsTwips[kColumnCount] = {400, 400, 3000};
    static QString Header(int column);
    static QString Text(const core::StashItem& item, int column);
};

struct DatabaseColumns {
    enum Column { Name, Size, Description, Data };
    static constexpr int kColumnCount = 4;
    static constexpr int kWidthsTwips[kColumnCount] = {1440, 600, 1440, 1440};
    static QString Header(int column);
    static QString Text(const core::DatabaseEntry& entry, int column);
};

using StashModel = RecordTableModel<core::StashItem, StashColumns>;
using DatabaseModel = RecordTableModel<core::DatabaseEntry, DatabaseColumns>;

}  // namespace ui
