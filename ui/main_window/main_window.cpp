#include "ui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <set>
#include <tuple>

#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "core/grid/plan_preview.h"
#include "core/identify/same_template.h"
#include "core/import/apply_import.h"
#include "ui/common/messages.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/dropped_files.h"
#include "ui/main_window/grid_picture.h"
#include "ui/main_window/grid_tooltips.h"
#include "ui/main_window/main_window_logic.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {

using core::files::ToPath;
using core::files::ToQString;

Form1::Form1(std::filesystem::path appDir, UserDialogs& dialogs, DialogLauncher& launcher, QWidget* parent)
    : QWidget(parent),
      appDir_(std::move(appDir)),
      dialogs_(dialogs),
      launcher_(launcher),
      document_(appDir_),
      database_(appDir_) {
    BuildWidgets();
    BuildStashActions();
    BuildEditActions();
    BuildFindActions();
    BuildCollectionActions();
    BuildDatabaseHistoryActions();
    ConnectGridGestures();
    BuildGridControllers();
    setAcceptDrops(true);
    connect(&document_, &document::StashDocument::snapshotChanged, this, &Form1::OnStashChanged);
    // Another program's change that stays unreadable is told as the reload path would tell it.
    connect(&document_, &document::StashDocument::followFailed, this, [this](const core::files::FileError& error) {
        dialogs_.ShowMessage(this, messages::CannotReadStash(TXT_fn->text(), error), messages::kOpenTitle);
    });
    connect(Cmd_open, &QPushButton::clicked, this, &Form1::Cmd_open_Click);
    connect(Cmd_copy, &QPushButton::clicked, this, &Form1::Cmd_copy_Click);
    connect(Cmd_del, &QPushButton::clicked, this, &Form1::Cmd_del_Click);
    connect(Cmd_clear, &QPushButton::clicked, this, &Form1::Cmd_clear_Click);
    connect(Cmd_insert, &QPushButton::clicked, this, &Form1::Cmd_insert_Click);
    connect(Cmd_exit, &QPushButton::clicked, this, &Form1::Cmd_exit_Click);
    connect(LV_stash, &QTableView::doubleClicked, this, &Form1::LV_stash_DblClick);
    connect(LV_database, &QTableView::doubleClicked, this, &Form1::LV_database_DblClick);
    // The keyboard's way to the same handlers: Return on a row, Ctrl+C in a list.
    connect(LV_stash, &RowListView::openRequested, this, &Form1::LV_stash_DblClick);
    connect(LV_database, &RowListView::openRequested, this, &Form1::LV_database_DblClick);
    connect(LV_stash, &RowListView::copyRequested, this, &Form1::Cmd_copy_Click);
    connect(LV_database, &RowListView::copyRequested, this, &Form1::Cmd_copy_Click);
    connect(SSTab1_tabs, &QTabBar::currentChanged, this, [this](int index) {
        LV_stash->setVisible(index == 0);
        LV_database->setVisible(index != 0);
    });
    connect(&database_, &document::ItemDatabase::changedOutside, this, &Form1::ShowDatabaseChangedOutside);

    // Names and footprints follow the database list, whoever changes it.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(&databaseModel_, signal, this, &Form1::RebuildIdentification);
    }
    connect(&databaseModel_, &QAbstractItemModel::modelReset, this, &Form1::RebuildIdentification);
    connect(LV_stash->selectionModel(), &QItemSelectionModel::selectionChanged, this, &Form1::UpdateGridPicture);
    connect(Pic_stash, &StashGridView::cellClicked, this, &Form1::Pic_stash_CellClick);
    connect(Pic_stash, &StashGridView::cellDoubleClicked, this, &Form1::Pic_stash_CellDblClick);
    Pic_stash->SetToolTipSource([this](std::optional<QPoint> cell) { return GridToolTip(cell); });
    stashModel_.SetToolTipSource([this](std::size_t record) { return RowToolTip(record); });
    databaseModel_.SetToolTipSource([this](std::size_t entry) { return DatabaseToolTip(entry); });
}

Form1::~Form1() {
    // The reading in the background calls back into this window when it ends.
    if (pendingDatabase_.valid()) pendingDatabase_.wait();
}

