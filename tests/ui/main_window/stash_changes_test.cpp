// The main window's changes of the stash through its document: undo and redo from the keyboard
// and the context menus, restore from a backup, imports with their backups, another program's
// change shown quietly, and no write over a change the user has not seen.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QtTest>

#include "core/backup/backup_store.h"
#include "hex_bytes.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"
#include "ui/main_window/restore_dialog.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::MainWindowFixture;
using testing_support::ReadBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// What Cmd_clear must leave on disk, compared byte for byte: a stash that lists no rows but is
// still a file with its four leading bytes.
const Bytes kEmpty = testing_support::Bytes("4A 4D 00 00");
// The stash the window tests open, listed as two rows. Its 19 bytes are also written out in
// restoreWritesTheChosenBackup as the backup's size, so a change here has to be carried there.
const Bytes kTwoRecords = testing_support::Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C");
const Bytes kThreeRecords =
    testing_support::Bytes("4A 4D 03 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C 10 00 A0 00 05 04 F8 7C EF 03");

// Separators are actions too and come out as empty strings, which is why the expected menus below
// contain QString() entries.
QStringList ActionTexts(const QWidget* widget) {
    QStringList texts;
    for (const QAction* action : widget->actions()) texts << action->text();
    return texts;
}

// Sends the keys to the window itself, so the action must be reached through its shortcut. That
// needs the window to be active. Pending events are handled before returning, so the caller can
// check the result at once.
void Press(QWidget* window, const QKeySequence& keys) {
    QTest::keySequence(window, keys);
    QCoreApplication::processEvents();
}

}  // namespace

