// Names, footprints and overlaps on the grid, and the grid and the stash list linked: the
// layers as pixels, clicks and double-clicks on cells through the real widgets, tooltips.
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "main_window_fixture.h"
#include "sample_stash.h"
#include "ui/common/fonts.h"
#include "ui/main_window/grid_tooltips.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::MainWindowFixture;
using ui::Page;

namespace {

using testing_support::kNamingDatabase;
using testing_support::SampleStash;

QPoint CentreOf(int x, int y) { return ui::StashGridView::CellRect(x, y).center(); }

// RGB32 has no transparency, so two renders can be compared pixel by pixel with == and differ only
// where a colour differs.
QImage Render(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Each test builds its own view or window, so none depends on another having run. The sample stash
// they open holds, by row: 0 the armour, 2X3 at (1, 1), covering x 1 to 2 and y 1 to 3; 1 a rune
// at (2, 2), inside the armour; 2 a record the database doesn't name, at (6, 0); 3 a rune at (12,
// 3), off the grid.
class GridLinkTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, so the substitutions are in place before the first
    // widget is made.
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void layersPaintBeneathAndLeaveTheRestUnchanged() {
        ui::StashGridView view;
        view.setFixedSize(369, 369);
        // Both marks are set before the plain render, so they are in both images and the centre
        // pixels can show that the layers go beneath them.
        view.MarkCell(2, 2);
        view.MarkCell(4, 4);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage plain = Render(view);

        ui::GridPicture picture;
        // Covering is indexed y * 10 + x, so (2, 2) is element 22 and (4, 4) is element 44; the
        // value is how many footprints lie on the cell.
        picture.Covering[2 * 10 + 2] = 1;  // one footprint at (2, 2)
        picture.Covering[4 * 10 + 4] = 2;  // an overlap at (4, 4)
        picture.Selected = core::GridRect{2, 2, 1, 1};
        view.SetPicture(picture);
        const QImage layered = Render(view);

        const QRect tinted = ui::StashGridView::CellRect(2, 2);
        const QRect red = ui::StashGridView::CellRect(4, 4);
        // 8 right and 20 down is clear of the X at the cell's centre and of the outline, which is
        // sampled 2 pixels from the left edge.
        const QRgb tint = layered.pixel(tinted.left() + 8, tinted.top() + 20);
        QVERIFY(qBlue(tint) > qRed(tint) && qGray(tint) > 180);          // a light tint, not white
        QVERIFY(tint != plain.pixel(tinted.left() + 8, tinted.top() + 20));
        const QRgb overlap = layered.pixel(red.left() + 8, red.top() + 20);
        QVERIFY(qRed(overlap) > 200 && qGreen(overlap) < 160);          // red
        const QRgb outline = layered.pixel(tinted.left() + 2, tinted.center().y());
        QVERIFY(qBlue(outline) > 150 && qRed(outline) < 100);            // the selection's outline
        QCOMPARE(layered.pixel(tinted.center()), plain.pixel(tinted.center()));  // the X stays on top
        QCOMPARE(layered.pixel(red.center()), plain.pixel(red.center()));
        QCOMPARE(layered.pixel(tinted.topLeft()), plain.pixel(tinted.topLeft()));  // and so do the lines

        // Outside the layered cells not one pixel changes.
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (tinted.contains(x, y) || red.contains(x, y)) continue;
                // The message names the first pixel that differs, since a failed QVERIFY2 ends the
                // test there.
                QVERIFY2(layered.pixel(x, y) == plain.pixel(x, y), qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
            }
        }
        // DrawGrid drops the layers as well: the picture is back to a default one, with nothing
        // covered or selected.
        view.DrawGrid();
        QCOMPARE(view.Picture(), ui::GridPicture());
    }

    void openingPaintsFootprintsAndOverlaps() {
        MainWindowFixture f(kNamingDatabase);
        f.Open("sample.qxs", SampleStash());
        const ui::GridPicture& picture = f.window->Pic_stash->Picture();
        const auto covering = [&](int x, int y) { return picture.Covering[static_cast<std::size_t>(y * 10 + x)]; };
        QCOMPARE(covering(1, 1), std::uint16_t(1));
        // (2, 3) is the armour's far corner: 1 + 2 - 1 = 2 across and 1 + 3 - 1 = 3 down. (3, 1)
        // below is one column past it and stays 0.
        QCOMPARE(covering(2, 3), std::uint16_t(1));
        QCOMPARE(covering(2, 2), std::uint16_t(2));  // the rune under the armour
        QCOMPARE(covering(6, 0), std::uint16_t(1));
        QCOMPARE(covering(3, 1), std::uint16_t(0));
        QCOMPARE(picture.Selected, std::optional(core::GridRect{1, 1, 2, 3}));  // the first row is selected

        f.window->LV_stash->selectRow(1);
        QCOMPARE(f.window->Pic_stash->Picture().Selected, std::optional(core::GridRect{2, 2, 1, 1}));
        f.window->LV_stash->selectRow(3);  // off the grid: nothing to outline
        QCOMPARE(f.window->Pic_stash->Picture().Selected, std::nullopt);

        // A database change names the records anew.
        f.window->DatabaseRows().Remove(1);
        // The removed row 1 is the armour's entry. Without it record 0 has no known footprint and
        // falls back from 2X3 to 1X1, and the layout follows with no further call.
        QCOMPARE(f.window->Layout().CoveredBy(0), (core::GridRect{1, 1, 1, 1}));
    }