void Form1::BuildStashActions() {
    // Their keys are given by the page shown (GiveUndoKeysToShownPage).
    Act_undo = new QAction(QStringLiteral("撤销"), this);
    Act_redo = new QAction(QStringLiteral("重做"), this);
    Act_restore = new QAction(QStringLiteral("从备份恢复…"), this);
    const QList<QAction*> actions = {Act_undo, Act_redo, Act_restore};
    addActions(actions);  // the shortcuts work wherever the focus is in the window
    for (QWidget* widget : {static_cast<QWidget*>(LV_stash), static_cast<QWidget*>(Pic_stash)}) {
        widget->setContextMenuPolicy(Qt::ActionsContextMenu);
        widget->addActions(actions);
    }
    connect(Act_undo, &QAction::triggered, this, &Form1::Act_undo_Click);
    connect(Act_redo, &QAction::triggered, this, &Form1::Act_redo_Click);
    connect(Act_restore, &QAction::triggered, this, &Form1::Act_restore_Click);
    Act_compare = new QAction(QStringLiteral("与其他文件比较…"), this);  // on the grid's menu (BuildFindActions)
    connect(Act_compare, &QAction::triggered, this, &Form1::Act_compare_Click);
    UpdateStashActions();
}

void Form1::Form_Load() {
    ShowDatabaseOpening(database_.Open(LfQuestion()));
    FinishFormLoad();
}

void Form1::Form_LoadInBackground() {
    BeginDatabaseRead();
    FinishFormLoad();
}

void Form1::Form_LoadOncePainted() {
    databaseReadWaitsForPaint_ = true;
    FinishFormLoad();
}

void Form1::BeginDatabaseRead() {
    databaseReadWaitsForPaint_ = false;
    pendingDatabase_ = std::async(std::launch::async, [this, file = database_.Path(), spare = database_.SpareOldCopy()] {
        document::DatabaseReading reading = document::ItemDatabase::ReadForOpen(file, spare);
        QMetaObject::invokeMethod(this, &Form1::WaitForDatabase, Qt::QueuedConnection);
        return reading;
    });
}

void Form1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!databaseReadWaitsForPaint_) return;
    // Posted, so that it begins once the lists, the grid and the buttons are painted too.
    QTimer::singleShot(0, this, [this] {
        if (databaseReadWaitsForPaint_) BeginDatabaseRead();
    });
}

void Form1::WaitForDatabase() {
    if (databaseReadWaitsForPaint_) BeginDatabaseRead();
    if (!pendingDatabase_.valid()) return;
    ShowDatabaseOpening(database_.FinishOpen(pendingDatabase_.get(), LfQuestion()));
}

std::function<bool()> Form1::LfQuestion() {
    return [this] { return dialogs_.AskYesNo(this, messages::kReadLfDatabase, messages::kOpenTitle); };
}

void Form1::FinishFormLoad() {
    reopening_ = false;
    SetStashCommandsEnabled(false);
    ShowPage(Page::Stash);
}

void Form1::ShowDatabaseOpening(const document::DatabaseOpening& opening) {
    const QString databasePath = ToQString(database_.Path());
    if (opening.CannotCreate) {
        // Starts with an empty list; each save tries again.
        dialogs_.ShowMessage(this, messages::CannotCreateDatabase(databasePath, opening.CannotCreate), messages::kNoTitle);
        return;
    }
    if (const QString interrupted = messages::InterruptedDatabaseSave(databasePath, opening.Recovery); !interrupted.isEmpty()) {
        dialogs_.ShowMessage(this, interrupted, messages::kNoTitle);
    }
    if (opening.CannotRead) {
        // The file stays where it is until the first save moves it aside: nothing is lost.
        dialogs_.ShowMessage(this, messages::CannotReadDatabase(databasePath, messages::Reason(opening.CannotRead)),
                             messages::kNoTitle);
    }
    if (opening.NotText) {
        // Saves wait until the file is text again; then they merge into it.
        dialogs_.ShowMessage(this, messages::DatabaseNotText(databasePath), messages::kNoTitle);
        databaseFailureTold_ = true;
    }
    if (opening.Gb18030Lines > 0) {
        dialogs_.ShowMessage(this, messages::Gb18030DatabaseLines(opening.Gb18030Lines), messages::kNoTitle);
    }
    if (opening.UndecodableLines > 0) {
        dialogs_.ShowMessage(this, messages::UndecodableDatabaseLines(opening.UndecodableLines), messages::kNoTitle);
    }
    if (opening.CannotWrite) {
        dialogs_.ShowMessage(this, messages::CannotWriteDatabase(opening.CannotWrite), messages::kNoTitle);
        databaseFailureTold_ = true;
    }
    databaseModel_.SetRows(database_.Table());
    if (databaseModel_.rowCount() > 0) SelectDatabaseRow(0);
}

