// What the main window hands its two dialogs when it opens them, by value, and what they hand
// back. No dialog reads another window's widgets.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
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
    QString stashItemSize = {};  // page Stash: the footprint of the entry naming the record, if any
    int copiesInStash = -1;      // records of the open stash with the item's template; -1: no stash open
};

struct ImportRequest {
    SelectedItem item;
    QString stashPath;  // the open stash file

    // Shows the window's plan on the grid, or takes it off (nothing), and answers how many of
    // the planned cells would cover existing items. Without it nothing is shown.
    std::function<int(const std::optional<core::ImportPlan>&)> showPlan = {};
    // Carries out the import on the stash the user sees. Without it the import is built on the
    // file at stashPath as it is now.
    // freeOnly: only places whose whole footprint is free, as freePlaces gives them.
    std::function<core::ApplyImportResult(std::string_view recordText, core::Footprint size, int StartX, int StartY,
                                          int count, bool freeOnly)>
        confirm = {};
    // The import's places from a start cell whose whole footprint is free on the grid shown, in
    // placement order. Without it every place counts as free.
    std::function<std::vector<core::Cell>(core::Footprint size, int StartX, int StartY)> freePlaces = {};
    // On the screen: the grid, which the window must not cover, and where it would best go.
    QRect gridArea = {};
    QRect preferredArea = {};
};

// One state of the open stash's history as the history view lists it: a backup (or, when
// comparing, another file).
struct BackupRow {
    std::string name;  // the backup's file name, for the restore; empty when only the file holds the state
    QString time;      // local time
    QString records;   // "共有N件物品", or why it does not load
    QString size;
    QString summary = {};  // the state: "当前", or what happened after it ("删除 圆盾 (6,1) 之前")
    bool current = false;  // the state the file holds: nothing to restore
    friend bool operator==(const BackupRow&, const BackupRow&) = default;
};

// How a state differs from the stash open now, as the history view lists it.
struct StateDifference {
    QString counts;     // "与当前相比：新增2件，删除1件"
    QStringList lines;  // record by record, by name
    friend bool operator==(const StateDifference&, const StateDifference&) = default;
};

// The history view: the states to pick from, each previewed on the grid when selected.
struct HistoryRequest {
    std::vector<BackupRow> rows;  // newest first
    // Shows a row's state on the grid, what it would add outlined green and what it would remove
    // red, or takes the preview off (nothing); answers the difference. Without it nothing shows.
    std::function<StateDifference(std::optional<std::size_t> row)> preview = {};
    // On the screen, as for the import window.
    QRect gridArea = {};
    QRect preferredArea = {};
};

// A tidy-up shown on the grid, to be confirmed: what it moves, and the records it leaves.
struct TidyRequest {
    int moving = 0;           // records that get a new cell
    QStringList leftAlone;    // records that fit nowhere or lie off the grid, one line each
    int noRoom = 0;           // of those, the ones that fit nowhere
    QRect gridArea = {};      // on the screen, as for the import window
    QRect preferredArea = {};
};

// Entries about to be merged into the database (from another player's file or the clipboard),
// to be confirmed: what is added (with its name as it will be) and what is skipped.
struct MergeRequest {
    QString summary;  // "新增N件，跳过M件重复"
    QStringList added;
    QStringList skipped;
};

// Opens the dialogs modally. Tests replace it to answer without showing a window.
class DialogLauncher {
public:
    virtual ~DialogLauncher() = default;
    // The details window; the new database row when the user saved, nothing when closed.
    virtual std::optional<core::DatabaseEntry> OpenDetails(QWidget* parent, const SelectedItem& item) = 0;
    // The import window; true when it completed a write to the stash file.
    virtual bool OpenImport(QWidget* parent, const ImportRequest& request) = 0;
    // The history view over the request's rows, beside the grid; the row picked with "恢复",
    // nothing when closed.
    virtual std::optional<std::size_t> ChooseBackup(QWidget* parent, const HistoryRequest& request) = 0;
    // The same view over another file's one row, read only.
    virtual void ShowComparison(QWidget* parent, const HistoryRequest& request) = 0;
    // The tidy-up's confirmation ("应用" or "取消"), beside the grid that previews it; true to apply.
    virtual bool ConfirmTidy(QWidget* parent, const TidyRequest& request) = 0;
    // The merge's preview ("合并" or "取消"); true to merge.
    virtual bool ConfirmMerge(QWidget* parent, const MergeRequest& request) = 0;
};

}  // namespace ui
