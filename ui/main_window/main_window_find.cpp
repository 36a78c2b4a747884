// Form1's find bar: Ctrl+F shows it over the list of the page shown; its text filters both
// lists (through their RowFilterModel) and, on the grid, fades the records that do not match
// and outlines those that do. Also where each entry is: the counts in the tooltips and
// "在共享仓库中显示".
#include <QAction>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <functional>

#include "core/identify/same_template.h"
#include "core/stash/stash_file.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/stash_grid_view.h"

namespace ui {

void Form1::BuildFindActions() {
    Act_find = new QAction(QStringLiteral("查找…"), this);
    Act_find->setShortcut(QKeySequence::Find);
    addAction(Act_find);  // Ctrl+F wherever the focus is in the window
    Act_showInStash = new QAction(QStringLiteral("在共享仓库中显示"), this);
    Act_importToFreeCell = new QAction(QStringLiteral("导入到第一个空位"), this);
    Act_arrange = new QAction(QStringLiteral("整理共享仓库"), this);
    const auto separator = [this] {
        auto* line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    LV_stash->addActions({separator(), Act_find});
    LV_database->setContextMenuPolicy(Qt::ActionsContextMenu);
    LV_database->addActions({Act_find, Act_showInStash, Act_importToFreeCell});
    Pic_stash->addActions({separator(), Act_importToFreeCell, Act_arrange, Act_compare});
    connect(Act_find, &QAction::triggered, this, &Form1::Act_find_Click);
    connect(Act_showInStash, &QAction::triggered, this, &Form1::Act_showInStash_Click);
    connect(Act_importToFreeCell, &QAction::triggered, this, &Form1::Act_importToFreeCell_Click);
    connect(Act_arrange, &QAction::triggered, this, &Form1::Act_arrange_Click);
    connect(Bar_find, &FindBar::textChanged, this, &Form1::ApplySearch);
    connect(Bar_find, &FindBar::closeRequested, this, &Form1::HideFindBar);
    connect(SSTab1_tabs, &QTabBar::currentChanged, this, [this] {
        PlaceFindBar();
        if (Searching()) Bar_find->SetMatchCount((ShownPage() == Page::Stash ? stashFilter_ : databaseFilter_).rowCount());
    });
    // Rows taken off the stash list alone shift the model's rows under the filter.
    connect(&stashModel_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (Searching()) ApplyStashSearch();
    });
    stashSearchStale_ = databaseSearchStale_ = true;
}

bool Form1::Searching() const { return !Bar_find->isHidden() && !Bar_find->Text().trimmed().isEmpty(); }

void Form1::Act_find_Click() {
    Bar_find->Open();
    PlaceFindBar();
    ApplySearch();
}

void Form1::HideFindBar() {
    Bar_find->hide();
    PlaceFindBar();
    ApplySearch();  // every row shows again, and the grid loses its fade
    (ShownPage() == Page::Stash ? LV_stash : LV_database)->setFocus(Qt::OtherFocusReason);
}

void Form1::PlaceFindBar() {
    LV_stash->setGeometry(stashListPlace_);
    LV_database->setGeometry(databaseListPlace_);
    if (Bar_find->isHidden()) return;
    // Over the shown list, which gives up the bar's height.
    RowListView* list = ShownPage() == Page::Stash ? LV_stash : LV_database;
    const QRect place = list->geometry();
    const int height = Bar_find->sizeHint().height();
    Bar_find->setGeometry(place.x(), place.y(), place.width(), height);
    list->setGeometry(place.adjusted(0, height + 2, 0, 0));
    Bar_find->raise();
}

void Form1::ApplySearch() {
    ApplyStashSearch();
    ApplyDatabaseSearch();
    if (Searching()) Bar_find->SetMatchCount((ShownPage() == Page::Stash ? stashFilter_ : databaseFilter_).rowCount());
    UpdateGridPicture();
}

void Form1::ApplyStashSearch() {
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    const bool searchable = Searching() && snapshot && layout_.RecordCount() == snapshot->Scan.Items.size();
    if (!searchable) {
        stashMatches_.clear();
        if (stashFilter_.Filtering()) KeepingStashSelection([this] { stashFilter_.ShowAll(); });
        return;
    }
    if (stashSearchStale_) {
        stashSearch_ = core::SearchIndex::ForRecords(snapshot->Bytes, snapshot->Scan.Items, layout_, databaseModel_.Rows());
        stashSearchStale_ = false;
    }
    stashMatches_ = stashSearch_.Match(core::PrepareQuery(Bar_find->Text().toStdString()));
    std::vector<std::uint8_t> accepted(static_cast<std::size_t>(stashModel_.rowCount()));
    for (std::size_t row = 0; row < accepted.size(); ++row) {
        const std::size_t record = stashModel_.RecordAt(static_cast<int>(row));
        accepted[row] = record < stashMatches_.size() ? stashMatches_[record] : 0;
    }
    KeepingStashSelection([&] { stashFilter_.SetAccepted(std::move(accepted)); });
}

void Form1::KeepingStashSelection(const std::function<void()>& refilter) {
    // A new filter resets the list: the selected records that still show stay selected.
    std::vector<std::size_t> selected = SelectedRecords();
    if (const std::optional<std::size_t> current = SelectedRecord()) {
        std::erase(selected, *current);
        selected.insert(selected.begin(), *current);  // stays the current row
    }
    refilter();
    if (!selected.empty()) SelectRecords(selected);
}

void Form1::ApplyDatabaseSearch() {
    if (!Searching()) {
        if (!databaseFilter_.Filtering()) return;
        const std::optional<int> selected = SelectedRow(Page::Database);
        databaseFilter_.ShowAll();
        if (selected) SelectDatabaseRow(*selected);
        return;
    }
    if (databaseSearchStale_) {
        databaseSearch_ = core::SearchIndex::ForEntries(databaseModel_.Rows());
        databaseSearchStale_ = false;
    }
    const std::optional<int> selected = SelectedRow(Page::Database);
    databaseFilter_.SetAccepted(databaseSearch_.Match(core::PrepareQuery(Bar_find->Text().toStdString())));
    if (selected) SelectDatabaseRow(*selected);
}

// ---- where each entry is ----

std::vector<std::size_t> Form1::RecordsOfEntry(std::size_t entryIndex) const {
    if (entryIndex >= databaseModel_.Rows().size()) return {};
    // Records are named by the first entry of their template: this entry's, found as a record's would be.
    const std::optional<std::vector<std::uint8_t>> data = core::DecodeHex(databaseModel_.Rows()[entryIndex].Data);
    if (!data) return {};
    const std::optional<std::size_t> first = templateIndex_.Find(*data);
    if (!first) return {};
    std::vector<std::size_t> records;
    for (std::size_t record = 0; record < layout_.RecordCount(); ++record) {
        if (layout_.EntryOf(record) == first) records.push_back(record);
    }
    return records;
}

int Form1::CopiesInStash(std::size_t entryIndex) const { return static_cast<int>(RecordsOfEntry(entryIndex).size()); }

QString Form1::DatabaseToolTip(std::size_t entryIndex) const {
    const core::SnapshotPtr& snapshot = stashModel_.Snapshot();
    if (!snapshot || snapshot->Scan.Outcome != core::ScanOutcome::Loaded) return {};
    return QStringLiteral("此仓库中有%1件").arg(CopiesInStash(entryIndex));
}

void Form1::Act_showInStash_Click() {
    const std::optional<int> row = SelectedRow(Page::Database);
    if (!row) return;
    const std::vector<std::size_t> records = RecordsOfEntry(static_cast<std::size_t>(*row));
    ShowPage(Page::Stash);
    SelectRecords(records);
}

}  // namespace ui
