// Form1's changes of single records: the multi-selection, drags on the grid, the keyboard's
// moves, removals, taking a record out into the database and dropping an entry in.
#include <QAction>
#include <QEvent>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <algorithm>

#include "core/grid/move_preview.h"
#include "core/identify/same_template.h"
#include "core/import/import_plan.h"
#include "ui/common/messages.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {
namespace {

// Each record after an edit that kept them all, in order: the same record before it.
std::vector<std::size_t> Unchanged(std::size_t count) {
    // For three records this gives {0, 1, 2}. After a drop DropEntryAt passes the count from
    // before it, so the new copy's index lies past the end of the list and has no earlier record.
    std::vector<std::size_t> from(count);
    for (std::size_t r = 0; r < count; ++r) from[r] = r;
    return from;
}

// Each record after removing some (sorted), in order: the record it was before.
std::vector<std::size_t> Kept(std::size_t count, std::span<const std::size_t> removed) {
    // The index in the result is the record's new number, the value its old one. With five records
    // and {1, 3} removed it gives {0, 2, 4}: the record now numbered 1 was 2 before.
    std::vector<std::size_t> from;
    from.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        // The binary search is why the removed records must come sorted; unsorted ones could be
        // missed, and every number after them would then be mapped wrongly.
        if (!std::ranges::binary_search(removed, r)) from.push_back(r);
    }
    return from;
}

}  // namespace

// The list and the grid share the same three action objects, so enabling one or changing its
// caption shows in both menus at once.
void Form1::BuildEditActions() {
    Act_removeFromStash = new QAction(QStringLiteral("从共享仓库删除"), this);
    Act_removeFromStash->setShortcut(QKeySequence::Delete);
    // Delete acts only while the list or the grid itself has the focus. With a window-wide context
    // it would also take the key from a text field being edited.
    Act_removeFromStash->setShortcutContext(Qt::WidgetShortcut);
    // The caption starts with a count of 0; the event filter installed below puts in the real one
    // when a menu is asked for.
    Act_removeAllSame = new QAction(messages::RemoveAllSameCaption(0), this);
    Act_takeOut = new QAction(QStringLiteral("取出到物品数据库"), this);
    for (QWidget* widget : {static_cast<QWidget*>(LV_stash), static_cast<QWidget*>(Pic_stash)}) {
        widget->addActions({Act_removeFromStash, Act_removeAllSame, Act_takeOut});
    }
    connect(Act_removeFromStash, &QAction::triggered, this, &Form1::Act_removeFromStash_Click);
    connect(Act_removeAllSame, &QAction::triggered, this, &Form1::Act_removeAllSame_Click);
    connect(Act_takeOut, &QAction::triggered, this, &Form1::Act_takeOut_Click);
    connect(LV_stash, &RowListView::moveRequested, this, &Form1::MoveSelectedBy);
    // The list's menu asked for with the mouse reaches its viewport first, from the keyboard the list.
    for (QObject* menuOwner : {static_cast<QObject*>(LV_stash), static_cast<QObject*>(LV_stash->viewport()),
                               static_cast<QObject*>(Pic_stash)}) {
        menuOwner->installEventFilter(this);
    }
    UpdateEditActions();
}

// A drag passes through these slots in order: StartRecordDrag fills the drag state, ShowRecordDrag
// redraws the outlines for each cell reached, and either FinishRecordDrag or EndRecordDrag empties
// the state again.
void Form1::ConnectGridGestures() {
    connect(Pic_stash, &StashGridView::cellToggled, this, &Form1::ToggleRecordAt);
    connect(Pic_stash, &StashGridView::cellsSpanned, this, &Form1::SelectRecordsIn);
    // The list can select only the rows it shows, so with a search active this takes the matching
    // records and not the whole file.
    connect(Pic_stash, &StashGridView::selectAllRequested, this, [this] {
        ShowPage(Page::Stash);
        LV_stash->selectAll();
    });
    connect(Pic_stash, &StashGridView::moveRequested, this, &Form1::MoveSelectedBy);
    connect(Pic_stash, &StashGridView::dragStarted, this, &Form1::StartRecordDrag);
    connect(Pic_stash, &StashGridView::dragMovedTo, this, &Form1::ShowRecordDrag);
    connect(Pic_stash, &StashGridView::dragFinished, this, &Form1::FinishRecordDrag);
    connect(Pic_stash, &StashGridView::dragCancelled, this, &Form1::EndRecordDrag);
    connect(Pic_stash, &StashGridView::dropHovered, this, &Form1::ShowEntryDrop);
    connect(Pic_stash, &StashGridView::dropped, this, &Form1::DropEntry);
    Pic_stash->SetDropType(DatabaseModel::kEntryMimeType);
}