void Form1::ShowDatabaseChangedOutside() {
    const std::optional<int> row = SelectedRow(Page::Database);
    std::optional<core::DatabaseEntry> selected;
    if (row) selected = databaseModel_.Rows()[static_cast<std::size_t>(*row)].ToEntry();
    databaseModel_.SetRows(database_.Table());
    if (!selected) return;
    if (const std::optional<int> keep = RowOfEntryNear(databaseModel_.Rows(), *selected, *row)) {
        SelectDatabaseRow(*keep);
    }
}

void Form1::TellDatabaseSaveFailed(const document::SaveError& error) {
    UpdateDatabaseActions();  // each save of the window's changes ends here, and makes a step
    using document::SaveProblem;
    // A file that was written over is told every time; other failures once in a row, and
    // again after a save that worked.
    const bool touched = error.Problem == SaveProblem::PutBack || error.Problem == SaveProblem::MayBeDamaged;
    const bool told = databaseFailureTold_;
    databaseFailureTold_ = static_cast<bool>(error);
    // A change saved without its step in the history is told once in a row, and again after a
    // save whose step the history took: an undo cannot take it back.
    const bool historyTold = databaseHistoryTold_;
    databaseHistoryTold_ = static_cast<bool>(error.HistoryNotRecorded);
    if (error.HistoryNotRecorded && !historyTold) {
        dialogs_.ShowMessage(this, messages::DatabaseHistoryNotRecorded(ToQString(database_.Path()), error), messages::kNoTitle);
    }
    if (!error || (told && !touched)) return;
    dialogs_.ShowMessage(this, messages::CannotSaveDatabase(ToQString(database_.Path()), error), messages::kNoTitle);
}

Page Form1::ShownPage() const { return SSTab1_tabs->currentIndex() == 0 ? Page::Stash : Page::Database; }

void Form1::ShowPage(Page page) { SSTab1_tabs->setCurrentIndex(page == Page::Stash ? 0 : 1); }

std::optional<int> Form1::SelectedRow(Page page) const {
    const QItemSelectionModel* selection = (page == Page::Stash ? LV_stash : LV_database)->selectionModel();
    const RowFilterModel& shown = page == Page::Stash ? stashFilter_ : databaseFilter_;
    // Of several selected rows, the commands take the current one.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row())) return shown.mapToSource(current).row();
    const QItemSelection ranges = selection->selection();
    if (ranges.isEmpty()) return std::nullopt;
    int first = ranges.front().top();
    for (const QItemSelectionRange& range : ranges) first = std::min(first, range.top());
    // The filter keeps the models' order, so the first row shown is the first of the model.
    return shown.mapToSource(shown.index(first, 0)).row();
}

QModelIndex Form1::ShownStashIndex(int row) const { return stashFilter_.mapFromSource(stashModel_.index(row, 0)); }

int Form1::StashModelRow(const QModelIndex& shown) const { return stashFilter_.mapToSource(shown).row(); }

std::optional<int> Form1::ShownStashRowOf(std::size_t record) const {
    const std::optional<int> row = stashModel_.RowOf(record);
    if (!row) return std::nullopt;
    const QModelIndex shown = ShownStashIndex(*row);
    return shown.isValid() ? std::optional(shown.row()) : std::nullopt;
}