// Tests that drive the window build their own MainWindowFixture, with its own scratch folder and
// recorded messages, so no history or file passes from one to the next. The restore dialog's test
// needs neither window nor files and feeds the dialog made-up rows.
class StashChangesTest final : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the substitutions are in place before a
    // window or dialog is built.
    void initTestCase() { ui::InstallFontSubstitutions(); }

    // QtTest pairs this with the test of the same name and runs that once per row, so both redo
    // shortcuts go through the whole clear, undo and redo sequence.
    void undoAndRedoFromTheKeyboard_data() {
        QTest::addColumn<QKeySequence>("redo");
        QTest::addRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
        QTest::addRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    }
    void undoAndRedoFromTheKeyboard() {
        QFETCH(QKeySequence, redo);
        MainWindowFixture f;
        f.window->show();
        // Window shortcuts fire only in the active window; without this wait the key presses below
        // could be lost.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const auto path = f.Open("stash.qxs", kTwoRecords);
        // Opening a file is not itself a step that can be undone.
        QVERIFY(!f.window->Act_undo->isEnabled());

        f.window->Cmd_clear_Click();
        // The file is read straight after the click, so the clear has to be on disk by the time
        // the command returns.
        QCOMPARE(ReadBytes(path), kEmpty);
        QCOMPARE(f.LastMessage(), ui::messages::ItemCount(0));
        QVERIFY(f.window->Act_undo->isEnabled());

        Press(f.window.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(ReadBytes(path), kTwoRecords);
        QCOMPARE(f.StashRowCount(), 2);
        // Every own write reloads with the count; an undo also names the step it took back.
        QCOMPARE(f.LastMessage(), QStringLiteral("已撤销：清空，删除2件。") + ui::messages::ItemCount(2));
        QCOMPARE(f.LastTitle(), ui::messages::kOpenTitle);
        QVERIFY(f.window->Act_redo->isEnabled());

        Press(f.window.get(), redo);
        QCOMPARE(ReadBytes(path), kEmpty);
        QCOMPARE(f.StashRowCount(), 0);
        QCOMPARE(f.LastMessage(), QStringLiteral("已重做：清空，删除2件。") + ui::messages::ItemCount(0));
        // The clear was the only step, so once it is redone nothing is left ahead in the history.
        QVERIFY(!f.window->Act_redo->isEnabled());
    }

    void theContextMenusOfferUndoRedoAndRestore() {
        MainWindowFixture f;
        // These texts are compared before a stash is opened. The fifth contains a count, which is
        // 0 at that point.
        const QStringList expected = {QStringLiteral("撤销"),           QStringLiteral("重做"),
                                      QStringLiteral("从备份恢复…"),    QStringLiteral("从共享仓库删除"),
                                      QStringLiteral("删除全部相同物品（0件）"), QStringLiteral("取出到物品数据库")};
        // After a separator, the list offers the find bar and the grid the placing commands.
        const QStringList listAlso = {QString(), QStringLiteral("查找…")};
        const QStringList gridAlso = {QString(), QStringLiteral("导入到第一个空位"), QStringLiteral("整理共享仓库"),
                                      QStringLiteral("与其他文件比较…"), QString(), QStringLiteral("快捷键")};
        // With this policy Qt builds the context menu from the widget's own actions, in their
        // order, so comparing ActionTexts checks the menu without opening it.
        QCOMPARE(f.window->LV_stash->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(ActionTexts(f.window->LV_stash), expected + listAlso);
        QCOMPARE(f.window->Pic_stash->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(ActionTexts(f.window->Pic_stash), expected + gridAlso);
        QVERIFY(!f.window->Act_restore->isEnabled());  // no stash open yet
        f.Open("stash.qxs", kTwoRecords);
        QVERIFY(f.window->Act_restore->isEnabled());
    }

    void restoreWritesTheChosenBackup() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        f.window->Cmd_clear_Click();
        // Taken after the clear, which shows a message of its own; the two picks that restore
        // nothing must add none to it.
        const std::size_t messagesBefore = f.dialogs.messages.size();

        // backupAnswer is still unset, so the fake launcher returns no row, as a closed dialog
        // would.
        f.window->Act_restore_Click();  // cancelled
        QCOMPARE(ReadBytes(path), kEmpty);
        QCOMPARE(f.dialogs.messages.size(), messagesBefore);

        // The current state is the top row: picking it restores nothing.
        f.launcher.backupAnswer = 0;
        f.window->Act_restore_Click();
        QCOMPARE(ReadBytes(path), kEmpty);
        QCOMPARE(f.dialogs.messages.size(), messagesBefore);

        // Row 0 is the current state, so index 1 is the backup made before the clear.
        f.launcher.backupAnswer = 1;
        f.window->Act_restore_Click();
        // The fake records the rows before it answers, so the cancelled try and the pick of the
        // current row count as well. The last list dates from before the restore, hence 0 items in
        // its current row although the file holds two again.
        QCOMPARE(f.launcher.backupLists.size(), std::size_t{3});
        const std::vector<ui::BackupRow>& rows = f.launcher.backupLists.back();
        QCOMPARE(rows.size(), std::size_t{2});
        QVERIFY(rows[0].current);
        QCOMPARE(rows[0].summary, QStringLiteral("当前"));
        QCOMPARE(rows[0].records, ui::messages::ItemCount(0));
        QVERIFY(!rows[1].current);
        QCOMPARE(rows[1].summary, QStringLiteral("清空，删除2件 之前"));
        QCOMPARE(rows[1].records, ui::messages::ItemCount(2));
        QCOMPARE(rows[1].size, QStringLiteral("19 字节"));
        // The time depends on the clock, so only its format is checked.
        QVERIFY(QDateTime::fromString(rows[1].time, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        QCOMPARE(ReadBytes(path), kTwoRecords);
        QCOMPARE(f.StashRowCount(), 2);
        QCOMPARE(f.LastMessage(), ui::messages::ItemCount(2));
    }

    void anImportIsWrittenThroughTheDocumentAndCanBeUndone() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        // Stands in for the import window: request.confirm does the import, and true is returned
        // only when it was not refused, had no error and met no outside change. Without a confirm
        // function the import counts as cancelled, and the row count below would fail.
        f.launcher.importAnswer = [](const ui::ImportRequest& request) {
            if (!request.confirm) return false;
            const core::ApplyImportResult result = request.confirm("1000A0000500F87CEF03", {1, 1}, 1, 0, 1, false);
            return result.Refusal == core::ImportRefusal::None && !result.Error && !result.ChangedOnDisk;
        };
        f.window->Cmd_insert_Click();
        QCOMPARE(f.StashRowCount(), 3);
        QCOMPARE(f.LastMessage(), ui::messages::ItemCount(3));
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(path), kTwoRecords);
        QCOMPARE(f.StashRowCount(), 2);
    }

    void anotherProgramsChangeShowsQuietly() {
        MainWindowFixture f;
        f.Open("stash.qxs", kTwoRecords);
        // Record 1 is selected and the other page shown beforehand, so the checks below can tell
        // that the reload disturbs neither.
        f.window->SelectRecords(std::vector<std::size_t>{1});
        f.window->ShowPage(ui::Page::Database);
        const std::size_t messagesBefore = f.dialogs.messages.size();

        f.dir.Write("stash.qxs", kThreeRecords);
        // Keeps the event loop running until the window has noticed the write and reloaded; the
        // checks after it rely on that having happened.
        QTRY_COMPARE(f.StashRowCount(), 3);
        QCOMPARE(f.dialogs.messages.size(), messagesBefore);
        QCOMPARE(f.window->ShownPage(), ui::Page::Database);
        QCOMPARE(f.window->SelectedRow(ui::Page::Stash), std::optional<int>(1));
        // The state shown before is a step of the history now: undo goes back to it.
        QVERIFY(f.window->Act_undo->isEnabled());
        // This undo takes back a change the window did not make, so the other program's three
        // records are replaced on disk by the earlier two.
        f.window->Act_undo_Click();
        QCOMPARE(ReadBytes(f.dir.Path() / "stash.qxs"), kTwoRecords);
        QCOMPARE(f.StashRowCount(), 2);
    }

    void anOutsideChangeThatStaysUnreadableIsTold() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);  // not a file any more: it cannot be read
        // Allows 8 seconds instead of the macro's usual five. LastMessage gives an empty string
        // while nothing has been shown, so it can be polled from the start.
        QTRY_VERIFY_WITH_TIMEOUT(f.LastMessage().startsWith(QStringLiteral("无法读取文件")), 8000);
        QCOMPARE(f.LastTitle(), ui::messages::kOpenTitle);
        QCOMPARE(f.StashRowCount(), 2);  // the view stays as it was
    }

    void aChangeNotSeenYetIsNeverWrittenOver() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        // No events are handled between this write and the click. Waiting here would let the
        // window reload first, and the clear would then meet a change already shown.
        f.dir.Write("stash.qxs", kThreeRecords);  // before the window has heard of it
        f.window->Cmd_clear_Click();
        QCOMPARE(ReadBytes(path), kThreeRecords);
        QCOMPARE(f.LastMessage(), ui::messages::kChangedOutside);
        QCOMPARE(f.LastTitle(), ui::messages::kOpenTitle);
        // Three rows, not two: the refused clear also brings the outside change into view, so the
        // user can decide again with it in sight.
        QCOMPARE(f.StashRowCount(), 3);
    }

    void undoOfARemovedFileSaysItIsMissing() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        f.window->Cmd_clear_Click();
        // Removed only after the clear, so there is a step to undo and the missing file is what
        // stops it.
        std::filesystem::remove(path);
        f.window->Act_undo_Click();
        QCOMPARE(f.LastMessage(), ui::messages::kFileMissing);
        // The undo must not bring the file back by writing the earlier state to its path.
        QVERIFY(!std::filesystem::exists(path));
    }

    // A backup damaged on disk is never written: the window says which one, and the stash and
    // the grid stay as they were.
    void undoOfADamagedBackupSaysWhichAndWritesNothing() {
        MainWindowFixture f;
        const auto path = f.Open("stash.qxs", kTwoRecords);
        f.window->Cmd_clear_Click();
        // The window was started on the scratch folder, so the same folder is passed here to find
        // the backups it wrote.
        const auto backups = core::backup::ListBackups(core::backup::PathsFor(path, f.dir.Path()).BackupFolder);
        QCOMPARE(backups.size(), std::size_t{2});
        // Makes sure the front entry is the state the undo will want, since that is the file
        // damaged next.
        QCOMPARE(ReadBytes(backups.front().Path), kTwoRecords);
        // Keeps 7 of the 19 bytes. The path is made relative because dir.Write takes names inside
        // the scratch folder.
        f.dir.Write(std::filesystem::relative(backups.front().Path, f.dir.Path()).string(), Bytes(kTwoRecords.begin(), kTwoRecords.begin() + 7));  // cut short

        f.window->Act_undo_Click();
        QVERIFY2(f.LastMessage().contains(QStringLiteral("备份已损坏：") + QString::fromStdString(backups.front().Name)),
                 qPrintable(f.LastMessage()));
        QCOMPARE(ReadBytes(path), kEmpty);
        QCOMPARE(f.StashRowCount(), 0);
    }

    void theRestoreDialogListsTheBackupsAndReturnsThePick() {
        // Fields run name, time, records, size, summary, current. The last row leaves out the
        // final two, so it has no summary and counts as an ordinary backup.
        const std::vector<ui::BackupRow> rows = {{"", "", "共有1件物品", "12 字节", "当前", true},
                                                 {"b.qxs", "2026-01-02 03:04:06", "共有0件物品", "4 字节", "导入1件 之前"},
                                                 {"a.qxs", "2026-01-02 03:04:05", "共有2件物品", "19 字节"}};
        // Collects the rows the dialog asks to preview, in order. Dialogs made later from the same
        // request write here too, so it is checked only while the first one is in use.
        std::vector<std::optional<std::size_t>> previewed;
        ui::HistoryRequest request{rows};
        request.preview = [&previewed](std::optional<std::size_t> row) {
            previewed.push_back(row);
            return ui::StateDifference{QStringLiteral("与当前相比：新增1件"), {QStringLiteral("新增 盾牌 (3,4)")}};
        };
        ui::RestoreDialog dialog(request, ui::RestoreDialog::Purpose::Restore, nullptr);
        // The dialog is never shown or executed; its table, selection and preview are ready once
        // it is constructed.
        QCOMPARE(dialog.LV_backups->rowCount(), 3);
        QCOMPARE(dialog.LV_backups->horizontalHeaderItem(1)->text(), QStringLiteral("状态"));
        QCOMPARE(dialog.LV_backups->item(0, 1)->text(), QStringLiteral("当前"));
        QCOMPARE(dialog.LV_backups->item(1, 1)->text(), QStringLiteral("导入1件 之前"));
        QCOMPARE(dialog.LV_backups->item(2, 2)->text(), QStringLiteral("共有2件物品"));
        QCOMPARE(dialog.LV_backups->item(1, 3)->text(), QStringLiteral("4 字节"));
        // The newest backup is selected and previewed at once; each selection previews its row.
        QCOMPARE(previewed, (std::vector<std::optional<std::size_t>>{1}));
        QCOMPARE(dialog.Lbl_difference->text(), QStringLiteral("与当前相比：新增1件"));
        QCOMPARE(dialog.LV_difference->count(), 1);
        // The current state shows but is nothing to restore, by the button or a double-click.
        dialog.LV_backups->selectRow(0);
        QCOMPARE(previewed.back(), std::optional<std::size_t>(0));
        QVERIFY(!dialog.Cmd_restore->isEnabled());
        // Emitting the table's signal stands for a double-click on row 0 without needing mouse
        // coordinates.
        emit dialog.LV_backups->cellDoubleClicked(0, 1);
        QCOMPARE(dialog.Chosen(), std::nullopt);
        dialog.LV_backups->selectRow(2);
        QCOMPARE(previewed.back(), std::optional<std::size_t>(2));
        // click() does nothing on a disabled button, so the pick below also proves that selecting
        // row 2 enabled it again.
        dialog.Cmd_restore->click();
        QCOMPARE(dialog.Chosen(), std::optional<std::size_t>(2));

        ui::RestoreDialog closed(request, ui::RestoreDialog::Purpose::Restore, nullptr);
        closed.Cmd_close->click();
        // Row 1 was preselected, as in the first dialog, but a selection alone is not a choice.
        QCOMPARE(closed.Chosen(), std::nullopt);

        // The current state alone: no backup yet.
        ui::RestoreDialog none(ui::HistoryRequest{{rows[0]}}, ui::RestoreDialog::Purpose::Restore, nullptr);
        QVERIFY(!none.Cmd_restore->isEnabled());
        // This request has no preview function, so the text comes from the dialog itself.
        QCOMPARE(none.Lbl_difference->text(), QStringLiteral("还没有备份：每次修改前的状态都会备份在这里。"));

        // A long difference lists its first thousand lines and says how many more there are.
        ui::HistoryRequest emptied{rows};
        // Gives 1500 lines: the list holds the first 1000 at indexes 0 to 999, then one closing
        // entry at index 1000 for the other 500, 1001 entries in all.
        emptied.preview = [](std::optional<std::size_t>) {
            ui::StateDifference difference{QStringLiteral("与当前相比：删除1500件"), {}};
            for (int i = 0; i < 1500; ++i) difference.lines << QStringLiteral("删除 伊斯 (0,0)");
            return difference;
        };
        ui::RestoreDialog longList(emptied, ui::RestoreDialog::Purpose::Restore, nullptr);
        QCOMPARE(longList.LV_difference->count(), 1001);
        QCOMPARE(longList.LV_difference->item(1000)->text(), QStringLiteral("……另有500处不同"));

        ui::RestoreDialog compare(request, ui::RestoreDialog::Purpose::Compare, nullptr);
        // isHidden() is asked rather than isVisible(), which is false for every control of a
        // dialog not yet shown and would prove nothing.
        QVERIFY(compare.Cmd_restore->isHidden());
        QCOMPARE(compare.Cmd_close->text(), QStringLiteral("关闭"));
        QCOMPARE(compare.windowTitle(), QStringLiteral("与其他文件比较"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file included after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(StashChangesTest)
#include "stash_changes_test.moc"
