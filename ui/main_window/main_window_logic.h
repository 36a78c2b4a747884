// The main window's decisions, apart from its widgets: which list a command works on, what
// it takes from the selected row, and what each outcome of a load does to list, grid, page and
// buttons.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/import/apply_import.h"
#include "core/stash/stash_file.h"
#include "document/stash_document.h"
#include "ui/common/page.h"
#include "ui/main_window/database_model.h"
#include "ui/main_window/list_columns.h"
#include "ui/main_window/stash_table_model.h"

namespace ui {

// The text the copy command puts on the clipboard: the item data of the selected stash row
// on page 0, the data of the selected database row otherwise. Nothing when the active list
// has no selected row.
std::optional<QString> TextToCopy(Page page, const StashTableModel& stash, const DatabaseModel& database,
                                  std::optional<int> selectedRow);

// Removes the selected row of the active list; false when there is none.
bool RemoveSelectedRow(Page page, StashTableModel& stash, DatabaseModel& database, std::optional<int> selectedRow);

// The row of rows holding an entry equal to selected, the nearest to oldRow; nothing when no
// row holds it any more. Keeps the selection on its entry when the list is refilled.
std::optional<int> RowOfEntryNear(const core::EntryTable& rows, const core::DatabaseEntry& selected, int oldRow);

// What a load does, by the scan's outcome.
struct LoadOutcome {
    bool redrawGrid;   // DrawGrid before the marks (false: the grid keeps what it showed)
    bool markItems;    // a mark for every record found
    bool fillList;     // the records become the stash list's rows (otherwise it is emptied)
    QString message;   // shown with the title "QX7"
    bool loaded;       // select the first row, show page 0, enable clear and import
};
LoadOutcome DescribeLoad(const core::ScanResult& result);

// An import through the stash's document as the import window reads an import's result: a
// backup or lock failure shows as a write that failed with its cause.
core::ApplyImportResult ToApplyImportResult(const document::ImportOutcome& outcome, const QString& stashPath);

}  // namespace ui
