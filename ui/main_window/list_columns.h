// The columns of the main window's two lists.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "core/database/entry_table.h"
#include "core/stash/stash_file.h"

namespace ui {

struct StashColumns {
    enum Column { X, Y, ItemData };
    static constexpr int kColumnCount = 3;
    static constexpr int kWidthsTwips[kColumnCount] = {400, 400, 3000};
    // Records longer than this show only their first kShownBytes as hex, then "…": the column
    // cuts the text long before, and a record of megabytes must not become megabytes of text
    // each time its row is painted. Copy, details and import always take the whole record.
    static constexpr std::size_t kShownBytes = 2048;
    static QString Header(int column);
    static QString Text(std::span<const std::uint8_t> record, const core::StashItem& item, int column);
    // The record's hex as the list shows it.
    static QString ShownHex(std::span<const std::uint8_t> record);
};

struct DatabaseColumns {
    enum Column { Name, Size, Description, Data };
    static constexpr int kColumnCount = 4;
    static constexpr int kWidthsTwips[kColumnCount] = {1440, 600, 1440, 1440};
    static QString Header(int column);
    static QString Text(const core::EntryView& entry, int column);
};

}  // namespace ui
