/*
 * Turns what the user picked, or what a core operation reported, into plain values the window can
 * act on. The functions keep no state: models and results come in as arguments, and only
 * RemoveSelectedRow changes one. The page decides which of the two models a command reads, and a
 * row is checked against that same model before it is used. DescribeLoad and ToApplyImportResult
 * fill their structs by position, so reordering those fields would change the meaning of the
 * values here.
 */
#include "ui/main_window/main_window_logic.h"

#include <cstdlib>

#include "ui/common/messages.h"

namespace ui {
namespace {

// An absent row fails first, so the dereferences after it are reached only with a value. With
// rowCount 3, rows 0 to 2 pass and 3 does not; an empty list refuses every row.
bool IsRow(std::optional<int> row, int rowCount) { return row && *row >= 0 && *row < rowCount; }

}  // namespace

std::optional<QString> TextToCopy(Page page, const StashTableModel& stash, const DatabaseModel& database,
                                  std::optional<int> selectedRow) {
    if (page == Page::Stash) {
        if (!IsRow(selectedRow, stash.rowCount())) return std::nullopt;
        return QString::fromStdString(stash.ItemHex(*selectedRow));
    }
    if (!IsRow(selectedRow, database.rowCount())) return std::nullopt;
    return DatabaseColumns::Text(database.Rows()[static_cast<std::size_t>(*selectedRow)], DatabaseColumns::Data);
}

// The row counts from 0 in the chosen model. A false result means that neither model was changed.
bool RemoveSelectedRow(Page page, StashTableModel& stash, DatabaseModel& database, std::optional<int> selectedRow) {
    if (page == Page::Stash) {
        if (!IsRow(selectedRow, stash.rowCount())) return false;
        stash.Remove(*selectedRow);
        return true;
    }
    if (!IsRow(selectedRow, database.rowCount())) return false;
    database.Remove(*selectedRow);
    return true;
}

std::optional<int> RowOfEntryNear(const core::EntryTable& rows, const core::DatabaseEntry& selected, int oldRow) {
    // All four fields take part in the comparison, so an entry that differs only in its
    // description is another entry.
    const core::EntryView wanted{selected.Name, selected.Size, selected.Description, selected.Data};
    std::optional<int> best;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (rows[static_cast<std::size_t>(row)] != wanted) continue;
        // The strict comparison keeps the earlier row on a tie: with oldRow 5 and equal entries at
        // rows 3 and 7, both two away, row 3 is returned.
        if (!best || std::abs(row - oldRow) < std::abs(*best - oldRow)) best = row;
    }
    return best;
}

LoadOutcome DescribeLoad(const core::ScanResult& result) {
    switch (result.Outcome) {
        case core::ScanOutcome::Loaded:
            return {true, true, true, messages::ItemCount(result.HeaderCount), true};
        case core::ScanOutcome::CountMismatch:
            // The grid shows the records found while the list stays empty.
            return {true, true, false, messages::kFormatError, false};
        case core::ScanOutcome::BadFirstRecord:
            return {true, false, false, messages::kFormatError, false};
        // Leaves the switch for the shared return at the end, which also answers for an outcome
        // none of the cases names.
        case core::ScanOutcome::BadMark:
            break;
    }
    // A file that is no stash at all leaves the grid as it was.
    return {false, false, false, messages::kFormatError, false};
}

core::ApplyImportResult ToApplyImportResult(const document::ImportOutcome& outcome, const QString& stashPath) {
    using core::backup::CommitStatus;
    using core::files::FileError;
    using core::files::FileErrorCause;
    using core::files::FileErrorKind;
    // A refusal settles the result by itself; the commit is looked at only when there is none.
    if (outcome.Refusal != core::ImportRefusal::None) return {outcome.Refusal, {}};
    const core::backup::CommitResult& commit = outcome.Commit;
    switch (commit.Status) {
        case CommitStatus::Ok: return {core::ImportRefusal::None, {}};
        case CommitStatus::ChangedOnDisk: return {core::ImportRefusal::None, {}, true};
        case CommitStatus::FileMissing:
            // The error is built here from the status alone; commit.Error is not consulted for
            // this case or the next.
            return {core::ImportRefusal::None, FileError{FileErrorKind::NotFound, {}, FileErrorCause::NoSuchFile}};
        case CommitStatus::LockFailed:
            return {core::ImportRefusal::None, FileError{FileErrorKind::WriteFailed, "locked", FileErrorCause::InUse}};
        case CommitStatus::WriteUndone:
        case CommitStatus::MaybeDamaged:
            // The file was touched: "unchanged" would not be true.
            return {core::ImportRefusal::None, commit.Error, false,
                    messages::CommitFailed(messages::kImportAction, stashPath, commit).toStdString()};
        default: break;
    }
    FileError error = commit.Error;
    // Without a kind, the result would equal the one returned for Ok, and a commit that did not
    // succeed would read as a success.
    if (!error) error.Kind = FileErrorKind::WriteFailed;
    return {core::ImportRefusal::None, error};
}

}  // namespace ui
