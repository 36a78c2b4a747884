// The import seen on the grid before it is written: the plan the window publishes, the preview
// painted and taken off, the window beside the grid, and the confirm refused when the file
// changed under the view.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include "dialog_driving.h"
#include "hex_bytes.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/import_window/import_window.h"
#include "ui/import_window/window_placement.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::Bytes;
using testing_support::Pick;
using testing_support::ReadBytes;
using testing_support::ToolWithDialogs;
using testing_support::WhenShownModally;
using ui::Form3;

// Drives Form3, first alone and then from a real main window, to check what becomes of an import
// plan before and at the confirm. The window passes its plan to the request's showPlan callback as
// its fields change, and under a main window that plan appears as the grid's preview until the
// window closes. The modal tests register a handler through WhenShownModally before they call
// Cmd_insert_Click, and look at the flag or counter it set once that call returns. Counts are
// typed after size and start cell are picked, because a pick puts the count back to the limit.
Q_DECLARE_METATYPE(std::optional<core::ImportPlan>)

namespace {

// A rune at (0, 0) and an armour (2X3 in the database) at (7, 1), in the way of four 2X2 copies
// from (6, 0).
const std::string kDatabase = "伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n铠甲|2X3||1001A00005000822\r\n";
// After 4A 4D come the record count, low byte first, and the two records. Byte 5 of a record,
// counted from 0, holds the column times 4 plus the row times 64: 5C is 7 * 4 + 1 * 64, hence the
// armour at (7, 1).
const auto kStash = Bytes("4A 4D 02 00  10 00 A0 00 05 00 F8 7C EF 03  10 01 A0 00 05 5C 08 22");

// Leaves Combo_Y at its prefilled 0. Ten 2X2 copies fit from column 6, so the typed 4 is under the
// limit and stays.
void PickFourCopiesFromSixZero(Form3& window) {
    Pick(window.Combo_size, QStringLiteral("2X2"));
    Pick(window.Combo_X, QStringLiteral("6"));
    window.TXT_num->selectAll();
    QTest::keyClicks(window.TXT_num, QStringLiteral("4"));
}

}  // namespace

class ImportPreviewTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the substitutions are in place before any
    // window is built.
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void theWindowPublishesItsPlanOnceFilled() {
        std::vector<std::optional<core::ImportPlan>> shown;
        ui::ImportRequest request{ui::SelectedItem{ui::Page::Stash, QStringLiteral("1000A000054CF97CEF03"), {}}, QString()};
        request.showPlan = [&](const std::optional<core::ImportPlan>& plan) {
            shown.push_back(plan);
            return 0;
        };
        testing_support::FakeDialogs dialogs;
        Form3 window(request, dialogs);
        // Nothing while the prefill ran: the first plan is already the finished one.
        QVERIFY(!shown.empty());
        QVERIFY(shown.front());
        // The request's record carries 4C F9 in bytes 5 and 6, which is cell (3, 5). The plan's
        // text has them back at 00 F8, the same record at (0, 0).
        QCOMPARE(QString::fromStdString(shown.front()->RecordText), QStringLiteral("1000A0000500F87CEF03"));
        QCOMPARE(shown.front()->Count, 100);

        QSignalSpy spy(&window, &Form3::planChanged);
        window.TXT_num->setText(QStringLiteral("7"));
        QVERIFY(spy.count() >= 1);
        QCOMPARE(shown.back()->Count, 7);
        // Copies fill a row from left to right, so the seventh 1X1 copy from (0, 0) lies in column
        // 6.
        QCOMPARE(shown.back()->Cells.back().X, 6);
        window.TXT_data->setPlainText(QStringLiteral("100"));  // odd: no plan
        QVERIFY(!shown.back());
        window.TXT_data->setPlainText(QStringLiteral("1000A0000500F87CEF03"));
        QVERIFY(shown.back());
        Pick(window.Combo_Y, QStringLiteral("3"));
        QCOMPARE(shown.back()->StartY, 3);
        // The pick drops the typed 7 for the new limit: rows 3 to 9 are 7 rows of 10 cells.
        QCOMPARE(shown.back()->Count, 70);
    }

    void thePreviewShowsWhereCopiesGoAndGoesWithTheWindow() {
        ToolWithDialogs tool(kDatabase);
        tool.Open("stash.qxs", kStash);
        tool.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(tool.window.get()));
        const ui::StashGridView& grid = *tool.window->Pic_stash;
        bool checked = false;
        WhenShownModally<Form3>([&](Form3& window) {
            PickFourCopiesFromSixZero(window);
            const ui::GridPicture& picture = grid.Picture();
            QCOMPARE(picture.Preview.size(), std::size_t(4));
            QCOMPARE(picture.Preview[3].Number, 4);
            // Two 2X2 copies fit side by side from column 6, so the four start at (6, 0), (8, 0),
            // (6, 2) and (8, 2). Covered is column, row, width, height.
            QCOMPARE(picture.Preview[3].Covered, (core::GridRect{8, 2, 2, 2}));
            QVERIFY(picture.PreviewClash[1 * 10 + 7]);   // on the armour
            QVERIFY(!picture.PreviewClash[0 * 10 + 6]);  // free
            // The copies cover columns 6 to 9 of rows 0 to 3, and the armour's columns 7 and 8 of
            // rows 1 to 3 lie wholly inside: 2 * 3 = 6 cells.
            QCOMPARE(window.TXT_num->toolTip(), QStringLiteral("将有6格与现有物品重叠"));
            QCOMPARE(window.Cmd_insert->toolTip(), window.TXT_num->toolTip());

            const QImage image = const_cast<ui::StashGridView&>(grid).grab().toImage();
            const QRgb free = image.pixel(ui::StashGridView::CellRect(6, 0).left() + 5, ui::StashGridView::CellRect(6, 0).top() + 20);
            const QRgb clash = image.pixel(ui::StashGridView::CellRect(7, 1).left() + 5, ui::StashGridView::CellRect(7, 1).top() + 20);
            QVERIFY(qGreen(free) > qRed(free) && qGreen(free) > qBlue(free));  // the preview colour
            QVERIFY(qRed(clash) > 200 && qGreen(clash) < 160);                 // red

            // Beside the grid, not over it.
            const QRect gridOnScreen(grid.mapToGlobal(QPoint(0, 0)), grid.size());
            QVERIFY(!window.frameGeometry().intersects(gridOnScreen));

            window.TXT_num->selectAll();
            QTest::keyClicks(window.TXT_num, QStringLiteral("1"));
            QCOMPARE(grid.Picture().Preview.size(), std::size_t(1));
            QCOMPARE(window.TXT_num->toolTip(), QStringLiteral("将有1格与现有物品重叠"));  // (7, 1)
            checked = true;
            window.Cmd_close_Click();
        });
        tool.window->Cmd_insert_Click();
        // A failed check inside the handler leaves just the lambda, so this flag shows that it ran
        // through to its end.
        QVERIFY(checked);
        QVERIFY(grid.Picture().Preview.empty());
    }

    void placementKeepsOffTheGrid_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<bool>("offGrid");
        // Main window at (100, 100), 788 x 381; its grid the left 369 pixels; the list area from
        // x = 596; the window 240 x 330.
        QTest::addRow("over the list area") << QRect(0, 0, 1920, 1080) << QPoint(596, 148) << true;
        // The screen starts at x = 700, so the list area at 596 is off it. The next choice is 8
        // pixels past the main window's right edge: 100 + 788 + 8 = 896.
        QTest::addRow("right of the main window") << QRect(0, 0, 1920, 1080).adjusted(700, 0, 0, 0) << QPoint(896, 100) << true;
        // Neither place fits in 800 pixels, so the window is pushed left until its right edge
        // meets the screen's: 800 - 240 = 560.
        QTest::addRow("narrow screen: moved onto it") << QRect(0, 0, 800, 1080) << QPoint(560, 148) << true;
        // 700 - 240 = 460 is left of the grid's end at 469, so an overlap of 9 pixels is accepted.
        QTest::addRow("tiny screen: as close as it can") << QRect(0, 0, 700, 500) << QPoint(460, 148) << false;
    }
    void placementKeepsOffTheGrid() {
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QFETCH(bool, offGrid);
        const QRect mainWindow(100, 100, 788, 381);
        const QRect grid(100, 100, 369, 369);
        const QRect listArea(596, 148, 281, 329);
        const QSize size(240, 330);
        const QPoint corner = ui::PlaceBesideGrid(grid, listArea, mainWindow, size, screen);
        QCOMPARE(corner, expected);
        QCOMPARE(!QRect(corner, size).intersects(grid), offGrid);
    }

    void aFileChangedUnderTheViewIsReloadedNotWritten() {
        ToolWithDialogs tool(kDatabase);
        const auto path = tool.Open("stash.qxs", Bytes("4A 4D 01 00  10 00 A0 00 05 00 F8 7C EF 03"));
        // Another program rewrites the file: two runes now.
        const auto other = Bytes("4A 4D 02 00  10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 04 F8 7C EF 03");
        tool.dir.Write("stash.qxs", other);
        int confirms = 0;
        WhenShownModally<Form3>([&](Form3& window) {
            window.TXT_num->selectAll();
            QTest::keyClicks(window.TXT_num, QStringLiteral("1"));
            Pick(window.Combo_X, QStringLiteral("5"));
            window.TXT_num->selectAll();
            // Picking column 5 replaced the 1 typed before it by the limit, so it is typed again.
            QTest::keyClicks(window.TXT_num, QStringLiteral("1"));
            window.Cmd_insert_Click();
            ++confirms;
            QCOMPARE(tool.LastMessage(), QStringLiteral("文件已被其他程序修改，已重新载入。"));
            QCOMPARE(tool.LastTitle(), QStringLiteral("QX7"));
            QCOMPARE(ReadBytes(path), other);   // nothing written
            QCOMPARE(tool.StashRowCount(), 2);  // the view shows the file as it now is
            QVERIFY(window.isVisible());
            window.Cmd_insert_Click();  // now onto what the user sees
            ++confirms;
        });
        tool.window->Cmd_insert_Click();
        QCOMPARE(confirms, 2);
        // The new record follows the two from the rewritten file, and the count goes from 2 to 3.
        // Its byte 5 is 14, column 5 times 4.
        QCOMPARE(ReadBytes(path),
                 Bytes("4A 4D 03 00  10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 04 F8 7C EF 03  "
                       "10 00 A0 00 05 14 F8 7C EF 03"));
        QCOMPARE(tool.StashRowCount(), 3);
        QCOMPARE(tool.LastMessage(), QStringLiteral("共有3件物品"));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(ImportPreviewTest)
#include "import_preview_test.moc"
