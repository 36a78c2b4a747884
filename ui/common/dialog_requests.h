// What the main window hands its two dialogs when it opens them, by value, and what they hand
// back. No dialog reads another window's widgets.
#pragma once

#include <QRect>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/item_database.h"
#include "core/import/apply_import.h"
#include "core/import/import_plan.h"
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

    // Shows the window's plan on the grid, or takes it off (nothing), and answers how many of
    // the planned cells would cover existing items. Without it nothing is shown.
    std::function<int(const std::optional<core::ImportPlan>&)> showPlan = {};
    // Carries out the import on the stash the user sees. Without it the import is built on the
    // file at stashPath as it is now.
    std::function<core::ApplyImportResult(std::string_view recordText, core::Footprint size, int StartX, int StartY,
                                          int count)>
        confirm = {};
    // On the screen: the grid, which the window must not cover, and where it would best go.
    QRect gridArea = {};
    QRect preferredArea = {};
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