void Form1::SelectStashRow(int row) {
    // Not the view's selectRow: with several rows selectable, it would read modifier keys still
    // held from the last key press and add the row instead. A row the find bar hides is not
    // selected: the commands never act on a row the user cannot see.
    const QModelIndex shown = ShownStashIndex(row);
    if (!shown.isValid()) {
        LV_stash->clearSelection();
        return;
    }
    LV_stash->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Form1::SelectDatabaseRow(int row) {
    // As for the stash list: several rows are selectable, so not the view's selectRow.
    const QModelIndex shown = databaseFilter_.mapFromSource(databaseModel_.index(row, 0));
    if (!shown.isValid()) return;
    LV_database->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Form1::SetStashCommandsEnabled(bool enabled) {
    Cmd_insert->setEnabled(enabled);
    Cmd_clear->setEnabled(enabled);
}

// ---- the open command and the reload path ----

void Form1::Cmd_open_Click() {
    if (reopening_) {
        OpenChosenFile(TXT_fn->text());
        return;
    }
    const QString chosen = dialogs_.AskOpenFile(this, ToQString(appDir_), QStringLiteral("*.qxs"));
    if (chosen.isEmpty()) return;
    OpenChosenFile(chosen);
}

void Form1::OpenChosenFile(const QString& chosen) {
    const QString path = QDir::toNativeSeparators(chosen);
    if (const core::files::FileError error = document_.Open(ToPath(path))) {
        // Nothing changes, the path box included.
        const bool missing = error.Kind == core::files::FileErrorKind::NotFound;
        dialogs_.ShowMessage(this, missing ? messages::kFileMissing : messages::CannotReadStash(path, error),
                             messages::kOpenTitle);
        return;
    }
    TXT_fn->setText(path);
    ShowLoad(document_.Snapshot(), LoadShown::WithMessage);
    if (!document_.HistorySetAside().empty()) {
        dialogs_.ShowMessage(this, messages::HistorySetAside(QString::fromStdString(document_.HistorySetAside())),
                             messages::kOpenTitle);
    }
}

void Form1::ReloadStash() {
    reopening_ = true;
    Cmd_open_Click();
    reopening_ = false;
}

void Form1::ShowLoad(core::SnapshotPtr snapshot, LoadShown shown, std::optional<StepTaken> step) {
    const LoadOutcome outcome = DescribeLoad(snapshot->Scan);
    const std::optional<std::size_t> selected = SelectedRecord();
    if (outcome.redrawGrid) Pic_stash->DrawGrid();
    if (outcome.markItems) Pic_stash->MarkCells(snapshot->Scan.Cells);
    stashModel_.SetSnapshot(std::move(snapshot), outcome.fillList);
    RebuildLayout();
    if (shown == LoadShown::WithMessage) {
        const QString message = step ? StepTakenMessage(*step, document_.StateHistory(), outcome.message) : outcome.message;
        dialogs_.ShowMessage(this, message, messages::kOpenTitle);
        if (outcome.loaded) {
            if (stashModel_.rowCount() > 0) SelectStashRow(0);
            ShowPage(Page::Stash);
        }
    } else if (stashModel_.rowCount() > 0) {
        // A quiet reload keeps the page and, where it still exists, the selected record.
        SelectStashRow(selected && *selected < static_cast<std::size_t>(stashModel_.rowCount()) ? static_cast<int>(*selected) : 0);
    }
    // A file that did not load keeps the marks the load left (a file that is no stash at all,
    // the last file's), but none of the layers that would read as its content: the list is
    // empty, so they go, and the grid greys under the reason.
    UpdateGridPicture();
    Pic_stash->ShowNotLoaded(outcome.loaded ? QString() : messages::NotLoaded(outcome.message));
    // A file the tool has just rejected must not be emptied or written into by one more click.
    SetStashCommandsEnabled(outcome.loaded);
    UpdateStashActions();
}

void Form1::OnStashChanged(const core::SnapshotPtr& snapshot, document::ChangeOrigin origin) {
    // The open command and the commands show their own changes; this is another program's.
    if (origin != document::ChangeOrigin::Outside) return;
    // Content that does not load is shown with its message, as the reload path would.
    const bool loads = snapshot->Scan.Outcome == core::ScanOutcome::Loaded;
    ShowLoad(snapshot, loads ? LoadShown::Quietly : LoadShown::WithMessage);
}

void Form1::ShowCommit(const QString& action, const core::backup::CommitResult& result, std::optional<StepTaken> step) {
    if (result.Ok()) {
        ShowLoad(document_.Snapshot(), LoadShown::WithMessage, step);
        return;
    }
    UpdateStashActions();
    const QString message = messages::CommitFailed(action, TXT_fn->text(), result);
    if (message.isEmpty()) return;
    // A file changed outside has just been shown quietly; the user is told why nothing was done.
    const bool changed = result.Status == core::backup::CommitStatus::ChangedOnDisk;
    dialogs_.ShowMessage(this, message, changed ? messages::kOpenTitle : messages::kNoTitle);
}

void Form1::UpdateStashActions() {
    const core::backup::UndoState state = document_.UndoState();
    Act_undo->setEnabled(state.CanUndo);
    Act_redo->setEnabled(state.CanRedo);
    Act_restore->setEnabled(document_.IsOpen());
    Act_compare->setEnabled(document_.IsOpen());
}

// ---- files dropped on the window ----

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    // While a modal window or message box is open, the main window takes no input.
    if (QApplication::activeModalWidget() || ChooseDroppedFile(event->mimeData()->urls()).path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const DroppedFile dropped = ChooseDroppedFile(event->mimeData()->urls());
    if (QApplication::activeModalWidget() || dropped.path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop has finished: the program the file came from must not wait for
    // the message boxes of the open command.
    QTimer::singleShot(0, this, [this, dropped] {
        OpenChosenFile(dropped.path);
        if (dropped.othersLeft) dialogs_.ShowMessage(this, messages::kOnlyOneFileOpened, messages::kOpenTitle);
    });
}

// ---- the other commands ----

void Form1::Cmd_copy_Click() {
    const Page page = ShownPage();
    const std::optional<QString> text = TextToCopy(page, stashModel_, databaseModel_, SelectedRow(page));
    if (!text) return;
    dialogs_.SetClipboardText(*text);
    dialogs_.ShowMessage(this, messages::kCopied, messages::kCopyTitle);
}

void Form1::Cmd_del_Click() {
    WaitForDatabase();
    const Page page = ShownPage();
    const std::optional<int> row = SelectedRow(page);
    if (!RemoveSelectedRow(page, stashModel_, databaseModel_, row)) return;
    if (page == Page::Database) {
        TellDatabaseSaveFailed(database_.Remove(*row));
    } else if (!SelectedRow(page) && stashModel_.rowCount() > 0) {
        SelectStashRow(std::min(*row, stashModel_.rowCount() - 1));  // the row that took its place
    }
}

void Form1::Cmd_clear_Click() {
    const QString path = TXT_fn->text();
    if (path.isEmpty()) return;
    if (!core::files::FileExists(ToPath(path))) {
        dialogs_.ShowMessage(this, messages::kFileMissing, messages::kNoTitle);
        return;
    }
    ShowCommit(messages::kClearAction, document_.Clear());
}

void Form1::Act_undo_Click() {
    if (document_.IsOpen()) ShowCommit(messages::kUndoAction, document_.Undo(), StepTaken::Undone);
}

void Form1::Act_redo_Click() {
    if (document_.IsOpen()) ShowCommit(messages::kRedoAction, document_.Redo(), StepTaken::Redone);
}

std::optional<SelectedItem> Form1::ActiveSelection() const {
    const Page page = ShownPage();
    const std::optional<int> row = SelectedRow(page);
    if (!row) return std::nullopt;
    SelectedItem item{page, {}, {}};
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    const bool loaded = snapshot && snapshot->Scan.Outcome == core::ScanOutcome::Loaded;
    if (page == Page::Stash) {
        item.stashItemHex = QString::fromStdString(stashModel_.ItemHex(*row));
        const std::size_t record = stashModel_.RecordAt(*row);
        if (record < layout_.RecordCount()) {
            if (const std::optional<std::size_t> entry = layout_.EntryOf(record)) {
                const std::string_view size = databaseModel_.Rows()[*entry].Size;
                item.stashItemSize = QString::fromUtf8(size.data(), static_cast<qsizetype>(size.size()));
            }
        }
        if (loaded) item.copiesInStash = static_cast<int>(core::RecordsWithSameTemplate(snapshot->Bytes, snapshot->Scan.Items, record).size());
    } else {
        item.entry = databaseModel_.Rows()[static_cast<std::size_t>(*row)].ToEntry();
        if (loaded) item.copiesInStash = CopiesInStash(static_cast<std::size_t>(*row));
    }
    return item;
}

void Form1::Cmd_insert_Click() {
    const std::optional<SelectedItem> item = ActiveSelection();
    if (!item) return;
    ImportRequest request{*item, TXT_fn->text()};
    request.showPlan = [this](const std::optional<core::ImportPlan>& plan) { return ShowImportPlan(plan); };
    request.confirm = [this](std::string_view text, core::Footprint size, int x, int y, int count, bool freeOnly) {
        return ImportOntoShownStash(text, size, x, y, count, freeOnly);
    };
    request.freePlaces = [this](core::Footprint size, int x, int y) { return FreePlacesFor(size, x, y); };
    request.gridArea = QRect(Pic_stash->mapToGlobal(QPoint(0, 0)), Pic_stash->size());
    request.preferredArea = QRect(SSTab1->mapToGlobal(QPoint(0, 0)), SSTab1->size());
    const bool inserted = launcher_.OpenImport(this, request);
    ShowImportPlan(std::nullopt);
    if (inserted) ReloadStash();
}

int Form1::ShowImportPlan(const std::optional<core::ImportPlan>& plan) {
    shownPlan_ = plan;
    UpdateGridPicture();
    return plan ? core::PreviewPlan(*plan, layout_).CellsOverExisting : 0;
}

core::ApplyImportResult Form1::ImportOntoShownStash(std::string_view recordText, core::Footprint size, int StartX,
                                                    int StartY, int count, bool freeOnly) {
    // Through the document: built on the bytes shown, backed up, and undoable. A file changed
    // outside has been shown quietly by the time this returns.
    const bool countInRange = count >= 0 && count <= core::ComputeCapacity(size, StartX, StartY).MaxCount;
    if (!freeOnly || !countInRange) {
        return ToApplyImportResult(document_.Import(recordText, size, StartX, StartY, count), TXT_fn->text());
    }
    // Only free places, as the grid shows them now: fewer than asked when the stash filled meanwhile.
    std::vector<core::Cell> cells = FreePlacesFor(size, StartX, StartY);
    if (cells.size() > static_cast<std::size_t>(count)) cells.resize(static_cast<std::size_t>(count));
    core::ApplyImportResult result = ToApplyImportResult(document_.ImportAt(recordText, size, cells), TXT_fn->text());
    result.NotPlaced = count - static_cast<int>(cells.size());
    return result;
}

void Form1::LV_stash_DblClick() { OpenDetailsFrom(Page::Stash); }

void Form1::LV_database_DblClick() { OpenDetailsFrom(Page::Database); }

void Form1::OpenDetailsFrom(Page page) {
    // A list can only be double-clicked while its own page is shown.
    if (ShownPage() != page) return;
    const std::optional<SelectedItem> item = ActiveSelection();
    if (!item) return;
    if (std::optional<core::DatabaseEntry> saved = launcher_.OpenDetails(this, *item)) {
        AddDatabaseEntry(std::move(*saved));
    }
}

void Form1::AddDatabaseEntry(core::DatabaseEntry entry) {
    WaitForDatabase();
    // The row shows first: a save that merges in outside changes then refills the list with it.
    databaseModel_.Append(entry);
    TellDatabaseSaveFailed(database_.Add(entry));
}

void Form1::Cmd_exit_Click() { close(); }

// ---- names, footprints and the grid ----

std::optional<std::size_t> Form1::SelectedRecord() const {
    const std::optional<int> row = SelectedRow(Page::Stash);
    if (!row) return std::nullopt;
    return stashModel_.RecordAt(*row);
}

void Form1::RebuildIdentification() {
    templateIndex_ = core::TemplateIndex::Build(databaseModel_.Rows());
    document_.SetNaming(databaseModel_.Rows(), templateIndex_);  // for the history's summaries
    databaseSearchStale_ = true;
    RebuildLayout();
    if (Searching()) ApplySearch();  // which draws the grid
    else UpdateGridPicture();
}

void Form1::RebuildLayout() {
    lastCellClick_.reset();
    const std::optional<std::vector<std::size_t>> editedFrom = std::exchange(editedFrom_, std::nullopt);
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    stashSearchStale_ = true;
    if (!snapshot || stashModel_.rowCount() == 0) {
        layout_ = core::GridLayout();
        gridNames_.clear();
        if (Searching()) ApplyStashSearch();
        return;
    }
    layout_ = editedFrom ? core::GridLayout::AfterEdit(layout_, *editedFrom, snapshot->Bytes, snapshot->Scan.Items,
                                                       templateIndex_, databaseModel_.Rows())
                         : core::GridLayout::Build(snapshot->Bytes, snapshot->Scan.Items, templateIndex_, databaseModel_.Rows());
    gridNames_ = NamesOf(layout_, databaseModel_.Rows());
    if (Searching()) ApplyStashSearch();  // the records changed: so may what matches
}

void Form1::UpdateGridPicture() {
    if (statePreview_) {
        // The history view shows another state until it closes.
        Pic_stash->SetPicture(statePreview_->Picture);
        UpdateEditActions();
        return;
    }
    const std::optional<std::size_t> current = SelectedRecord();
    std::optional<core::PlanPreview> preview;
    if (shownPlan_) preview = core::PreviewPlan(*shownPlan_, layout_);
    GridPicture picture = PictureOf(layout_, current, preview ? &*preview : nullptr);
    // The other selected records, each footprint once: a whole stash selected has few of them.
    std::set<std::tuple<int, int, int, int>> outlined;
    if (picture.Selected) outlined.insert({picture.Selected->X, picture.Selected->Y, picture.Selected->W, picture.Selected->H});
    for (const std::size_t record : SelectedRecords()) {
        if (record >= layout_.RecordCount()) continue;
        const core::GridRect covered = layout_.CoveredBy(record);
        if (!covered.Empty() && outlined.insert({covered.X, covered.Y, covered.W, covered.H}).second) {
            picture.AlsoSelected.push_back(covered);
        }
    }
    picture.Names = gridNames_;
    picture.Outlines = outlines_;
    if (Searching()) AddSearchLayer(picture, layout_, stashMatches_);
    Pic_stash->SetPicture(std::move(picture));
    UpdateEditActions();
}

void Form1::Pic_stash_CellClick(QPoint cell) {
    ShowPage(Page::Stash);
    // A record removed from the list, or hidden by the find bar, is not picked.
    const auto listed = [this](std::size_t record) { return ShownStashRowOf(record).has_value(); };
    // Clicking the cell again, while its last pick is still selected, moves on to the next record.
    const bool again = lastCellClick_ && lastCellClick_->first == cell && SelectedRecord() == lastCellClick_->second;
    const std::optional<std::size_t> record =
        layout_.Pick(cell.x(), cell.y(), again ? std::optional(lastCellClick_->second) : std::nullopt, listed);
    lastCellClick_.reset();
    if (!record) {
        LV_stash->clearSelection();
        return;
    }
    lastCellClick_ = {cell, *record};
    const int row = *stashModel_.RowOf(*record);
    SelectStashRow(row);
    LV_stash->scrollTo(ShownStashIndex(row));
}

void Form1::Pic_stash_CellDblClick(QPoint cell) {
    const std::optional<std::size_t> selected = SelectedRecord();
    const bool covers = selected && *selected < layout_.RecordCount() &&
                        layout_.CoveredBy(*selected).Contains(cell.x(), cell.y());
    ShowPage(Page::Stash);
    if (!covers) Pic_stash_CellClick(cell);
    if (SelectedRecord()) LV_stash_DblClick();
}

QString Form1::GridToolTip(std::optional<QPoint> cell) const {
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    if (!snapshot || layout_.RecordCount() == 0) return {};
    const StashView view{snapshot->Bytes, snapshot->Scan.Items, layout_, databaseModel_.Rows()};
    return cell ? CellToolTip(view, cell->x(), cell->y()) : BorderToolTip(view);
}

QString Form1::RowToolTip(std::size_t record) const {
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    if (!snapshot || record >= layout_.RecordCount()) return {};
    const std::size_t same = core::RecordsWithSameTemplate(snapshot->Bytes, snapshot->Scan.Items, record).size();
    return ui::RowToolTip(StashView{snapshot->Bytes, snapshot->Scan.Items, layout_, databaseModel_.Rows()}, record) +
           QStringLiteral("\n共%1件相同物品").arg(same);
}

// ---- shut-down ----

void Form1::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    WaitForDatabase();
    const document::SaveError error = database_.Save();
    if (!error) return;
    if (const int unsaved = database_.UnsavedNewEntries(); unsaved > 0) {
        dialogs_.ShowMessage(this, messages::NewEntriesNotSaved(unsaved, error), messages::kNoTitle);
    } else if (!databaseFailureTold_) {
        dialogs_.ShowMessage(this, messages::CannotSaveDatabase(ToQString(database_.Path()), error), messages::kNoTitle);
    }
}

}  // namespace ui
