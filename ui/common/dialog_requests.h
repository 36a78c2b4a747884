// What the main window hands its two dialogs when it opens them, by value, and what they hand
// back. No dialog reads another window's widgets.
#pragma once

#include <QString>
#include <optional>

#include "core/database/item_database.h"
#include "ui/common/page.h"

class QWidget;

namespace ui {

// The row of the active list that a dialog starts from.
struct SelectedItem {
    Page page;                  // the page shown when the dialog was opened
    QString stashItemHex;       // page Stash: the selected stash row's item data
    core::DatabaseEntry entry;  // page Database: the selected database row
};

struct ImportRequest {
    SelectedItem item;
    QString stashPath;  // the open stash file
};

// Opens the dialogs modally. Tests replace it to answer without showing a window.
class DialogLauncher {
public:
    virtual ~DialogLauncher() = default;
    // The details window; the new database row when the user saved, nothing when closed.
    virtual std::optional<core::DatabaseEntry> OpenDetails(QWidget* parent, const SelectedItem& item) = 0;
    // The import window; true when it completed a write to the stash file.
    virtual bool OpenImport(QWidget* parent, const ImportRequest& request) = 0;
};

}  // namespace ui
