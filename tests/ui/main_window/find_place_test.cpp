// Finding and placing from the main window through the real widgets: the find bar (filter,
// count, fade on the grid, Escape, commands on the filtered rows), where each entry is (the
// counts in the tooltips and the details window, "在共享仓库中显示"), the import window's known
// footprint and its free places, one copy at the first free cell, and the tidy-up.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "main_window_fixture.h"
#include "sample_stash.h"
#include "ui/common/fonts.h"
#include "ui/import_window/import_logic.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::MainWindowFixture;
using testing_support::ReadBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::kArmourRecord;
using testing_support::kNamingDatabase;
using testing_support::kRuneRecord;
using testing_support::kUnknownRecord;
using testing_support::SampleStash;
using testing_support::StashWith;

QString Hex(Bytes record, QPoint cell) {
    core::EncodePosition(record, cell.x(), cell.y());
    return QString::fromStdString(core::ItemHex(record, core::StashItem{0, 0, 0, record.size()}));
}

QRgb CellPixel(QWidget& grid, int x, int y) {
    const QRect cell = ui::StashGridView::CellRect(x, y);
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(cell.center().x(), cell.top() + 3);
}

// A row of a list as the list shows it, selected alone, as a click on it does.
void SelectShownRow(QAbstractItemView* list, int row) {
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int Lightness(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel); }

struct Fixture : MainWindowFixture {
    std::filesystem::path path;
    Fixture() : MainWindowFixture(kNamingDatabase) {
        window->show();
        path = Open("stash.qxs", SampleStash());
    }
    void Type(const QString& text) {
        window->Bar_find->Field->setText(text);
    }
    int ShownStashRows() const { return window->ShownStashRows().rowCount(); }
    int ShownDatabaseRows() const { return window->ShownDatabaseRows().rowCount(); }
};

}  // namespace

class FindPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void theFindBarFiltersBothListsAndFadesTheGridUntilEscape() {
        Fixture f;
        const QRect listPlace = f.window->LV_stash->geometry();
        const int armourLightness = Lightness(CellPixel(*f.window->Pic_stash, 1, 1));
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));  // a shortcut needs its window active
        QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(f.window->Bar_find->isVisible());
        QVERIFY(f.window->Bar_find->Field->hasFocus());
        QCOMPARE(f.window->LV_stash->geometry().bottom(), listPlace.bottom());
        QVERIFY(f.window->LV_stash->geometry().top() >= f.window->Bar_find->geometry().bottom());

        struct Case {
            QString typed;
            int stashRows, databaseRows;
        };
        // Name (Chinese), description, footprint, hex with blanks and another case, nothing.
        for (const Case& c : {Case{"伊斯", 2, 1}, Case{"6号", 2, 1}, Case{"2x3", 1, 1}, Case{"a0 00", 3, 2},
                              Case{"0833", 1, 0}, Case{"没有", 0, 0}, Case{"", 4, 2}}) {
            f.Type(c.typed);
            QVERIFY2(f.ShownStashRows() == c.stashRows, qPrintable(c.typed));
            QVERIFY2(f.ShownDatabaseRows() == c.databaseRows, qPrintable(c.typed));
            if (!c.typed.isEmpty()) QCOMPARE(f.window->Bar_find->Count->text(), QStringLiteral("%1件").arg(c.stashRows));
        }

        // The runes match: the armour's own cells fade, the rune's cell (under the armour) does not.
        f.Type(QStringLiteral("伊斯"));
        QVERIFY(Lightness(CellPixel(*f.window->Pic_stash, 1, 1)) > armourLightness + 30);
        QCOMPARE(f.window->Pic_stash->Picture().Matched.size(), std::size_t{1});
        QVERIFY(!f.window->Pic_stash->Picture().Faded[2 * 10 + 2]);
        QVERIFY(f.window->Pic_stash->Picture().Faded[0 * 10 + 6]);  // the unknown record

        // The bar's count follows the page shown.
        f.window->ShowPage(ui::Page::Database);
        QCOMPARE(f.window->Bar_find->Count->text(), QStringLiteral("1件"));
        f.window->ShowPage(ui::Page::Stash);

        QTest::keyClick(f.window->Bar_find->Field, Qt::Key_Escape);
        QVERIFY(f.window->Bar_find->isHidden());
        QCOMPARE(f.window->LV_stash->geometry(), listPlace);
        QCOMPARE(f.ShownStashRows(), 4);
        QCOMPARE(f.ShownDatabaseRows(), 2);
        QCOMPARE(Lightness(CellPixel(*f.window->Pic_stash, 1, 1)), armourLightness);
    }

    void commandsActOnTheSelectedRowOfTheFilteredList() {
        Fixture f;
        f.window->Act_find->trigger();
        f.Type(QStringLiteral("伊斯"));
        SelectShownRow(f.window->LV_stash, 0);  // the rune at (2, 2): record 1, the model's row 1
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(1));
        f.window->Cmd_copy_Click();
        QCOMPARE(f.dialogs.clipboard.back(), Hex(kRuneRecord, {2, 2}));
        SelectShownRow(f.window->LV_stash, 1);
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(3));
        f.window->Act_removeFromStash->trigger();
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, {6, 0}}}));
        QCOMPARE(f.ShownStashRows(), 1);  // the search holds over the reloaded stash

        // A click on a faded record picks nothing; on a match, the match.
        f.window->Pic_stash_CellClick(QPoint(6, 0));
        QCOMPARE(f.window->SelectedRecord(), std::nullopt);
        f.window->Pic_stash_CellClick(QPoint(2, 2));
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(1));

        // The database list: the import window opens on the filtered row.
        f.window->ShowPage(ui::Page::Database);
        f.Type(QStringLiteral("铠甲"));
        SelectShownRow(f.window->LV_database, 0);
        f.window->Cmd_insert_Click();
        QCOMPARE(f.launcher.imports.back().item.entry.Name, std::string("铠甲"));
    }

    void eachEntrySaysWhereItIsAndShowsItsRecords() {
        Fixture f;
        ui::DatabaseModel& database = f.window->DatabaseRows();
        QVERIFY(database.data(database.index(0, 0), Qt::ToolTipRole).toString().endsWith(QStringLiteral("此仓库中有2件")));
        QVERIFY(database.data(database.index(1, 0), Qt::ToolTipRole).toString().endsWith(QStringLiteral("此仓库中有1件")));
        ui::StashTableModel& stash = f.window->StashRows();
        QVERIFY(stash.data(stash.index(1, 0), Qt::ToolTipRole).toString().endsWith(QStringLiteral("共2件相同物品")));
        QVERIFY(stash.data(stash.index(2, 0), Qt::ToolTipRole).toString().endsWith(QStringLiteral("共1件相同物品")));

        f.window->ShowPage(ui::Page::Database);
        SelectShownRow(f.window->LV_database, 0);
        f.window->LV_database_DblClick();
        QCOMPARE(f.launcher.details.back().copiesInStash, 2);
        f.window->Act_showInStash->trigger();
        QCOMPARE(f.window->ShownPage(), ui::Page::Stash);
        QCOMPARE(f.window->SelectedRecords(), (std::vector<std::size_t>{1, 3}));
    }

    void theImportWindowStartsAtTheNamedFootprintAndCanTakeOnlyFreePlaces() {
        Fixture f;
        f.window->SelectRecords(std::vector<std::size_t>{0});  // the armour, 2X3
        f.window->Cmd_insert_Click();
        QCOMPARE(ui::PrefillImport(f.launcher.imports.back().item).size, QStringLiteral("2X3"));
        f.window->SelectRecords(std::vector<std::size_t>{2});  // unknown
        f.window->Cmd_insert_Click();
        const ui::ImportRequest request = f.launcher.imports.back();
        QCOMPARE(ui::PrefillImport(request.item).size, QStringLiteral("1X1"));

        // The free 2X3 places in placement order from (0, 0): not over the armour, the rune or the unknown record.
        const std::vector<core::Cell> free = request.freePlaces({2, 3}, 0, 0);
        std::vector<std::pair<int, int>> cells;
        for (const core::Cell& cell : free) cells.emplace_back(cell.X, cell.Y);
        QCOMPARE(cells, (std::vector<std::pair<int, int>>{{4, 0}, {8, 0}, {4, 3}, {6, 3}, {8, 3}, {0, 6}, {2, 6}, {4, 6}, {6, 6}, {8, 6}}));

        // Asked for more than are free (six from (6, 0), where the unknown record takes the first place):
        // the free ones are written and the rest told.
        const core::ApplyImportResult result = request.confirm("1000A0000500F87CEF03", {2, 3}, 6, 0, 6, true);
        QCOMPARE(result.NotPlaced, 1);
        QCOMPARE(ui::DescribeConfirm(result, {}, 6).message, std::optional(QStringLiteral("已导入5件，1件因无空位未导入")));
        QCOMPARE(ReadBytes(f.path),
                 StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, {6, 0}}, {&kRuneRecord, {12, 3}},
                            {&kRuneRecord, {8, 0}}, {&kRuneRecord, {6, 3}}, {&kRuneRecord, {8, 3}}, {&kRuneRecord, {6, 6}},
                            {&kRuneRecord, {8, 6}}}));
    }

    void oneCopyGoesToTheFirstFreeCell() {
        Fixture f;
        f.window->ShowPage(ui::Page::Database);
        SelectShownRow(f.window->LV_database, 1);  // the armour, 2X3
        f.window->Act_importToFreeCell->trigger();
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, {6, 0}},
                                               {&kRuneRecord, {12, 3}}, {&kArmourRecord, {3, 0}}}));
    }

    void theTidyUpIsPreviewedAndWrittenOnlyWhenApplied() {
        Fixture f;
        std::vector<ui::GridOutline> previewed;
        f.launcher.whileTidyShown = [&] { previewed = f.window->Pic_stash->Picture().Outlines; };
        f.window->Act_arrange->trigger();  // cancelled
        QCOMPARE(ReadBytes(f.path), SampleStash());
        // The rune under the armour goes to the first free cell; the rune off the grid stays.
        QCOMPARE(previewed, (std::vector<ui::GridOutline>{{core::GridRect{0, 0, 1, 1}, false}}));
        const ui::TidyRequest asked = f.launcher.tidies.back();
        QCOMPARE(asked.moving, 1);
        QCOMPARE(asked.leftAlone.size(), 1);
        QVERIFY(asked.leftAlone.front().contains(QStringLiteral("不在网格内")));
        QVERIFY(f.window->Pic_stash->Picture().Outlines.empty());

        f.launcher.tidyAnswer = true;
        f.window->Act_arrange->trigger();
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {0, 0}}, {&kUnknownRecord, {6, 0}},
                                               {&kRuneRecord, {12, 3}}}));
        QCOMPARE(f.window->SelectedRecords(), (std::vector<std::size_t>{1}));
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(f.path), SampleStash());
    }
};

QTEST_MAIN(FindPlaceTest)
#include "find_place_test.moc"
