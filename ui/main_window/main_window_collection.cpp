// Form1's item collection: another player's database merged in without duplicates, selected
// entries exported as a file or copied as text, entries added from the clipboard by the same
// rules, and duplicates found or removed. Every change goes through the database's merging save
// as one step.
#include <QAction>
#include <QFileInfo>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QStringList>
#include <algorithm>
#include <unordered_set>

#include "core/database/collection.h"
#include "core/database/database_lines.h"
#include "core/files/qt_path.h"
#include "document/other_database.h"
#include "ui/common/messages.h"
#include "ui/common/user_dialogs.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/row_list_view.h"

namespace ui {
namespace {

using core::files::ToPath;
using core::files::ToQString;

QStringList NamesOf(const std::vector<core::DatabaseEntry>& entries) {
    QStringList names;
    for (const core::DatabaseEntry& entry : entries) names << QString::fromStdString(entry.Name);
    return names;
}

// The file name the user chose, with ".txt" when it has no extension of its own (the dialog
// leaves a typed name as typed); a name ending in a dot takes just "txt".
QString WithTextExtension(const QString& chosen) {
    if (!QFileInfo(chosen).suffix().isEmpty()) return chosen;
    return chosen + (chosen.endsWith(u'.') ? QStringLiteral("txt") : QStringLiteral(".txt"));
}

}  // namespace

// Builds the actions and their place in the database list's menu. The form owns the actions as
// their parent, and each one leads to the handler of the same name connected at the end.
void Form1::BuildCollectionActions() {
    Act_editEntry = new QAction(QStringLiteral("编辑…"), this);
    Act_editEntry->setShortcut(QKeySequence(Qt::Key_F2));
    // With the widget context, F2 works only while a widget holding this action has the focus.
    // That widget is LV_database, so the key stays free for the rest of the window.
    Act_editEntry->setShortcutContext(Qt::WidgetShortcut);
    Act_mergeDatabase = new QAction(QStringLiteral("合并其他数据库…"), this);
    Act_exportSelected = new QAction(QStringLiteral("导出所选…"), this);
    Act_copyAsText = new QAction(QStringLiteral("复制为文本"), this);
    Act_pasteEntries = new QAction(QStringLiteral("从剪贴板添加"), this);
    Act_findDuplicates = new QAction(QStringLiteral("查找重复"), this);
    Act_removeDuplicates = new QAction(QStringLiteral("删除重复"), this);
    // Makes a new separator on each call. A widget holds an action once, so adding one shared
    // separator twice would move it instead of showing two lines.
    const auto separator = [this] {
        auto* line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    // The order here is the order of the actions in the list. They follow whatever was added to
    // LV_database before.
    LV_database->addActions({separator(), Act_editEntry, Act_mergeDatabase, Act_exportSelected, Act_copyAsText, Act_pasteEntries,
                             separator(), Act_findDuplicates, Act_removeDuplicates});
    // Ctrl+click and Shift+click select several entries to export or copy; the described
    // commands take the current row.
    LV_database->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(Act_editEntry, &QAction::triggered, this, &Form1::Act_editEntry_Click);
    connect(Act_mergeDatabase, &QAction::triggered, this, &Form1::Act_mergeDatabase_Click);
    connect(Act_exportSelected, &QAction::triggered, this, &Form1::Act_exportSelected_Click);
    connect(Act_copyAsText, &QAction::triggered, this, &Form1::Act_copyAsText_Click);
    connect(Act_pasteEntries, &QAction::triggered, this, &Form1::Act_pasteEntries_Click);
    connect(Act_findDuplicates, &QAction::triggered, this, &Form1::Act_findDuplicates_Click);
    connect(Act_removeDuplicates, &QAction::triggered, this, &Form1::Act_removeDuplicates_Click);
}

// The selection speaks of rows as shown through the find bar's filter, so each is mapped back to
// its row in databaseModel_. With model rows 2, 5 and 9 shown, a selected second row gives 5.
std::vector<int> Form1::SelectedDatabaseRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : LV_database->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(databaseFilter_.mapToSource(databaseFilter_.index(row, 0)).row());
        }
    }
    // Ranges come in no fixed order and may name a row more than once. Sorting comes first because
    // std::unique drops only neighbouring repeats: 4, 5, 1, 4 becomes 1, 4, 5.
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Takes model rows and selects those the find bar leaves visible. Hidden rows are passed over, and
// when none is visible the old selection is cleared. The first visible one in the order given
// becomes the current row.
void Form1::SelectDatabaseRows(std::span<const int> rows) {
    QItemSelection selection;
    std::optional<QModelIndex> first;
    for (const int row : rows) {
        const QModelIndex shown = databaseFilter_.mapFromSource(databaseModel_.index(row, 0));
        if (!shown.isValid()) continue;
        if (!first) first = shown;
        selection.select(shown, shown.siblingAtColumn(databaseFilter_.columnCount() - 1));
    }
    QItemSelectionModel* model = LV_database->selectionModel();
    if (!first) {
        LV_database->clearSelection();
        return;
    }
    // NoUpdate moves the current row without touching the selection. The next call then replaces
    // the whole selection in one go.
    model->setCurrentIndex(*first, QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    LV_database->scrollTo(*first);
}

// Copies of the selected entries in ascending row order, whatever the order they were clicked in.
std::vector<core::DatabaseEntry> Form1::SelectedDatabaseEntries() const {
    std::vector<core::DatabaseEntry> entries;
    for (const int row : SelectedDatabaseRows()) entries.push_back(databaseModel_.Rows()[static_cast<std::size_t>(row)].ToEntry());
    return entries;
}

void Form1::ShowDatabaseAsSaved() {
    // One reset for any number of changed rows: names and footprints are looked up once.
    databaseModel_.SetRows(database_.Table());
}

// ---- editing ----

void Form1::Act_editEntry_Click() {
    // The row and its entry are read from the list, which fills only once a background reading has
    // ended.
    WaitForDatabase();
    const std::optional<int> row = SelectedRow(Page::Database);
    if (!row) return;
    // The details window on the entry, as a double-click opens it; its save replaces the entry.
    SelectedItem item{Page::Database, {}, databaseModel_.Rows()[static_cast<std::size_t>(*row)].ToEntry()};
    // Kept apart from the item handed to the window. It shows whether anything was changed, and
    // tells Replace which entry the row held when editing began.
    const core::DatabaseEntry before = item.entry;
    const std::optional<core::DatabaseEntry> edited = launcher_.OpenDetails(this, item);
    // A cancelled window or an unchanged entry ends here, so neither causes a save.
    if (!edited || *edited == before) return;
    const document::ReplaceOutcome outcome = database_.Replace(*row, before, *edited);
    ShowDatabaseAsSaved();
    // Called after a successful save as well, because that is what lets a later failure be told
    // again.
    TellDatabaseSaveFailed(outcome.Error);
    if (outcome.AppendedInstead) {
        dialogs_.ShowMessage(this, messages::kEditAppendedInstead, messages::kNoTitle);
        // The list is already refilled, so its last row is the appended entry: with 13 rows now,
        // row 12 is selected.
        SelectDatabaseRow(databaseModel_.rowCount() - 1);
    } else {
        SelectDatabaseRow(*row);
    }
}

// ---- merging ----

void Form1::Act_mergeDatabase_Click() {
    WaitForDatabase();
    const QString chosen = dialogs_.AskOpenFile(this, ToQString(appDir_), QStringLiteral("*.txt"));
    if (chosen.isEmpty()) return;
    const document::OtherDatabase other = document::ReadOtherDatabase(ToPath(chosen));
    // Either failure stops the command before anything is compared or merged.
    if (other.Error || other.NotText) {
        dialogs_.ShowMessage(this, messages::CannotReadOtherDatabase(chosen, other), messages::kNoTitle);
        return;
    }
    MergeEntries(other.Entries);
}

void Form1::Act_pasteEntries_Click() {
    WaitForDatabase();
    const std::string text = dialogs_.ClipboardText().toStdString();
    // The clipboard holds text already: lines as the tool reads its own file, in UTF-8 only.
    const std::vector<core::DatabaseEntry> entries =
        core::ParseDatabaseLines(std::string_view(text), core::LineEnds::AsWritten, nullptr).Entries();
    if (entries.empty()) {
        dialogs_.ShowMessage(this, QStringLiteral("剪贴板中没有物品数据库的条目（每行“名称|占位|描述|数据”）。"),
                             messages::kNoTitle);
        return;
    }
    MergeEntries(entries);
}

// The shared end of merging a file and pasting. PlanMerge sorts the incoming entries into those to
// add and those to skip, judged against the rows now in the list.
void Form1::MergeEntries(const std::vector<core::DatabaseEntry>& theirs) {
    const core::MergePlan plan = core::PlanMerge(databaseModel_.Rows(), theirs);
    const MergeRequest request{messages::MergeSummary(static_cast<int>(plan.Added.size()), static_cast<int>(plan.Skipped.size())),
                               NamesOf(plan.Added), NamesOf(plan.Skipped)};
    // The window is asked first, so the user sees the skipped names even when nothing is new. With
    // 0 to add and 5 skipped, the command ends here whatever the answer.
    if (!launcher_.ConfirmMerge(this, request) || plan.Added.empty()) return;
    const document::SaveError error = database_.AddMany(plan.Added, document::database_steps::kMerge);
    ShowDatabaseAsSaved();
    TellDatabaseSaveFailed(error);
    ShowPage(Page::Database);
    // RowsOfAdded searches databaseModel_, so this must come after ShowDatabaseAsSaved has
    // refilled it.
    SelectDatabaseRows(RowsOfAdded(plan.Added));
}

// For added lines A and B in a list X, A, B, A, the walk from the end takes row 3 for A and row 2
// for B, then stops. The older A in row 1 stays out. An added entry with no matching line gives no
// row.
std::vector<int> Form1::RowsOfAdded(const std::vector<core::DatabaseEntry>& added) const {
    // The save may have merged in lines another program added meanwhile, before or after ours:
    // the added entries are found by their lines, from the end, where they went.
    std::unordered_multiset<std::string> wanted;
    for (const core::DatabaseEntry& entry : added) wanted.insert(core::FormatDatabaseText(std::span(&entry, 1)));
    std::vector<int> rows;
    for (int row = databaseModel_.rowCount() - 1; row >= 0 && !wanted.empty(); --row) {
        const core::DatabaseEntry entry = databaseModel_.Rows()[static_cast<std::size_t>(row)].ToEntry();
        const auto found = wanted.find(core::FormatDatabaseText(std::span(&entry, 1)));
        if (found == wanted.end()) continue;
        // Erasing by iterator removes one copy. Erasing by value would drop all equal lines, and a
        // second identical entry would no longer find its row.
        wanted.erase(found);
        rows.push_back(row);
    }
    // The rows were gathered from the bottom up. Sorted, the topmost comes first and
    // SelectDatabaseRows makes it the current one.
    std::ranges::sort(rows);
    return rows;
}

// ---- sharing ----

void Form1::Act_exportSelected_Click() {
    WaitForDatabase();
    const std::vector<core::DatabaseEntry> entries = SelectedDatabaseEntries();
    if (entries.empty()) return;
    // The export never replaces a file, so the dialog does not offer to: an existing file is
    // refused at once, under the name the export would take.
    const QString answer = dialogs_.AskSaveFile(this, ToQString(appDir_), QStringLiteral("*.txt"), ReplaceQuestion::DontAsk);
    if (answer.isEmpty()) return;
    const QString chosen = WithTextExtension(answer);
    const core::files::FileError error = document::ExportEntries(ToPath(chosen), entries);
    dialogs_.ShowMessage(this, messages::ExportOutcome(chosen, static_cast<int>(entries.size()), error), messages::kNoTitle);
}

void Form1::Act_copyAsText_Click() {
    const std::vector<core::DatabaseEntry> entries = SelectedDatabaseEntries();
    if (entries.empty()) return;
    dialogs_.SetClipboardText(QString::fromStdString(core::FormatDatabaseText(entries)));
    dialogs_.ShowMessage(this, messages::kCopied, messages::kCopyTitle);
}

// ---- duplicates ----

void Form1::Act_findDuplicates_Click() {
    WaitForDatabase();
    const std::vector<std::size_t> duplicates = core::DuplicateEntries(databaseModel_.Rows());
    ShowPage(Page::Database);
    if (duplicates.empty()) {
        dialogs_.ShowMessage(this, QStringLiteral("没有重复的条目。"), messages::kNoTitle);
        return;
    }
    // The duplicates are positions in Rows(), which are also the model's row numbers. Those hidden
    // by the find bar stay unselected.
    std::vector<int> rows(duplicates.begin(), duplicates.end());
    SelectDatabaseRows(rows);
}

// Works out the duplicates afresh from the whole database. Neither the selection nor the find
// bar's filter narrows what is removed.
void Form1::Act_removeDuplicates_Click() {
    WaitForDatabase();
    const std::vector<std::size_t> duplicates = core::DuplicateEntries(databaseModel_.Rows());
    if (duplicates.empty()) {
        dialogs_.ShowMessage(this, QStringLiteral("没有重复的条目。"), messages::kNoTitle);
        return;
    }
    if (!dialogs_.AskYesNo(this, messages::DuplicatesToRemove(static_cast<int>(duplicates.size())), messages::kNoTitle)) return;
    const std::vector<int> rows(duplicates.begin(), duplicates.end());
    // All rows go in one call, so the numbers need no adjusting. Removing rows 3 and 7 one by one
    // would shift the second to 6.
    const document::SaveError error = database_.RemoveMany(rows, document::database_steps::kRemoveDuplicates);
    ShowDatabaseAsSaved();
    TellDatabaseSaveFailed(error);
}

}  // namespace ui
