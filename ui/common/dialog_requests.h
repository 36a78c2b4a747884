// What the main window hands its two dialogs when it opens them, by value, and what they hand
// back. No dialog reads another window's widgets.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/item_database.h"
#include "document/stash_document.h"
#include "ui/common/page.h"

class QWidget;

namespace ui {

// The row of the active list that a dialog starts from.
struct SelectedItem {
    Page page;                  // the page shown when the dialog was opened
    QString stashItemHex;       // page Stash: the selected stash row's item data
    core::DatabaseEntry entry;  // page Database: the selected database row
};

// Writes the copies into the open stash (record text, footprint, start column and row, count).
using ImportWrite = std::function<document::ImportOutcome(const std::string&, core::Footprint, int, int, int)>;

struct ImportRequest {
    ImportRequest(SelectedItem item, QString stashPath, ImportWrite write = {})
        : item(std::move(item)), stashPath(std::move(stashPath)), write(std::move(write)) {}

    SelectedItem item;
    QString stashPath;  // the open stash file
    // The main window's write through its document (backups, undo, the check against the bytes
    // shown); without one the window writes the file itself.
    ImportWrite write;
};

// One backup of the open stash as the restore dialog lists it.
struct BackupRow {
    std::string name;  // the backup's file name, for the restore
    QString time;      // local time
    QString records;   // "共有N件物品", or why it does not load
    QString size;
    friend bool operator==(const BackupRow&, const BackupRow&) = default;
};

// Opens the dialogs modally. Tests replace it to answer without showing a window.
class DialogLauncher {
public:
    virtual ~DialogLauncher() = default;
    // The details window; the new database row when the user saved, nothing when closed.
    virtual std::optional<core::DatabaseEntry> OpenDetails(QWidget* parent, const SelectedItem& item) = 0;
    // The import window; true when it completed a write to the stash file.
    virtual bool OpenImport(QWidget* parent, const ImportRequest& request) = 0;
    // The restore dialog over rows (newest first); the row picked, nothing when cancelled.
    virtual std::optional<std::size_t> ChooseBackup(QWidget* parent, const std::vector<BackupRow>& rows) = 0;
};

}  // namespace ui
