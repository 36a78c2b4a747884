// The grid as the player points at it, through the real widgets: the context menu acting on the
// record under the pointer, the keys working right after a click (and their list), the pages'
// keys, a file that did not load drawn greyed, the badge of the records off the grid, and the
// box after undo and redo naming the step.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "main_window_fixture.h"
#include "sample_stash.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"
#include "ui/main_window/grid_context_menu.h"
#include "ui/main_window/off_grid_badge.h"
#include "ui/main_window/shortcut_list.h"
#include "ui/main_window/stash_grid_view.h"
#include "ui/main_window/step_message.h"

using testing_support::MainWindowFixture;
using testing_support::ReadBytes;
using testing_support::StashWith;
using testing_support::kArmourRecord;
using testing_support::kNamingDatabase;
using testing_support::kRuneRecord;
using testing_support::kUnknownRecord;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Records = std::vector<std::size_t>;

// Records 0 to 3: the armour (2X3) at (1, 1), a rune at (5, 5), an unknown record at (6, 0) and
// a rune off the grid at (12, 3). Every record but one is alone on its cells.
const std::vector<std::pair<const Bytes*, QPoint>> kPlaced = {
    {&kArmourRecord, {1, 1}}, {&kRuneRecord, {5, 5}}, {&kUnknownRecord, {6, 0}}, {&kRuneRecord, {12, 3}}};

// The sample without the records given.
Bytes SampleWithout(const Records& gone) {
    std::vector<std::pair<const Bytes*, QPoint>> kept;
    for (std::size_t record = 0; record < kPlaced.size(); ++record) {
        if (std::ranges::find(gone, record) == gone.end()) kept.push_back(kPlaced[record]);
    }
    return StashWith(kept);
}

QPoint CentreOf(QPoint cell) { return ui::StashGridView::CellRect(cell.x(), cell.y()).center(); }

QImage Render(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

struct Fixture : MainWindowFixture {
    std::filesystem::path path;
    Fixture() : MainWindowFixture(kNamingDatabase) {
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) qWarning("the window is not active");
        path = Open("stash.qxs", SampleWithout({}));
    }
    ui::StashGridView* Grid() const { return window->Pic_stash; }
    QAction* GridAction(const QString& text) const {
        for (QAction* action : Grid()->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
};

// What the grid's menu offered, each entry with whether it could be chosen.
struct MenuSeen {
    QStringList offered;
    QStringList enabled;
};

// A right-click on cell as the mouse makes it: the press, then the menu event; then chooses the
// menu's entry named choice with the mouse (none, or a disabled one: the menu closes).
MenuSeen RightClick(ui::StashGridView* grid, QPoint cell, const QString& choice = {}) {
    MenuSeen seen;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            seen.offered << action->text();
            if (action->isEnabled()) seen.enabled << action->text();
            if (!choice.isEmpty() && action->text() == choice && action->isEnabled()) chosen = action;
        }
        if (chosen) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else menu->close();
    });
    const QPoint at = CentreOf(cell);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::RightButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(grid, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
    QCoreApplication::sendEvent(grid, &menu);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(grid, &release);
    return seen;
}

const QString kRemove = QStringLiteral("从共享仓库删除");
const QString kTakeOut = QStringLiteral("取出到物品数据库");

bool IsHighlight(QRgb pixel, const QColor& highlight) {
    return std::abs(qRed(pixel) - highlight.red()) < 8 && std::abs(qGreen(pixel) - highlight.green()) < 8 &&
           std::abs(qBlue(pixel) - highlight.blue()) < 8;
}

}  // namespace

class GridPointerTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    // ---- the pointer decides ----

    void theMenuActsOnTheRecordUnderThePointer_data() {
        QTest::addColumn<Records>("selectedBefore");
        QTest::addColumn<QPoint>("pointed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Records>("removed");
        // The selection elsewhere: the record pointed at alone becomes the selection.
        QTest::addRow("remove, another selected") << Records{0} << QPoint(5, 5) << kRemove << Records{1};
        QTest::addRow("remove, none selected") << Records{} << QPoint(2, 3) << kRemove << Records{0};
        // Its count is the rune's (two copies), not the armour's (one).
        QTest::addRow("remove all same, another selected")
            << Records{0} << QPoint(5, 5) << ui::messages::RemoveAllSameCaption(2) << Records{1, 3};
        QTest::addRow("take out, another selected") << Records{1} << QPoint(6, 0) << kTakeOut << Records{2};
        // On one of several selected records: they all stay selected, the one pointed at current.
        QTest::addRow("remove, on a selection of two") << Records{0, 2} << QPoint(6, 0) << kRemove << Records{0, 2};
        QTest::addRow("remove all same, on a selection of two")
            << Records{0, 1} << QPoint(5, 5) << ui::messages::RemoveAllSameCaption(2) << Records{1, 3};
        QTest::addRow("take out, on a selection of two") << Records{0, 2} << QPoint(6, 0) << kTakeOut << Records{2};
    }
    void theMenuActsOnTheRecordUnderThePointer() {
        QFETCH(Records, selectedBefore);
        QFETCH(QPoint, pointed);
        QFETCH(QString, command);
        QFETCH(Records, removed);
        Fixture f;
        f.launcher.detailsAnswer = core::DatabaseEntry{"杂物", "1X1", "", "1002000000000833"};
        f.window->SelectRecords(selectedBefore);
        if (selectedBefore.empty()) f.window->LV_stash->clearSelection();

        const MenuSeen seen = RightClick(f.Grid(), pointed, command);
        QVERIFY2(seen.enabled.contains(command), qPrintable(seen.offered.join(',')));
        QCOMPARE(ReadBytes(f.path), SampleWithout(removed));
        if (command == kTakeOut) {
            QCOMPARE(f.launcher.details.size(), std::size_t{1});
            QCOMPARE(f.launcher.details.back().stashItemHex, QStringLiteral("1002000000180833"));  // (6, 0)'s
        }
    }

    void onAnEmptyCellTheRecordCommandsAreDisabled() {
        Fixture f;
        f.window->SelectRecords(Records{0, 1});
        const MenuSeen seen = RightClick(f.Grid(), {8, 8}, kRemove);
        for (const QString& command : {kRemove, ui::messages::RemoveAllSameCaption(0), kTakeOut}) {
            QVERIFY2(seen.offered.contains(command), qPrintable(command));
            QVERIFY2(!seen.enabled.contains(command), qPrintable(command));
        }
        QVERIFY(seen.enabled.contains(QStringLiteral("整理共享仓库")));  // the commands on the whole stash stay
        QCOMPARE(ReadBytes(f.path), SampleWithout({}));
        QVERIFY(f.window->SelectedRecords().empty());
    }

    void theSelectionForAMenuKeepsSeveralWhenThePointerIsOnOne_data() {
        QTest::addColumn<Records>("covering");
        QTest::addColumn<Records>("selected");
        QTest::addColumn<Records>("expected");
        QTest::addRow("empty cell") << Records{} << Records{1, 2} << Records{};
        QTest::addRow("not selected") << Records{4, 7} << Records{1, 2} << Records{4};
        QTest::addRow("one of the selection") << Records{3} << Records{1, 3, 5} << Records{3, 1, 5};
        QTest::addRow("overlap, the second selected") << Records{4, 7} << Records{7} << Records{7};
    }
    void theSelectionForAMenuKeepsSeveralWhenThePointerIsOnOne() {
        QFETCH(Records, covering);
        QFETCH(Records, selected);
        QFETCH(Records, expected);
        QCOMPARE(ui::SelectionForMenuAt(covering, selected), expected);
    }

    // ---- a click gives the grid the keyboard ----

    void keysWorkRightAfterAClick() {
        Fixture f;
        f.window->TXT_fn->setFocus();
        QTest::mouseClick(f.Grid(), Qt::LeftButton, {}, CentreOf({6, 0}));
        QCOMPARE(QApplication::focusWidget(), f.Grid());
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(ReadBytes(f.path), StashWith({kPlaced[0], kPlaced[1], {&kUnknownRecord, {6, 1}}, kPlaced[3]}));

        // Arrows and Return go on from the cell clicked; Delete removes what they selected.
        f.window->Cmd_open->setFocus();
        QTest::mouseClick(f.Grid(), Qt::LeftButton, {}, CentreOf({4, 5}));
        QCOMPARE(QApplication::focusWidget(), f.Grid());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.window->SelectedRecord(), std::optional<std::size_t>(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(ReadBytes(f.path), StashWith({kPlaced[0], {&kUnknownRecord, {6, 1}}, kPlaced[3]}));
    }

    void theFocusFramesTheCurrentRecordInTheHighlightColourOverTheMarks() {
        Fixture f;
        f.window->SelectRecords(Records{2});  // (6, 0), whose X runs corner to corner
        f.window->Cmd_open->setFocus();
        const QColor highlight = f.Grid()->palette().color(QPalette::Active, QPalette::Highlight);
        const QRect cell = ui::StashGridView::CellRect(6, 0);
        const auto framed = [&](const QImage& image) {
            // Every pixel of the footprint's border line, the X's corners on it included.
            for (int x = cell.left() + 1; x < cell.right(); ++x) {
                if (!IsHighlight(image.pixel(x, cell.top() + 1), highlight)) return false;
            }
            for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
                if (!IsHighlight(image.pixel(cell.left() + 1, y), highlight)) return false;
            }
            return IsHighlight(image.pixel(cell.left() + 1, cell.top() + 1), highlight);
        };
        QVERIFY(!framed(Render(*f.Grid())));
        f.Grid()->setFocus(Qt::TabFocusReason);
        QVERIFY(framed(Render(*f.Grid())));
        f.window->Cmd_open->setFocus();
        QVERIFY(!framed(Render(*f.Grid())));
    }

    void ctrlTabAndCtrlPageKeysSwitchThePages_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::addRow("Ctrl+Tab") << QKeySequence(Qt::CTRL | Qt::Key_Tab);
        QTest::addRow("Ctrl+Shift+Tab") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
        QTest::addRow("Ctrl+PgDn") << QKeySequence(Qt::CTRL | Qt::Key_PageDown);
        QTest::addRow("Ctrl+PgUp") << QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    }
    void ctrlTabAndCtrlPageKeysSwitchThePages() {
        QFETCH(QKeySequence, key);
        Fixture f;
        // From the grid, a list and the path box alike.
        for (QWidget* focus : {static_cast<QWidget*>(f.Grid()), static_cast<QWidget*>(f.window->LV_stash),
                               static_cast<QWidget*>(f.window->TXT_fn)}) {
            f.window->ShowPage(ui::Page::Stash);
            if (focus->isVisible()) focus->setFocus();
            QTest::keySequence(QApplication::focusWidget(), key);
            QCOMPARE(f.window->ShownPage(), ui::Page::Database);
            QTest::keySequence(QApplication::focusWidget(), key);
            QCOMPARE(f.window->ShownPage(), ui::Page::Stash);
        }
    }

    void f1AndTheGridsMenuListEveryKey() {
        Fixture f;
        QTest::keyClick(f.Grid(), Qt::Key_F1);
        QCOMPARE(f.LastTitle(), QStringLiteral("快捷键"));
        const QString shown = f.LastMessage();
        // Every key of the window's actions, with its command; then the keys of the widgets.
        int actionsWithKeys = 0;
        for (const QAction* action : f.window->findChildren<QAction*>()) {
            for (const QKeySequence& key : action->shortcuts()) {
                ++actionsWithKeys;
                QVERIFY2(shown.contains(key.toString(QKeySequence::NativeText)), qPrintable(key.toString()));
                QVERIFY2(shown.contains(action->text()), qPrintable(action->text()));
            }
        }
        QVERIFY(actionsWithKeys >= 8);  // undo, redo, delete, find, F1, the page keys at least
        for (const QString& line : {QStringLiteral("Del：从共享仓库删除"), QStringLiteral("Ctrl+Tab、Ctrl+PgDown：下一页"),
                                    QStringLiteral("Alt+方向键：所选物品移动一格")}) {
            QVERIFY2(shown.contains(line), qPrintable(shown));
        }
        RightClick(f.Grid(), {8, 8}, QStringLiteral("快捷键"));
        QCOMPARE(f.LastMessage(), ui::ShortcutListOf(*f.window));
        QCOMPARE(f.dialogs.messages.size(), std::size_t{3});  // the open's, F1's, the menu's
    }

    // ---- a stash that did not load ----

    void aFailedOpenGreysTheGridAndKeepsOnlyItsMarks_data() {
        QTest::addColumn<Bytes>("notLoaded");
        QTest::addColumn<bool>("marksKept");  // the last file's, as a file that is no stash leaves them
        QTest::addRow("no stash at all") << Bytes{'t', 'e', 'x', 't'} << true;
        QTest::addRow("bad first record") << Bytes{0x4A, 0x4D, 0x01, 0x00, 0x77} << false;
    }
    void aFailedOpenGreysTheGridAndKeepsOnlyItsMarks() {
        QFETCH(Bytes, notLoaded);
        QFETCH(bool, marksKept);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const std::vector<QPoint> marks = f.Grid()->Marks();
        const QPoint tinted = CentreOf({2, 3}) + QPoint(6, 0);  // inside the armour, clear of its X
        const QRgb tint = Render(*f.Grid()).pixel(tinted);
        QVERIFY(!f.Grid()->Picture().Names.empty());

        f.Open("other.qxs", notLoaded);
        QCOMPARE(f.LastMessage(), ui::messages::kFormatError);
        QCOMPARE(f.Grid()->Marks().empty(), !marksKept);
        if (marksKept) QCOMPARE(f.Grid()->Marks(), marks);
        // No tint, name, outline or selection reads as the new file's.
        ui::GridPicture nothing;
        QCOMPARE(f.Grid()->Picture(), nothing);
        QVERIFY(f.window->SelectedRecords().empty());
        QCOMPARE(f.Grid()->NotLoadedReason(), QStringLiteral("未载入：格式错误"));
        const QImage greyed = Render(*f.Grid());
        const QRgb there = greyed.pixel(tinted);
        QVERIFY2(there != tint && qRed(there) == qGreen(there) && qGreen(there) == qBlue(there) && qRed(there) < 240,
                 qPrintable(QString::number(there, 16)));
        const QRgb corner = greyed.pixel(CentreOf({9, 9}) + QPoint(6, 0));  // an empty cell greys too
        QVERIFY(qRed(corner) < 240 && qRed(corner) == qBlue(corner));

        f.Open("again.qxs", SampleWithout({}));
        QVERIFY(f.Grid()->NotLoadedReason().isEmpty());
        QCOMPARE(Render(*f.Grid()).pixel(tinted), tint);
    }

    void aBackupPreviewedOverAFileThatDidNotLoadIsNotGreyed() {
        Fixture f;
        f.window->Cmd_clear_Click();  // a backup of the sample
        f.dir.Write("stash.qxs", Bytes{'t', 'e', 'x', 't'});
        f.window->ReloadStash();
        QCOMPARE(f.Grid()->NotLoadedReason(), QStringLiteral("未载入：格式错误"));
        const QPoint empty = CentreOf({9, 9}) + QPoint(6, 0);
        const QRgb greyed = Render(*f.Grid()).pixel(empty);
        // Row by row: the states that load show as they are; the file's own, which does not, greyed.
        QList<QRgb> previewed;
        f.launcher.historyShown = [&](const ui::HistoryRequest& request) -> std::optional<std::size_t> {
            for (std::size_t row = 0; row < request.rows.size(); ++row) {
                request.preview(row);
                previewed << Render(*f.Grid()).pixel(empty);
            }
            return std::nullopt;
        };
        f.window->Act_restore_Click();
        QVERIFY(previewed.contains(greyed));
        QVERIFY(previewed.contains(QColor(f.Grid()->palette().color(QPalette::Window)).rgb()));
        QCOMPARE(Render(*f.Grid()).pixel(empty), greyed);  // greyed again once the view closed
    }

    // ---- records off the grid ----

    void aBadgeUnderTheGridCountsTheRecordsOffItAndSelectsThem() {
        Fixture f;
        auto* badge = f.window->findChild<ui::OffGridBadge*>();
        QVERIFY(badge);
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("格子外1件"));
        // In the strip under the grid, inside the window, clear of every described widget.
        QVERIFY(badge->geometry().top() > f.Grid()->geometry().bottom());
        QVERIFY(f.window->rect().contains(badge->geometry()));
        for (const QWidget* other : {static_cast<QWidget*>(f.window->Cmd_open), static_cast<QWidget*>(f.window->SSTab1),
                                     static_cast<QWidget*>(f.window->Cmd_exit)}) {
            QVERIFY(!badge->geometry().intersects(other->geometry()));
        }
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), badge->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(badge, &hover);
        QCOMPARE(QToolTip::text(), QStringLiteral("网格以外：\n伊斯 (12, 3) 1X1"));
        QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(f.window->SelectedRecords(), Records{3});
        QCOMPARE(f.window->ShownPage(), ui::Page::Stash);

        // Two off the grid; then none, and the badge goes.
        f.Open("two.qxs", StashWith({{&kRuneRecord, {10, 0}}, {&kArmourRecord, {0, 11}}, {&kRuneRecord, {1, 1}}}));
        QCOMPARE(badge->text(), QStringLiteral("格子外2件"));
        QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(f.window->SelectedRecords(), (Records{0, 1}));
        f.Open("none.qxs", StashWith({{&kRuneRecord, {1, 1}}}));
        QVERIFY(badge->isHidden());
        f.Open("text.qxs", Bytes{'t', 'e', 'x', 't'});
        QVERIFY(badge->isHidden());
    }

    // ---- undo says what it undid ----

    void undoAndRedoNameTheStep() {
        Fixture f;
        f.window->SelectRecords(Records{1});
        f.window->Act_removeFromStash->trigger();
        f.window->Act_undo_Click();
        QCOMPARE(f.LastMessage(), QStringLiteral("已撤销：删除 伊斯 (5,5)。共有4件物品"));
        f.window->Act_redo_Click();
        QCOMPARE(f.LastMessage(), QStringLiteral("已重做：删除 伊斯 (5,5)。共有3件物品"));
        f.window->SelectRecords(Records{0});
        QTest::keyClick(f.Grid(), Qt::Key_Right, Qt::AltModifier);
        f.window->Act_undo_Click();
        QVERIFY2(f.LastMessage().startsWith(QStringLiteral("已撤销：移动 铠甲 (1,1)→(2,1)")), qPrintable(f.LastMessage()));
    }

    void theStepsMessageFallsBackToWhatTheHistoryKeeps_data() {
        using core::backup::HistoryEntry;
        using core::backup::History;
        QTest::addColumn<History>("after");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QString>("expected");
        const HistoryEntry first{"a", "b1", "outside", ""};
        const HistoryEntry removal{"b", "b2", "删除", "删除 伊斯 (5,5)"};
        const HistoryEntry old{"c", "", "清空", ""};  // a history kept before steps had summaries
        QTest::addRow("undone") << History{{first, removal}, 0} << 0 << QStringLiteral("已撤销：删除 伊斯 (5,5)。共有1件物品");
        QTest::addRow("redone") << History{{first, removal}, 1} << 1 << QStringLiteral("已重做：删除 伊斯 (5,5)。共有1件物品");
        QTest::addRow("no summary") << History{{first, old}, 0} << 0 << QStringLiteral("已撤销：清空。共有1件物品");
        QTest::addRow("no such step") << History{{first}, 0} << 0 << QStringLiteral("共有1件物品");
        QTest::addRow("no history") << History{} << 1 << QStringLiteral("共有1件物品");
    }
    void theStepsMessageFallsBackToWhatTheHistoryKeeps() {
        QFETCH(core::backup::History, after);
        QFETCH(int, taken);
        QFETCH(QString, expected);
        QCOMPARE(ui::StepTakenMessage(taken == 0 ? ui::StepTaken::Undone : ui::StepTaken::Redone, after,
                                      ui::messages::ItemCount(1)),
                 expected);
    }
};


QTEST_MAIN(GridPointerTest)
#include "grid_pointer_test.moc"