void Form1::UpdateEditActions() {
    const std::optional<std::size_t> current = SelectedRecord();
    // Without a current record, a snapshot or a file that loaded, all three actions are off. The
    // snapshot is tested before it is dereferenced, as it can be null.
    const bool editable = current && stashModel_.Snapshot() &&
                          stashModel_.Snapshot()->Scan.Outcome == core::ScanOutcome::Loaded;
    Act_removeFromStash->setEnabled(editable);
    Act_removeAllSame->setEnabled(editable);
    Act_takeOut->setEnabled(editable);
}

void Form1::UpdateRemoveAllSameCaption() {
    // Counted when a menu is about to show, not at every change of the selection: it reads every
    // record of the file.
    std::size_t same = 0;
    const std::optional<std::size_t> current = SelectedRecord();
    // With no current record or no snapshot the count stays 0, and the caption is set all the
    // same, so that no earlier count is left standing.
    if (const core::SnapshotPtr& snapshot = stashModel_.Snapshot(); current && snapshot) {
        same = core::RecordsWithSameTemplate(snapshot->Bytes, snapshot->Scan.Items, *current).size();
    }
    Act_removeAllSame->setText(messages::RemoveAllSameCaption(same));
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) UpdateRemoveAllSameCaption();
    // The event is passed on and not consumed, so the menu still opens, now with the fresh
    // caption.
    return QWidget::eventFilter(watched, event);
}

// ---- the selection ----

std::vector<std::size_t> Form1::SelectedRecords() const {
    // The selection holds rows of the filtered list. Each goes through two mappings, from the
    // filter's row to the model's and from there to the record number, which is what the edits
    // work with.
    std::vector<std::size_t> records;
    for (const QItemSelectionRange& range : LV_stash->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            records.push_back(stashModel_.RecordAt(StashModelRow(stashFilter_.index(row, 0))));
        }
    }
    // Selection ranges come in no useful order and may overlap. Callers rely on the result being
    // ascending and free of duplicates: ToggleRecordAt searches it by bisection.
    std::ranges::sort(records);
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

