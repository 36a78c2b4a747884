// Form1's placing: free places for the import window's "只放在空位", one copy of a database
// entry at the first free cell, and the tidy-up previewed on the grid and applied as one step.
#include <QAction>
#include <QStringList>

#include "core/arrange/tidy_plan.h"
#include "core/grid/free_cells.h"
#include "ui/common/messages.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/grid_tooltips.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {
namespace {

// Never fails: a size text that cannot be parsed gives one cell, so callers need no branch for it.
core::Footprint FootprintOfEntry(const core::EntryView& entry) {
    // An entry whose footprint is none of the offered codes goes in as 1X1, as a drop does.
    return core::ParseSizeCode(entry.Size).value_or(core::Footprint{1, 1});
}

}  // namespace

// Works on the layout as it stands at the call, so the places hold only until the next edit of the
// stash.
std::vector<core::Cell> Form1::FreePlacesFor(core::Footprint size, int startX, int startY) const {
    return core::FreePlaces(layout_, size, startX, startY);
}

// Finds the cell first and leaves the insertion itself to DropEntryAt. Without a usable row, a
// loaded stash or a free cell, it shows a message and changes nothing.
void Form1::Act_importToFreeCell_Click() {
    // Comes before the selection is read, because the row found next is used as an index into the
    // database model's rows.
    WaitForDatabase();
    const std::optional<int> row = SelectedRow(Page::Database);
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    if (!row || !document_.IsOpen() || !snapshot || snapshot->Scan.Outcome != core::ScanOutcome::Loaded) {
        dialogs_.ShowMessage(this, QStringLiteral("请先打开共享仓库，并在物品数据库中选择要导入的物品。"), messages::kNoTitle);
        return;
    }
    const auto entryIndex = static_cast<std::size_t>(*row);
    const std::optional<core::Cell> cell = core::FirstFreeCell(layout_, FootprintOfEntry(databaseModel_.Rows()[entryIndex]));
    if (!cell) {
        dialogs_.ShowMessage(this, QStringLiteral("共享仓库中没有能放下该物品的空位，未导入。"), messages::kNoTitle);
        return;
    }
    DropEntryAt(entryIndex, QPoint(cell->X, cell->Y));
}

// Plans the tidy-up on the current layout, draws the plan as outlines, asks, and only then edits
// the document. Until the answer, only the preview has changed.
void Form1::Act_arrange_Click() {
    const core::SnapshotPtr snapshot = stashModel_.Snapshot();
    // The plan names records by number, and those numbers index both layout_ and the scan's items.
    // The two must therefore hold equally many records before any number is used.
    if (!document_.IsOpen() || !snapshot || snapshot->Scan.Outcome != core::ScanOutcome::Loaded ||
        layout_.RecordCount() != snapshot->Scan.Items.size()) {
        return;
    }
    const core::TidyPlan plan = core::PlanTidy(layout_);
    // A plan without moves still opens the dialog when some records have no room or lie off the
    // grid, so that the user is told about them.
    if (plan.Empty() && plan.NoRoom.empty() && plan.OffGrid.empty()) {
        dialogs_.ShowMessage(this, QStringLiteral("共享仓库已经很整齐，没有需要移动的物品。"), messages::kNoTitle);
        return;
    }
    // The preview: each moved record's footprint at its new cell in green, what fits nowhere in red.
    const StashView view{snapshot->Bytes, snapshot->Scan.Items, layout_, databaseModel_.Rows()};
    TidyRequest request;
    request.moving = static_cast<int>(plan.Moves.size());
    request.noRoom = static_cast<int>(plan.NoRoom.size());
    for (const core::RecordMove& move : plan.Moves) {
        // Keeps the record's width and height and replaces only the position: a 2 by 3 footprint
        // moved to (4, 1) is outlined as 2 by 3 there.
        core::GridRect at = layout_.FootprintOf(move.Record);
        at.X = move.X;
        at.Y = move.Y;
        outlines_.push_back(GridOutline{at, false});
    }
    for (const std::size_t record : plan.NoRoom) {
        outlines_.push_back(GridOutline{layout_.FootprintOf(record), true});
        const core::GridRect own = layout_.FootprintOf(record);
        request.leftAlone << QStringLiteral("%1 (%2, %3) 放不下").arg(RecordName(view, record)).arg(own.X).arg(own.Y);
    }
    // These records get no outline, only a line of text, and their position is taken from the
    // scanned item instead of the layout's footprint.
    for (const std::size_t record : plan.OffGrid) {
        const core::StashItem& item = snapshot->Scan.Items[record];
        request.leftAlone << QStringLiteral("%1 (%2, %3) 不在网格内，未整理").arg(RecordName(view, record)).arg(item.X).arg(item.Y);
    }
    // Both areas are in screen coordinates, since the dialog they help to place is a window of its
    // own.
    request.gridArea = QRect(Pic_stash->mapToGlobal(QPoint(0, 0)), Pic_stash->size());
    request.preferredArea = QRect(SSTab1->mapToGlobal(QPoint(0, 0)), SSTab1->size());
    // The outlines have to be on the picture before the call below, which returns only with the
    // user's answer. They are cleared after it whichever answer came.
    UpdateGridPicture();
    const bool apply = launcher_.ConfirmTidy(this, request);
    outlines_.clear();
    UpdateGridPicture();
    if (!apply || plan.Empty()) return;
    std::vector<std::size_t> moved;
    std::vector<std::size_t> from;
    for (const core::RecordMove& move : plan.Moves) moved.push_back(move.Record);
    // Lists every record number in order, so three records give 0, 1, 2: a move changes positions
    // and leaves each record its number.
    for (std::size_t record = 0; record < layout_.RecordCount(); ++record) from.push_back(record);
    const document::EditOutcome outcome = document_.Arrange(plan.Moves);
    ShowEdit(messages::kArrangeAction, outcome.Refusal, outcome.Commit, moved, std::move(from));
}

}  // namespace ui
