// Form1, the main window: the grid view on the left, six command buttons, the path of the open
// stash file and the two-page list area with the stash list and the item database.
#pragma once

#include <QPoint>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/grid/grid_layout.h"
#include "core/identify/template_index.h"
#include "core/import/apply_import.h"
#include "core/import/import_plan.h"
#include "core/search/item_search.h"
#include "core/stash/stash_file.h"
#include "document/item_database.h"
#include "document/stash_document.h"
#include "ui/common/dialog_requests.h"
#include "ui/common/page.h"
#include "ui/main_window/database_model.h"
#include "ui/main_window/grid_picture.h"
#include "ui/main_window/list_columns.h"
#include "ui/main_window/row_filter_model.h"
#include "ui/main_window/stash_table_model.h"
#include "ui/main_window/state_preview.h"
#include "ui/main_window/step_message.h"

class QAction;
class QMimeData;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace ui {

class FindBar;
class RowListView;
class StashGridView;
class UserDialogs;

class Form1 final : public QWidget {
    Q_OBJECT
public:
    // appDir: the folder of database.txt, ending in a separator. The dialogs and the launcher
    // must outlive the window.
    Form1(std::filesystem::path appDir, UserDialogs& dialogs, DialogLauncher& launcher, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up: loads the item database (creating it with its seed entry when missing).
    void Form_Load();
    // The same with the database read on another thread, so that the window shows meanwhile;
    // the list fills once the reading is done, and commands that change the database wait for it.
    void Form_LoadInBackground();
    // The tool's start-up: the same, but the reading begins once the window has been painted,
    // so that it does not compete with the first paint for the processor and the memory. A
    // command that needs the database before then reads it at once.
    void Form_LoadOncePainted();
    // False while the database is read in the background or waits for the first paint.
    bool DatabaseLoaded() const { return !databaseReadWaitsForPaint_ && !pendingDatabase_.valid(); }

    void Cmd_open_Click();
    void Cmd_copy_Click();
    void Cmd_del_Click();
    void Cmd_clear_Click();
    void Cmd_insert_Click();
    void Cmd_exit_Click();
    void LV_stash_DblClick();
    void LV_database_DblClick();
    // "撤销" (Ctrl+Z), "重做" (Ctrl+Y, Ctrl+Shift+Z) and "从备份恢复…", in the context menus of
    // the stash list and the grid. The restore opens the history view beside the grid, which
    // previews the selected backup's state on it. "与其他文件比较…", in the grid's menu, shows
    // another stash file there the same way, read only.
    void Act_undo_Click();
    void Act_redo_Click();
    void Act_restore_Click();
    void Act_compare_Click();

    // Item by item, each change one undo step. "从共享仓库删除" (Delete) removes the selected
    // records from the file; "删除全部相同物品（N件）" every record with the current one's
    // template; "取出到物品数据库" opens the details window for the current record and, once the
    // entry is saved, removes the record. Alt+arrows move the selected records by one cell.
    void Act_removeFromStash_Click();
    void Act_removeAllSame_Click();
    void Act_takeOut_Click();
    void MoveSelectedBy(QPoint step);
    // One copy of database entry entryIndex put in with its footprint at cell, as a drop of its
    // row on the grid does.
    void DropEntryAt(std::size_t entryIndex, QPoint cell);

    // Finding and placing. "查找…" (Ctrl+F) shows the find bar over the shown list: its text
    // filters both lists and fades the records on the grid that do not match. "在共享仓库中显示"
    // selects every record of the selected database entry's template; "导入到第一个空位" puts one
    // copy of the selected database entry at the first cell where it lies free; "整理共享仓库"
    // previews and, once confirmed, carries out a tidy-up that leaves no footprint overlapping.
    void Act_find_Click();
    void HideFindBar();
    bool Searching() const;
    void Act_showInStash_Click();
    void Act_importToFreeCell_Click();
    void Act_arrange_Click();

    // The collection, from the database list's menu: "合并其他数据库…" and "从剪贴板添加" add the
    // entries not already present (after a preview), "导出所选…" and "复制为文本" share the
    // selected entries, "查找重复" selects and "删除重复" removes every entry whose item an earlier
    // one already is. Each change is one merging save.
    // "编辑…" (F2): the details window on the selected entry, whose save replaces it in place.
    void Act_editEntry_Click();
    void Act_mergeDatabase_Click();
    void Act_exportSelected_Click();
    void Act_copyAsText_Click();
    void Act_pasteEntries_Click();
    void Act_findDuplicates_Click();
    void Act_removeDuplicates_Click();
    // The database rows selected (rows of DatabaseRows()), ascending.
    std::vector<int> SelectedDatabaseRows() const;

    // The details window's save: a new last row, saved to database.txt at once.
    void AddDatabaseEntry(core::DatabaseEntry entry);

    // The reload path: rereads the file named in TXT_fn without asking for it.
    void ReloadStash();

    // The open command once a file is chosen: from its dialog, the command line or a drop.
    void OpenChosenFile(const QString& path);

    Page ShownPage() const;
    void ShowPage(Page page);
    std::optional<int> SelectedRow(Page page) const;

    // The widgets, by the names the rest of the program and the tests use.
    QLineEdit* TXT_fn;
    QPushButton* Cmd_open;
    StashGridView* Pic_stash;
    QWidget* SSTab1;
    QTabBar* SSTab1_tabs;
    RowListView* LV_stash;
    QPushButton* Cmd_copy;
    RowListView* LV_database;
    QPushButton* Cmd_del;
    QPushButton* Cmd_insert;
    QPushButton* Cmd_clear;
    QPushButton* Cmd_exit;
    QAction* Act_undo;
    QAction* Act_redo;
    QAction* Act_restore;
    QAction* Act_compare;
    QAction* Act_removeFromStash;
    QAction* Act_removeAllSame;
    QAction* Act_takeOut;
    FindBar* Bar_find;
    QAction* Act_find;
    QAction* Act_showInStash;
    QAction* Act_importToFreeCell;
    QAction* Act_arrange;
    QAction* Act_editEntry;
    QAction* Act_mergeDatabase;
    QAction* Act_exportSelected;
    QAction* Act_copyAsText;
    QAction* Act_pasteEntries;
    QAction* Act_findDuplicates;
    QAction* Act_removeDuplicates;
    QAction* Act_undoDatabase;
    QAction* Act_redoDatabase;

    // The open stash: its bytes, its changes, and the file followed on disk.
    const document::StashDocument& Document() const { return document_; }

    StashTableModel& StashRows() { return stashModel_; }
    DatabaseModel& DatabaseRows() { return databaseModel_; }
    // The rows the lists show: those of the models above that the find bar leaves.
    const RowFilterModel& ShownStashRows() const { return stashFilter_; }
    const RowFilterModel& ShownDatabaseRows() const { return databaseFilter_; }
    // How many records of the open stash have the template of database entry entryIndex.
    int CopiesInStash(std::size_t entryIndex) const;

    // Which records of the open stash cover which grid cells, with their names; empty unless
    // the stash page lists the file's records.
    const core::GridLayout& Layout() const { return layout_; }
    // The record the stash list's selected row stands for (its current row, when several are
    // selected).
    std::optional<std::size_t> SelectedRecord() const;
    // Every record selected in the stash list, in file order.
    std::vector<std::size_t> SelectedRecords() const;
    // Selects exactly these records' rows; the first becomes the current row.
    void SelectRecords(std::span<const std::size_t> records);

    // A click on a grid cell: shows the stash page and selects the row of the first record
    // covering the cell, or of the next one after the selected record, round again.
    void Pic_stash_CellClick(QPoint cell);
    // A double-click on a grid cell: opens the details window for the record it selected.
    void Pic_stash_CellDblClick(QPoint cell);

protected:
    // Form_Unload: every close saves the database first; closing is never refused.
    void closeEvent(QCloseEvent* event) override;
    // The first paint begins a database reading that waits for it (Form_LoadOncePainted).
    void paintEvent(QPaintEvent* event) override;
    // A file dropped on the window opens as if chosen in the open command's dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Counts the copies of the current item for "删除全部相同物品（N件）" as a context menu opens.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void BeginDatabaseRead();
    void BuildStashActions();
    void BuildEditActions();
    void ConnectGridGestures();
    // The grid's own controllers: its context menu, the page keys, the key list, the off-grid badge.
    void BuildGridControllers();
    // Ctrl+click: the first record at the cell joins the selection, or the first selected one
    // there leaves it. Shift+drag: the records whose own cells lie in cells are selected.
    void ToggleRecordAt(QPoint cell);
    void SelectRecordsIn(QRect cells);
    // A drag of records on the grid: the selection when the pressed cell holds a selected record,
    // else the record a click there picks.
    void StartRecordDrag(QPoint cell);
    void ShowRecordDrag(std::optional<QPoint> cell);
    void FinishRecordDrag(std::optional<QPoint> cell);
    void EndRecordDrag();
    // A database row dragged over the grid, and dropped.
    void ShowEntryDrop(std::optional<QPoint> cell, const QMimeData* data);
    void DropEntry(QPoint cell, const QMimeData* data);
    void MoveRecords(std::span<const std::size_t> records, QPoint step);
    void RemoveRecords(std::vector<std::size_t> records);
    // An edit's outcome: shown quietly when written, with reselect selected afterwards; else its
    // message. from: for each record after the edit, the record it was (see GridLayout::AfterEdit).
    void ShowEdit(const QString& action, core::EditRefusal refusal, const core::backup::CommitResult& commit,
                  const std::vector<std::size_t>& reselect, std::vector<std::size_t> from);
    void UpdateEditActions();
    void UpdateRemoveAllSameCaption();
    void FinishFormLoad();
    // Ends a reading in the background, waiting for it when it is still under way.
    void WaitForDatabase();
    void ShowDatabaseOpening(const document::DatabaseOpening& opening);
    std::function<bool()> LfQuestion();
    void ShowDatabaseChangedOutside();
    // Tells a failed save once in a row; a save that worked ends the row.
    void TellDatabaseSaveFailed(const document::SaveError& error);
    enum class LoadShown { WithMessage, Quietly };
    // Shows a file just read in the list and on the grid. With its message, as the open command
    // and its reload path do; quietly, keeping the page and the selected record, when the file
    // changed outside the tool. step: the message names the step an undo or redo took.
    void ShowLoad(core::SnapshotPtr snapshot, LoadShown shown, std::optional<StepTaken> step = std::nullopt);
    void OnStashChanged(const core::SnapshotPtr& snapshot, document::ChangeOrigin origin);
    // A command's change of the stash: the reload path when written, otherwise its message.
    void ShowCommit(const QString& action, const core::backup::CommitResult& result,
                    std::optional<StepTaken> step = std::nullopt);
    void UpdateStashActions();
    int ShowImportPlan(const std::optional<core::ImportPlan>& plan);
    // The history view's preview: a state shown on the grid in place of the stash, with how it
    // differs from it; nothing takes it off.
    StateDifference ShowStatePreview(const core::StashSnapshot* state);
    // The history view, beside the grid, over rows whose states statesOf reads.
    HistoryRequest HistoryRequestFor(std::vector<BackupRow> rows,
                                     std::function<core::SnapshotPtr(std::size_t row, QString& why)> statesOf);
    core::ApplyImportResult ImportOntoShownStash(std::string_view recordText, core::Footprint size, int StartX,
                                                 int StartY, int count, bool freeOnly);
    void SetStashCommandsEnabled(bool enabled);
    // Rows of the models, as the lists show them through the find bar's filter (invalid when
    // filtered out), and back.
    QModelIndex ShownStashIndex(int row) const;
    int StashModelRow(const QModelIndex& shown) const;
    // The list's row (as shown) of a record; nothing when removed from the list or hidden.
    std::optional<int> ShownStashRowOf(std::size_t record) const;
    void SelectStashRow(int row);
    void SelectDatabaseRow(int row);
    void BuildCollectionActions();
    void BuildDatabaseHistoryActions();
    // Ctrl+Z and Ctrl+Y to the history of the page shown.
    void GiveUndoKeysToShownPage();
    void UpdateDatabaseActions();
    void TakeDatabaseStep(bool undo);
    void SelectDatabaseRows(std::span<const int> rows);
    std::vector<core::DatabaseEntry> SelectedDatabaseEntries() const;
    // The list refilled from the database as it now stands, after a change of many rows.
    void ShowDatabaseAsSaved();
    // Entries of another player's, merged after the user saw what would be added.
    void MergeEntries(const std::vector<core::DatabaseEntry>& theirs);
    // The rows where entries just added stand now.
    std::vector<int> RowsOfAdded(const std::vector<core::DatabaseEntry>& added) const;
    // The find bar: where it and the lists go, and the search run again after a change.
    void BuildFindActions();
    void PlaceFindBar();
    void ApplySearch();
    void ApplyStashSearch();
    // Runs refilter, which resets the stash list, and selects again what was selected.
    void KeepingStashSelection(const std::function<void()>& refilter);
    void ApplyDatabaseSearch();
    // The records of database entry entryIndex's template; empty when none or when its data is
    // no record.
    std::vector<std::size_t> RecordsOfEntry(std::size_t entryIndex) const;
    QString DatabaseToolTip(std::size_t entryIndex) const;
    std::vector<core::Cell> FreePlacesFor(core::Footprint size, int startX, int startY) const;
    std::optional<SelectedItem> ActiveSelection() const;
    void OpenDetailsFrom(Page page);
    void RebuildIdentification();
    void RebuildLayout();
    void UpdateGridPicture();
    QString GridToolTip(std::optional<QPoint> cell) const;
    QString RowToolTip(std::size_t record) const;
    void Form_Unload();

    std::filesystem::path appDir_;
    UserDialogs& dialogs_;
    DialogLauncher& launcher_;
    document::StashDocument document_;  // after appDir_, whose data folder holds its backups
    StashTableModel stashModel_;
    DatabaseModel databaseModel_;
    RowFilterModel stashFilter_;
    RowFilterModel databaseFilter_;
    QRect stashListPlace_;  // the lists' places without the find bar
    QRect databaseListPlace_;
    core::SearchIndex stashSearch_;  // of layout_'s records; stale after each rebuild
    core::SearchIndex databaseSearch_;
    bool stashSearchStale_ = true;
    bool databaseSearchStale_ = true;
    std::vector<std::uint8_t> stashMatches_;  // by record: whether it matches the find bar's text
    document::ItemDatabase database_;
    bool databaseFailureTold_ = false;  // the last save failed and the user was told
    bool databaseHistoryTold_ = false;  // the last save's step missed the history and the user was told
    bool reopening_ = false;
    bool unloaded_ = false;
    core::TemplateIndex templateIndex_;  // rebuilt whenever the database list changes
    core::GridLayout layout_;            // of the snapshot the stash list shows
    std::optional<std::pair<QPoint, std::size_t>> lastCellClick_;  // the cell last clicked and the record it picked
    std::optional<core::ImportPlan> shownPlan_;  // the import window's plan, previewed on the grid
    std::optional<StatePreview> statePreview_;   // the history view's state, shown on the grid in place of the stash
    std::future<document::DatabaseReading> pendingDatabase_;  // the database read in the background
    bool databaseReadWaitsForPaint_ = false;                  // Form_LoadOncePainted, before the first paint
    std::vector<GridName> gridNames_;                         // of layout_, written on the grid
    std::optional<std::vector<std::size_t>> editedFrom_;      // for the next RebuildLayout, after an edit
    // A drag on the grid: the records it moves, the cell it started from, the snapshot it was
    // started on (a file changed meanwhile ends it), and the outlines shown.
    std::vector<std::size_t> dragged_;
    QPoint dragFrom_;
    core::SnapshotPtr dragSnapshot_;
    std::vector<GridOutline> outlines_;
};

}  // namespace ui