void Form1::SelectRecords(std::span<const std::size_t> records) {
    // Rows next to each other go in as one range: a selection of thousands stays quick. Rows
    // are those the list shows: a record the find bar hides is not selected.
    std::vector<int> rows;
    rows.reserve(records.size());
    // The row of the first given record that shows, which need not be the topmost row. It becomes
    // the current one, so a caller chooses the current record by putting it in front, as
    // KeepingStashSelection does.
    std::optional<int> first;
    for (const std::size_t record : records) {
        if (const std::optional<int> row = ShownStashRowOf(record)) {
            rows.push_back(*row);
            if (!first) first = *row;
        }
    }
    std::ranges::sort(rows);
    QItemSelection selection;
    // Rows {2, 3, 4, 7} become two ranges, 2 to 4 and 7 alone. The comparison with <= also lets a
    // repeated row join its run, so duplicates do no harm.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1) ++j;
        selection.select(stashFilter_.index(rows[i], 0), stashFilter_.index(rows[j], stashFilter_.columnCount() - 1));
        i = j + 1;
    }
    QItemSelectionModel* model = LV_stash->selectionModel();
    // No given record shows, or none was given: the old selection goes as well, as it would
    // otherwise pass for the one asked for.
    if (!first) {
        LV_stash->clearSelection();
        return;
    }
    // The current row moves without touching the selection, which the next line then replaces in
    // one step.
    model->setCurrentIndex(stashFilter_.index(*first, 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    LV_stash->scrollTo(stashFilter_.index(*first, 0));
}

// Several records can cover one cell. A selected one among them is looked for first and
// deselected; only when none is selected does the first one shown get selected. With A and B both
// selected on a cell, one click drops A, the next drops B and a third selects A again.
void Form1::ToggleRecordAt(QPoint cell) {
    ShowPage(Page::Stash);
    const std::vector<std::uint32_t> covering = layout_.CoveringAt(cell.x(), cell.y());
    const std::vector<std::size_t> selected = SelectedRecords();
    QItemSelectionModel* model = LV_stash->selectionModel();
    const auto flags = QItemSelectionModel::Rows;
    for (const std::uint32_t record : covering) {
        const std::optional<int> row = ShownStashRowOf(record);
        if (row && std::ranges::binary_search(selected, std::size_t{record})) {
            // Deselecting leaves the current row where it is, unlike the selecting branch below,
            // which moves it to the record just added.
            model->select(stashFilter_.index(*row, 0), QItemSelectionModel::Deselect | flags);
            return;
        }
    }
    for (const std::uint32_t record : covering) {
        if (const std::optional<int> row = ShownStashRowOf(record)) {
            model->select(stashFilter_.index(*row, 0), QItemSelectionModel::Select | flags);
            model->setCurrentIndex(stashFilter_.index(*row, 0), QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

// A record counts as inside when the cell its footprint is placed at lies in the rectangle; one
// that merely reaches into it is left out. If nothing is inside, SelectRecords clears the
// selection.
void Form1::SelectRecordsIn(QRect cells) {
    ShowPage(Page::Stash);
    std::vector<std::size_t> inside;
    for (std::size_t record = 0; record < layout_.RecordCount(); ++record) {
        const core::GridRect own = layout_.FootprintOf(record);
        if (cells.contains(own.X, own.Y) && ShownStashRowOf(record)) inside.push_back(record);
    }
    SelectRecords(inside);
}

// ---- moves ----

void Form1::MoveSelectedBy(QPoint step) {
    if (!dragged_.empty()) return;  // not in the middle of a drag
    MoveRecords(SelectedRecords(), step);
}

// All the records move by the same step or none does: one that would leave the grid ends the
// method before the document is called. For records at x 0 and 3 and a step of -1, the first would
// land on -1, so the second stays too.
void Form1::MoveRecords(std::span<const std::size_t> records, QPoint step) {
    if (records.empty() || step.isNull()) return;
    std::vector<core::RecordMove> moves;
    for (const std::size_t record : records) {
        // A number beyond the layout has no footprint to start from, so the whole move is dropped.
        if (record >= layout_.RecordCount()) return;
        const core::GridRect own = layout_.FootprintOf(record);
        const int x = own.X + step.x();
        const int y = own.Y + step.y();
        // Off the grid it cannot go: nothing happens and nothing is said, as at the grid's edge.
        if (x < 0 || y < 0 || x >= core::kGridSize || y >= core::kGridSize) return;
        moves.push_back(core::RecordMove{record, x, y});
    }
    // Taken before the document changes. A move keeps the number and order of the records, so each
    // one maps to itself.
    const std::vector<std::size_t> from = Unchanged(layout_.RecordCount());
    const document::EditOutcome outcome = document_.Move(moves);
    ShowEdit(messages::kMoveAction, outcome.Refusal, outcome.Commit, {records.begin(), records.end()}, from);
}

// Starting on a selected record drags the whole selection; starting elsewhere first does what a
// click on the cell does and then drags just the record that picked.
void Form1::StartRecordDrag(QPoint cell) {
    const std::vector<std::size_t> selected = SelectedRecords();
    const bool onSelected = std::ranges::any_of(selected, [&](std::size_t record) {
        return record < layout_.RecordCount() && layout_.CoveredBy(record).Contains(cell.x(), cell.y());
    });
    if (!onSelected) {
        Pic_stash_CellClick(cell);
        dragged_.clear();
        if (const std::optional<std::size_t> picked = SelectedRecord()) dragged_.push_back(*picked);
    } else {
        ShowPage(Page::Stash);
        dragged_ = selected;
    }
    // Records that cover no cell cannot be dragged. If that leaves the list empty, ShowRecordDrag
    // draws no outline and the finish moves nothing.
    std::erase_if(dragged_, [&](std::size_t record) { return record >= layout_.RecordCount() || layout_.CoveredBy(record).Empty(); });
    dragFrom_ = cell;
    // The numbers in dragged_ hold only for this snapshot, so it is kept to be compared with the
    // model's during the drag and at its end.
    dragSnapshot_ = stashModel_.Snapshot();
    ShowRecordDrag(cell);
}

// Without a cell the outlines vanish but the drag state stays, so they return as soon as a cell is
// given again.
void Form1::ShowRecordDrag(std::optional<QPoint> cell) {
    outlines_.clear();
    if (cell && !dragged_.empty() && dragSnapshot_ == stashModel_.Snapshot()) {
        // The step is counted from where the drag began, not from the cell before: from (2, 3) to
        // (5, 3) it is (3, 0), whatever path the mouse took.
        const QPoint step = *cell - dragFrom_;
        outlines_ = OutlinesOf(core::PreviewMove(layout_, dragged_, step.x(), step.y()));
    }
    UpdateGridPicture();
}

void Form1::FinishRecordDrag(std::optional<QPoint> cell) {
    // Taken out before EndRecordDrag, which would empty the list. dragFrom_ is not reset there, so
    // it can still be read for the step below.
    const std::vector<std::size_t> records = std::exchange(dragged_, {});
    // A file changed meanwhile has other records under the same numbers: the drag ends there.
    const bool sameFile = std::exchange(dragSnapshot_, nullptr) == stashModel_.Snapshot();
    // The drag ends before the move is made, so a message about a refused move does not appear
    // over leftover outlines.
    EndRecordDrag();
    if (cell && sameFile) MoveRecords(records, *cell - dragFrom_);
}

void Form1::EndRecordDrag() {
    dragged_.clear();
    dragSnapshot_.reset();
    outlines_.clear();
    UpdateGridPicture();
}

// ---- removals and taking out ----

void Form1::Act_removeFromStash_Click() { RemoveRecords(SelectedRecords()); }

void Form1::Act_removeAllSame_Click() {
    const std::optional<std::size_t> current = SelectedRecord();
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    if (!current || !snapshot) return;
    // The records are looked up anew here, not taken from the count in the caption, which dates
    // from the last time a menu was asked for.
    RemoveRecords(core::RecordsWithSameTemplate(snapshot->Bytes, snapshot->Scan.Items, *current));
}

void Form1::RemoveRecords(std::vector<std::size_t> records) {
    if (records.empty()) return;
    // Sorted on the method's own copy: Kept needs the order, and front() must be the lowest number
    // removed.
    std::ranges::sort(records);
    const std::vector<std::size_t> from = Kept(layout_.RecordCount(), records);
    const document::EditOutcome outcome = document_.Remove(records);
    // The row after the first one removed takes its place in the selection.
    ShowEdit(messages::kRemoveAction, outcome.Refusal, outcome.Commit, {records.front()}, from);
}

// The entry is saved to the database first and the record removed second. A failure in between
// leaves the item in both places, never in neither.
void Form1::Act_takeOut_Click() {
    const std::optional<std::size_t> record = SelectedRecord();
    if (!record) return;
    ShowPage(Page::Stash);
    const std::optional<SelectedItem> item = ActiveSelection();
    // Remembered before the details open, because the file can be loaded again while they are
    // showing.
    const core::SnapshotPtr shown = document_.Snapshot();
    if (!item) return;
    std::optional<core::DatabaseEntry> saved = launcher_.OpenDetails(this, *item);
    // Closed without an entry: neither the database nor the stash has been touched yet.
    if (!saved) return;
    WaitForDatabase();
    databaseModel_.Append(*saved);
    const document::SaveError error = database_.Add(*saved);
    TellDatabaseSaveFailed(error);
    // The record leaves the stash only once its entry is in the database file.
    if (error) return;
    // With another snapshot in place the record number may mean a different item, so nothing is
    // removed. The entry stays in the database, and the message says that the record is still in
    // the stash.
    if (document_.Snapshot() != shown) {
        dialogs_.ShowMessage(this, messages::TakenOutButNotRemoved(messages::kChangedOutside), messages::kNoTitle);
        return;
    }
    const std::vector<std::size_t> from = Kept(layout_.RecordCount(), std::span(&*record, 1));
    const document::EditOutcome outcome = document_.TakeOut(*record);
    // Both have to hold: the document accepted the edit and the file was written. Otherwise the
    // message below has to mention the saved entry too, which ShowEdit would not do.
    if (outcome.Refusal == core::EditRefusal::None && outcome.Commit.Ok()) {
        ShowEdit(messages::kTakeOutAction, outcome.Refusal, outcome.Commit, {*record}, from);
        return;
    }
    // A refusal's own wording comes first; the commit's failure is used when there is none.
    QString why = messages::EditRefusalMessage(outcome.Refusal).value_or(QString());
    if (why.isEmpty()) why = messages::CommitFailed(messages::kTakeOutAction, TXT_fn->text(), outcome.Commit);
    if (outcome.Commit.Status == core::backup::CommitStatus::ChangedOnDisk) UpdateStashActions();
    dialogs_.ShowMessage(this, messages::TakenOutButNotRemoved(why), messages::kNoTitle);
}

// ---- an entry dropped in from the database list ----

void Form1::ShowEntryDrop(std::optional<QPoint> cell, const QMimeData* data) {
    // Emptied on each call, so the outline disappears when the pointer leaves the grid or the data
    // holds no entry.
    outlines_.clear();
    const std::optional<std::size_t> entry = DatabaseModel::EntryIndexIn(data);
    if (cell && entry && *entry < databaseModel_.Rows().size()) {
        ShowPage(Page::Stash);
        // The same fallback to one cell as in DropEntryAt, so the outline has the size the entry
        // is dropped with.
        const core::Footprint size =
            core::ParseSizeCode(databaseModel_.Rows()[*entry].Size).value_or(core::Footprint{1, 1});
        const core::MovedFootprint at = core::PreviewDrop(layout_, size.ItemW, size.ItemH, cell->x(), cell->y());
        outlines_ = OutlinesOf(std::span(&at, 1));
    }
    UpdateGridPicture();
}

void Form1::DropEntry(QPoint cell, const QMimeData* data) {
    if (const std::optional<std::size_t> entry = DatabaseModel::EntryIndexIn(data)) DropEntryAt(*entry, cell);
}

void Form1::DropEntryAt(std::size_t entryIndex, QPoint cell) {
    WaitForDatabase();
    // Checked after the wait, against the rows as they are then; the index may come from a drag
    // that began earlier.
    if (!document_.IsOpen() || entryIndex >= databaseModel_.Rows().size()) return;
    const core::EntryView entry = databaseModel_.Rows()[entryIndex];
    // An entry whose footprint is none of the offered codes goes in as 1X1.
    const core::Footprint size = core::ParseSizeCode(entry.Size).value_or(core::Footprint{1, 1});
    const std::vector<std::size_t> from = Unchanged(layout_.RecordCount());  // and the copy after them
    const document::ImportOutcome outcome = document_.DropIn(entry.Data, size, cell.x(), cell.y());
    ShowPage(Page::Stash);
    if (outcome.Refusal != core::ImportRefusal::None) {
        // Some refusals may have no message; the drop then ends silently, with the stash as it
        // was.
        if (const std::optional<QString> why = messages::RefusalMessage(outcome.Refusal)) {
            dialogs_.ShowMessage(this, *why, messages::kNoTitle);
        }
        return;
    }
    // The copy is the file's last record.
    const core::SnapshotPtr after = document_.Snapshot();
    // With 12 records after the drop this is 11. The 0 for a missing or empty snapshot only avoids
    // an underflow. After a failed commit the number goes unused, as ShowEdit returns before it
    // selects.
    const std::size_t added = after && !after->Scan.Items.empty() ? after->Scan.Items.size() - 1 : 0;
    ShowEdit(messages::kDropInAction, core::EditRefusal::None, outcome.Commit, {added}, from);
}

// ---- the outcome ----

void Form1::ShowEdit(const QString& action, core::EditRefusal refusal, const core::backup::CommitResult& commit,
                     const std::vector<std::size_t>& reselect, std::vector<std::size_t> from) {
    // The refusal is looked at before the commit, since a refused edit has no write to report.
    // Both early returns leave the shown records and the selection alone.
    if (const std::optional<QString> why = messages::EditRefusalMessage(refusal)) {
        dialogs_.ShowMessage(this, *why, messages::kNoTitle);
        return;
    }
    if (!commit.Ok()) {
        ShowCommit(action, commit);
        return;
    }
    // Shown as another program's change is: no message, the page kept. The records kept their
    // bytes, so their names need no lookup.
    editedFrom_ = std::move(from);
    ShowLoad(document_.Snapshot(), LoadShown::Quietly);
    std::vector<std::size_t> records;
    // Read after ShowLoad, so it counts the records as they are after the edit; the numbers in
    // reselect refer to that state too.
    const std::size_t count = layout_.RecordCount();
    // Removing the last of five records asks for number 4 when four are left, which becomes 3.
    // Clamped numbers may coincide, which SelectRecords tolerates. An emptied stash selects
    // nothing.
    for (const std::size_t record : reselect) records.push_back(std::min(record, count == 0 ? 0 : count - 1));
    if (count > 0) SelectRecords(records);
}

}  // namespace ui