    void clicksSelectAndCycleThroughTheRecordsOfACell() {
        MainWindowFixture f(kNamingDatabase);
        f.Open("sample.qxs", SampleStash());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Starting on the database page shows that a click on the grid also brings up the stash
        // page.
        f.window->ShowPage(Page::Database);

        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(2, 2));
        QCOMPARE(f.window->ShownPage(), Page::Stash);
        // Opening a stash selects row 0, yet this first click, made from the database page, still
        // gives row 0; the clicks after it step on.
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::optional(0));  // the armour
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(2, 2));
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::optional(1));  // the rune under it
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(2, 2));
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::optional(0));  // round again
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(6, 0));
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::optional(2));
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(8, 8));  // an empty cell
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::nullopt);
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, QPoint(5, 5));  // the label band
        // Single clicks only select: even three in a row on (2, 2) must not pass for a
        // double-click and open the details.
        QVERIFY(f.launcher.details.empty());

        // A double-click opens the details window for the record it selects, as its row does.
        QTest::mouseDClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(6, 0));
        QCOMPARE(f.launcher.details.size(), std::size_t(1));
        QCOMPARE(f.launcher.details.back().stashItemHex, QStringLiteral("1002000000180833"));

        // Once a record's row is deleted, its cells select it no more.
        f.window->LV_stash->selectRow(2);
        // The button acts on the page shown. The clicks above left the stash page up, so this
        // deletes the stash row and not a database entry.
        f.window->Cmd_del_Click();
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(6, 0));
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::nullopt);
        // The armour's cell still selects row 0, so the deletion unlinked only the deleted record.
        QTest::mouseClick(f.window->Pic_stash, Qt::LeftButton, {}, CentreOf(1, 1));
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::optional(0));
    }

    void toolTipsNameTheRecords() {
        MainWindowFixture f(kNamingDatabase);
        f.Open("sample.qxs", SampleStash());
        const core::SnapshotPtr& snapshot = f.window->StashRows().Snapshot();
        // All four parts are read after Open, so the layout and the records it refers to describe
        // the same stash.
        const ui::StashView view{snapshot->Bytes, snapshot->Scan.Items, f.window->Layout(), f.window->DatabaseRows().Rows()};
        QCOMPARE(ui::CellToolTip(view, 1, 1), QStringLiteral("铠甲 (1, 1) 2X3"));
        QCOMPARE(ui::CellToolTip(view, 2, 2), QStringLiteral("重叠\n铠甲 (1, 1) 2X3\n伊斯 (2, 2) 1X1"));
        QCOMPARE(ui::CellToolTip(view, 6, 0), QStringLiteral("未知物品 (6, 0) 1X1"));
        QCOMPARE(ui::CellToolTip(view, 9, 9), QString());
        QCOMPARE(ui::BorderToolTip(view), QStringLiteral("网格以外：\n伊斯 (12, 3) 1X1"));
        // The hex is the record as stored, position included: 44 stands here for (1, 1) where the
        // database entry has 00, and the two still match by name.
        QCOMPARE(ui::RowToolTip(view, 0), QStringLiteral("铠甲\n1001A00005440822"));
        // The model's tooltip is the row's name and hex plus a line counting the same item in the
        // stash.
        QCOMPARE(f.window->StashRows().data(f.window->StashRows().index(2, 2), Qt::ToolTipRole).toString(),
                 QStringLiteral("未知物品\n1002000000180833\n共1件相同物品"));
    }

    void aCellOfManyRecordsNamesTenOfThem() {
        MainWindowFixture f(kNamingDatabase);
        // The 12 here goes with the twelve records appended below; change both together.
        std::vector<std::uint8_t> bytes = {0x4A, 0x4D, 12, 0x00};
        for (int i = 0; i < 12; ++i) {
            bytes.insert(bytes.end(), testing_support::kRuneRecord.begin(), testing_support::kRuneRecord.end());
        }
        f.Open("pile.qxs", bytes);
        const core::SnapshotPtr& snapshot = f.window->StashRows().Snapshot();
        const ui::StashView view{snapshot->Bytes, snapshot->Scan.Items, f.window->Layout(), f.window->DatabaseRows().Rows()};
        const QStringList lines = ui::CellToolTip(view, 0, 0).split(QLatin1Char('\n'));
        // The 12 is 1 + 10 + 1 lines, not one for each record; uncut, the heading and twelve names
        // would make 13. The closing line gives the total, not the two left out.
        QCOMPARE(lines.size(), 12);  // "重叠", ten names, "…等12件"
        QCOMPARE(lines.front(), QStringLiteral("重叠"));
        QCOMPARE(lines.back(), QStringLiteral("…等12件"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included after it.
QTEST_MAIN(GridLinkTest)
#include "grid_link_test.moc"
