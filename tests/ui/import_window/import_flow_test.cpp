// An import as the user makes it: the main window's import command opens the real import
// window on the selected row, the copies are written, and the reloaded list and grid show them.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "dialog_driving.h"
#include "hex_bytes.h"
#include "ui/common/messages.h"
#include "ui/import_window/import_window.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::Bytes;
using testing_support::Pick;
using testing_support::ReadBytes;
using ui::Form3;
using ui::Page;

using ByteVector = std::vector<std::uint8_t>;
using Cells = QList<QPoint>;
// Cells needs no line here, because Qt registers a QList of a known type by itself.
Q_DECLARE_METATYPE(ByteVector)
Q_DECLARE_METATYPE(Page)

namespace {

// The seed record at (0, 0); its copies differ from it in bytes 5 and 6 only.
const std::string kSeed = "10 00 A0 00 05 00 F8 7C EF 03  ";

// The order of the rows is kept, so the comparison also fixes the order in which the list shows
// the copies.
Cells ListedCells(const std::vector<core::StashItem>& rows) {
    Cells cells;
    for (const core::StashItem& row : rows) cells << QPoint(row.X, row.Y);
    return cells;
}

// Both calls to Marks() have to refer to the same container, since one supplies the begin and the
// other the end of a single range.
Cells MarkedCells(const ui::StashGridView& grid) { return Cells(grid.Marks().begin(), grid.Marks().end()); }

}  // namespace

class ImportFlowTest final : public QObject {
    Q_OBJECT
private slots:
    void import_data() {
        QTest::addColumn<ByteVector>("stash");
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("size");  // empty: the prefilled footprint and cell
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("confirm");     // false: 关闭
        QTest::addColumn<ByteVector>("after");  // the stash file
        QTest::addColumn<Cells>("cells");      // the stash list's rows and the grid's marks

        const ByteVector oneSeed = Bytes("4A 4D 01 00  " + kSeed);
        // The copies step by the footprint: (6, 0), (8, 0), then two rows down and back to column
        // 6, not 0. In byte 5 a column counts 4 and a row 64, so (6, 2) is 24 + 128 = 152, hex 98.
        // The third byte of the file rises from 1 to 5 with the records.
        QTest::addRow("four 2X2 copies from (6, 0) of a stash record")
            << oneSeed << Page::Stash << "2X2" << 6 << 0 << "4" << true
            << Bytes("4A 4D 05 00  " + kSeed +
                     "10 00 A0 00 05 18 F8 7C EF 03  10 00 A0 00 05 20 F8 7C EF 03  "
                     "10 00 A0 00 05 98 F8 7C EF 03  10 00 A0 00 05 A0 F8 7C EF 03")
            << Cells{{0, 0}, {6, 0}, {8, 0}, {6, 2}, {8, 2}};
        // The stash starts empty and the prefilled 1X1 at (0, 0) is kept, so the second copy lands
        // one column on, at (1, 0), with 04 in byte 5.
        QTest::addRow("two copies of the database's seed entry")
            << Bytes("4A 4D 00 00") << Page::Database << "" << 0 << 0 << "2" << true
            << Bytes("4A 4D 02 00  " + kSeed + "10 00 A0 00 05 04 F8 7C EF 03") << Cells{{0, 0}, {1, 0}};
        // The same choices as in the first row are made before closing, so only the button
        // differs.
        QTest::addRow("closed with 关闭: the file stays, nothing is reloaded")
            << oneSeed << Page::Stash << "2X2" << 6 << 0 << "4" << false << oneSeed << Cells{{0, 0}};
    }
    void import() {
        QFETCH(ByteVector, stash);
        QFETCH(Page, page);
        QFETCH(QString, size);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, count);
        QFETCH(bool, confirm);
        QFETCH(ByteVector, after);
        QFETCH(Cells, cells);
        testing_support::ToolWithDialogs tool;
        const auto path = tool.Open("stash.qxs", stash);
        tool.window->ShowPage(page);
        // Opening the stash may already have produced messages, so later counts are taken relative
        // to this one.
        const std::size_t messagesBefore = tool.dialogs.messages.size();

        testing_support::WhenShownModally<Form3>([&](Form3& window) {
            // With an empty size the x and y columns are ignored and the prefilled choices stay.
            if (!size.isEmpty()) {
                Pick(window.Combo_size, size);
                Pick(window.Combo_X, QString::number(x));
                Pick(window.Combo_Y, QString::number(y));
            }
            // The selection makes the typed count replace the prefilled one; otherwise the digits
            // would be added to it.
            window.TXT_num->selectAll();
            QTest::keyClicks(window.TXT_num, count);
            QTest::mouseClick(confirm ? window.Cmd_insert : window.Cmd_close, Qt::LeftButton);
        });
        // Returns only after the import window has closed, so the file, the list and the grid can
        // be compared straight away.
        tool.window->Cmd_insert_Click();

        QCOMPARE(ReadBytes(path), after);
        QCOMPARE(ListedCells(tool.StashRows()), cells);
        QCOMPARE(MarkedCells(*tool.window->Pic_stash), cells);
        if (confirm) {
            // The reload's count message is the only one.
            QCOMPARE(tool.dialogs.messages.size(), messagesBefore + 1);
            QCOMPARE(tool.dialogs.messages.back().text, ui::messages::ItemCount(int(cells.size())));
            // The import started from the database page also ends on the stash page.
            QCOMPARE(tool.window->ShownPage(), Page::Stash);
        } else {
            QCOMPARE(tool.dialogs.messages.size(), messagesBefore);
        }
    }
};

QTEST_MAIN(ImportFlowTest)
#include "import_flow_test.moc"
