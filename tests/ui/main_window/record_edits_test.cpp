// Single records changed from the main window through the real widgets: selecting several,
// dragging on the grid (outlines as pixels, the bytes written, Escape and a release off the grid
// writing nothing), Alt+arrows, removals, taking a record out into the database and dropping a
// database row onto the grid; and the names written on the grid.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QMimeData>
#include <QtTest>

#include "main_window_fixture.h"
#include "sample_stash.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::MainWindowFixture;
using testing_support::ReadBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::kArmourRecord;
using testing_support::kNamingDatabase;
using testing_support::kRuneRecord;
using testing_support::kUnknownRecord;
using testing_support::StashWith;

Bytes Sample(QPoint unknownAt = {6, 0}) {
    return StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, unknownAt}, {&kRuneRecord, {12, 3}}});
}

QPoint CentreOf(int x, int y) { return ui::StashGridView::CellRect(x, y).center(); }

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers held = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, held);
    QCoreApplication::sendEvent(widget, &event);
}

// A press on one cell and a move to another, past the drag distance.
void DragFromTo(QWidget* grid, QPoint from, QPoint to, Qt::KeyboardModifiers held = Qt::NoModifier) {
    Mouse(grid, QEvent::MouseButtonPress, CentreOf(from.x(), from.y()), held);
    Mouse(grid, QEvent::MouseMove, CentreOf(to.x(), to.y()), held);
}

void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, held);
    QCoreApplication::sendEvent(widget, &press);
}

QRgb OutlinePixel(QWidget& grid, int x, int y) {
    const QRect cell = ui::StashGridView::CellRect(x, y);
    return grid.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(cell.left() + 3, cell.center().y());
}

bool IsGreen(QRgb pixel) { return qGreen(pixel) > 100 && qRed(pixel) < 80 && qBlue(pixel) < 120; }
bool IsRed(QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 80; }

struct Fixture : MainWindowFixture {
    std::filesystem::path path;
    Fixture() : MainWindowFixture(kNamingDatabase) {
        window->show();
        path = Open("stash.qxs", Sample());
    }
    ui::StashGridView* Grid() const { return window->Pic_stash; }
};

}  // namespace

class RecordEditsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void aDragShowsWhereTheRecordWouldGoAndWritesOnRelease() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Onto free cells: green; Escape ends the drag and writes nothing.
        DragFromTo(f.Grid(), {6, 0}, {8, 5});
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(2));
        QCOMPARE(f.Grid()->Picture().Outlines, (std::vector<ui::GridOutline>{{{8, 5, 1, 1}, false}}));
        QVERIFY(IsGreen(OutlinePixel(*f.Grid(), 8, 5)));
        Key(f.Grid(), Qt::Key_Escape);
        QVERIFY(f.Grid()->Picture().Outlines.empty());
        Mouse(f.Grid(), QEvent::MouseButtonRelease, CentreOf(8, 5));
        QCOMPARE(ReadBytes(f.path), Sample());

        // Onto the armour: red; released there, written all the same, one undo step.
        DragFromTo(f.Grid(), {6, 0}, {1, 1});
        QVERIFY(IsRed(OutlinePixel(*f.Grid(), 1, 1)));
        Mouse(f.Grid(), QEvent::MouseButtonRelease, CentreOf(1, 1));
        QCOMPARE(ReadBytes(f.path), Sample({1, 1}));
        QVERIFY(f.Grid()->Picture().Outlines.empty());
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(2));  // the moved record stays selected
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(f.path), Sample());
        const std::size_t messages = f.dialogs.messages.size();

        // Released off the grid: nothing.
        DragFromTo(f.Grid(), {6, 0}, {7, 0});
        Mouse(f.Grid(), QEvent::MouseMove, QPoint(2, 2));
        QVERIFY(f.Grid()->Picture().Outlines.empty());
        Mouse(f.Grid(), QEvent::MouseButtonRelease, QPoint(2, 2));
        QCOMPARE(ReadBytes(f.path), Sample());
        QCOMPARE(f.dialogs.messages.size(), messages);
    }

    void severalRecordsAreSelectedAndDraggedTogether() {
        Fixture f;
        // Ctrl+click adds and removes; a plain click picks one again.
        Mouse(f.Grid(), QEvent::MouseButtonPress, CentreOf(1, 1));
        Mouse(f.Grid(), QEvent::MouseButtonRelease, CentreOf(1, 1));
        Mouse(f.Grid(), QEvent::MouseButtonPress, CentreOf(6, 0), Qt::ControlModifier);
        Mouse(f.Grid(), QEvent::MouseButtonRelease, CentreOf(6, 0), Qt::ControlModifier);
        QCOMPARE(f.window->SelectedRecords(), (std::vector<std::size_t>{0, 2}));
        QCOMPARE(f.Grid()->Picture().AlsoSelected.size(), std::size_t{1});
        // Both move by the same step: the armour onto the rune, which stays (red); the other free.
        DragFromTo(f.Grid(), {6, 0}, {7, 1});
        QCOMPARE(f.Grid()->Picture().Outlines,
                 (std::vector<ui::GridOutline>{{{2, 2, 2, 3}, true}, {{7, 1, 1, 1}, false}}));
        Mouse(f.Grid(), QEvent::MouseButtonRelease, CentreOf(7, 1));
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {2, 2}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, {7, 1}},
                                               {&kRuneRecord, {12, 3}}}));
        QCOMPARE(f.window->SelectedRecords(), (std::vector<std::size_t>{0, 2}));

        Mouse(f.Grid(), QEvent::MouseButtonPress, CentreOf(7, 1), Qt::ControlModifier);
        QCOMPARE(f.window->SelectedRecords(), std::vector<std::size_t>{0});

        // Shift+drag: the records whose own cells lie in the rectangle, not those it only touches.
        DragFromTo(f.Grid(), {0, 0}, {2, 3}, Qt::ShiftModifier);
        Mouse(f.Grid(), QEvent::MouseButtonRelease, CentreOf(2, 3), Qt::ShiftModifier);
        QCOMPARE(f.window->SelectedRecords(), (std::vector<std::size_t>{0, 1}));
        Key(f.Grid(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.window->SelectedRecords(), (std::vector<std::size_t>{0, 1, 2, 3}));
    }

    void altArrowsMoveTheSelectionOneCellAndStopAtTheEdge() {
        Fixture f;
        f.window->SelectRecords(std::vector<std::size_t>{2});
        Key(f.window->LV_stash, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(ReadBytes(f.path), Sample({6, 1}));
        Key(f.Grid(), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(ReadBytes(f.path), Sample({6, 0}));
        const std::size_t messages = f.dialogs.messages.size();
        Key(f.window->LV_stash, Qt::Key_Up, Qt::AltModifier);  // row 0 is the top
        QCOMPARE(ReadBytes(f.path), Sample());
        QCOMPARE(f.dialogs.messages.size(), messages);
        // Presses in a row are one step: down and up again left none; two more downs make one.
        Key(f.window->LV_stash, Qt::Key_Down, Qt::AltModifier);
        Key(f.window->LV_stash, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(ReadBytes(f.path), Sample({6, 2}));
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(f.path), Sample());
    }

    // Three hundred presses of Alt+arrow, the rune snaking over the grid and back: one step, whose
    // undo gives back the file as it was opened, and one backup of it.
    void threeHundredNudgesAreOneStep() {
        MainWindowFixture f(kNamingDatabase);
        const Bytes opened = StashWith({{&kRuneRecord, {0, 0}}});
        const auto path = f.Open("stash.qxs", opened);
        f.window->SelectRecords(std::vector<std::size_t>{0});
        int x = 0;
        int y = 0;
        int along = 1;  // +1: to the right on even rows
        for (int press = 0; press < 300; ++press) {
            if (x + along < 0 || x + along >= core::kGridSize) {
                along = -along;
                if (y + 1 < core::kGridSize) {  // down a row; on the last one, back along it
                    Key(f.window->LV_stash, Qt::Key_Down, Qt::AltModifier);
                    ++y;
                    continue;
                }
            }
            Key(f.window->LV_stash, along > 0 ? Qt::Key_Right : Qt::Key_Left, Qt::AltModifier);
            x += along;
        }
        QCOMPARE(ReadBytes(path), StashWith({{&kRuneRecord, {x, y}}}));
        // The state before the first press and the one after the last: none of those between.
        QCOMPARE(core::backup::ListBackups(f.window->Document().Paths().BackupFolder).size(), std::size_t(2));
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(path), opened);
    }

    void recordsAreRemovedFromTheFileOneByOneOrEveryCopyAtOnce() {
        Fixture f;
        f.window->SelectRecords(std::vector<std::size_t>{1});
        // The grid's menu names the count of copies of the current item.
        QStringList offered;
        QTimer::singleShot(0, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                for (const QAction* action : menu->actions()) offered << action->text();
                menu->close();
            }
        });
        const QPoint at = CentreOf(2, 2);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, f.Grid()->mapToGlobal(at));
        QCoreApplication::sendEvent(f.Grid(), &menuEvent);
        QVERIFY2(offered.contains(ui::messages::RemoveAllSameCaption(2)), qPrintable(offered.join(',')));
        f.window->Act_removeAllSame->trigger();
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {1, 1}}, {&kUnknownRecord, {6, 0}}}));
        QCOMPARE(f.StashRowCount(), 2);

        f.window->activateWindow();  // the menu had the input
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.window->SelectRecords(std::vector<std::size_t>{0});
        f.window->LV_stash->setFocus();
        QTest::keyClick(f.window->LV_stash, Qt::Key_Delete);
        QCOMPARE(ReadBytes(f.path), StashWith({{&kUnknownRecord, {6, 0}}}));
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(0));

        f.window->Act_undo_Click();
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(f.path), Sample());
        f.window->Cmd_del_Click();  // the described command still removes rows only
        QCOMPARE(ReadBytes(f.path), Sample());
    }

    void takingOutSavesTheEntryFirstAndRemovesTheRecordOnlyThen() {
        Fixture f;
        const core::DatabaseEntry unknown{"杂物", "1X1", "", "1002000000000833"};
        f.launcher.detailsAnswer = unknown;
        f.window->SelectRecords(std::vector<std::size_t>{2});
        f.window->Act_takeOut->trigger();
        QCOMPARE(f.launcher.details.back().stashItemHex, QStringLiteral("1002000000180833"));
        QCOMPARE(f.DatabaseRows().back().Name, unknown.Name);
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kRuneRecord, {12, 3}}}));

        // The file changed meanwhile: the entry stays, the stash is not changed, and the user is told.
        f.window->SelectRecords(std::vector<std::size_t>{0});
        const Bytes outside = StashWith({{&kRuneRecord, {0, 0}}});
        f.dir.Write("stash.qxs", outside);
        f.window->Act_takeOut->trigger();
        QCOMPARE(f.DatabaseRowCount(), 4);
        QCOMPARE(ReadBytes(f.path), outside);
        QVERIFY2(f.LastMessage().startsWith(ui::messages::TakenOutButNotRemoved("").trimmed()), qPrintable(f.LastMessage()));

        // Cancelled in the details window: nothing at all.
        f.launcher.detailsAnswer.reset();
        f.window->Act_takeOut->trigger();
        QCOMPARE(f.DatabaseRowCount(), 4);
    }

    void aDatabaseRowDroppedOnTheGridPutsOneCopyThere() {
        Fixture f;
        f.window->ShowPage(ui::Page::Database);
        QMimeData* data = f.window->DatabaseRows().mimeData({f.window->DatabaseRows().index(1, 0)});  // the armour
        const auto send = [&](QEvent::Type type, QPoint cell) {
            const QPoint at = CentreOf(cell.x(), cell.y());
            if (type == QEvent::Drop) {
                QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(f.Grid(), &drop);
            } else if (type == QEvent::DragEnter) {
                QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(f.Grid(), &enter);
            } else {
                QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(f.Grid(), &move);
            }
        };
        send(QEvent::DragEnter, {8, 8});
        QCOMPARE(f.window->ShownPage(), ui::Page::Stash);
        QCOMPARE(f.Grid()->Picture().Outlines, (std::vector<ui::GridOutline>{{{8, 8, 2, 3}, true}}));  // past the bottom
        send(QEvent::DragMove, {7, 5});
        QCOMPARE(f.Grid()->Picture().Outlines, (std::vector<ui::GridOutline>{{{7, 5, 2, 3}, false}}));
        send(QEvent::Drop, {7, 5});
        QVERIFY(f.Grid()->Picture().Outlines.empty());
        QCOMPARE(ReadBytes(f.path), StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}, {&kUnknownRecord, {6, 0}},
                                               {&kRuneRecord, {12, 3}}, {&kArmourRecord, {7, 5}}}));
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(4));

        delete data;

        // An entry the writer refuses: the import window's words for it, and nothing written.
        f.window->AddDatabaseEntry({"坏", "1X1", "", "10ZZ"});
        data = f.window->DatabaseRows().mimeData({f.window->DatabaseRows().index(2, 0)});
        const Bytes before = ReadBytes(f.path);
        send(QEvent::DragEnter, {0, 9});
        send(QEvent::Drop, {0, 9});
        QCOMPARE(f.LastMessage(), *ui::messages::RefusalMessage(core::ImportRefusal::NotHex));
        QCOMPARE(ReadBytes(f.path), before);
        delete data;
    }

    void namedRecordsShowTheirNamesBeneathTheMarks() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const std::vector<ui::GridName> names = f.Grid()->Picture().Names;
        // The rune lying under the armour keeps quiet: names never write over each other.
        QCOMPARE(names, (std::vector<ui::GridName>{{{1, 1, 2, 3}, QStringLiteral("铠甲")}}));
        const QImage named = f.Grid()->grab().toImage();
        ui::GridPicture unnamed = f.Grid()->Picture();
        unnamed.Names.clear();
        f.Grid()->SetPicture(unnamed);
        const QImage plain = f.Grid()->grab().toImage();
        const QRect foot = ui::StashGridView::CellRect(1, 3).adjusted(0, 0, 0, 0);
        bool differs = false;
        for (int y = foot.top(); y <= foot.bottom(); ++y) {
            for (int x = foot.left(); x <= foot.right() + foot.width(); ++x) differs |= named.pixel(x, y) != plain.pixel(x, y);
        }
        QVERIFY(differs);  // the name is written at the foot of the footprint
        const QRect own = ui::StashGridView::CellRect(1, 1);
        QCOMPARE(named.pixel(own.center()), plain.pixel(own.center()));  // the X mark as it was
    }
};

QTEST_MAIN(RecordEditsTest)
#include "record_edits_test.moc"
