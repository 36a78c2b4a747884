// The history view through the real windows: "从备份恢复…" lists the stash's states, each named by
// what followed it, previews the selected one on the grid (its footprints and marks, what it would
// add outlined green and remove outlined red) beside it, lists the difference by name and
// restores the pick; "与其他文件比较…" shows another file the same way, read only.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "core/files/qt_path.h"
#include "dialog_driving.h"
#include "sample_stash.h"
#include "ui/common/messages.h"
#include "ui/main_window/restore_dialog.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::kArmourRecord;
using testing_support::kNamingDatabase;
using testing_support::kRuneRecord;
using testing_support::ReadBytes;
using testing_support::StashWith;
using testing_support::ToolWithDialogs;
using testing_support::WhenShownModally;

namespace {

const core::GridRect kArmourAt11{1, 1, 2, 3};
const core::GridRect kRuneAt22{2, 2, 1, 1};

const std::vector<std::uint8_t> kArmourAndRune = StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {2, 2}}});

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

std::vector<ui::GridOutline> Outlines(std::initializer_list<ui::GridOutline> outlines) { return outlines; }

}  // namespace

class HistoryViewTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false); }

    void theViewPreviewsEachStateBesideTheGridAndRestoresThePick() {
        ToolWithDialogs tool(kNamingDatabase);
        const auto path = tool.Open("stash.qxs", kArmourAndRune);
        tool.window->SelectRecords(std::vector<std::size_t>{1});
        tool.window->Act_removeFromStash_Click();  // the rune
        tool.window->Cmd_clear_Click();
        tool.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(tool.window.get()));
        const ui::StashGridView& grid = *tool.window->Pic_stash;

        bool checked = false;
        WhenShownModally<ui::RestoreDialog>([&](ui::RestoreDialog& view) {
            // Newest first, the file's own state on top, each backup named by the change that
            // followed it: the one a restore takes back.
            QCOMPARE(view.LV_backups->rowCount(), 3);
            QCOMPARE(view.LV_backups->item(0, 1)->text(), QStringLiteral("当前"));
            QCOMPARE(view.LV_backups->item(0, 2)->text(), ui::messages::ItemCount(0));
            QCOMPARE(view.LV_backups->item(1, 1)->text(), QStringLiteral("清空，删除1件 之前"));
            QCOMPARE(view.LV_backups->item(1, 2)->text(), ui::messages::ItemCount(1));
            QCOMPARE(view.LV_backups->item(2, 1)->text(), QStringLiteral("删除 伊斯 (2,2) 之前"));
            QCOMPARE(view.LV_backups->item(2, 2)->text(), ui::messages::ItemCount(2));

            // The state before the clear: the armour alone, which a restore would add.
            view.LV_backups->selectRow(1);
            QCOMPARE(grid.Picture().Outlines, Outlines({{kArmourAt11, false}}));
            QCOMPARE(grid.Picture().Covering[1 * 10 + 1], std::uint16_t(1));
            QCOMPARE(grid.OtherMarks(), std::optional(std::vector<QPoint>{{1, 1}}));
            QCOMPARE(view.Lbl_difference->text(), QStringLiteral("与当前相比：新增1件"));
            QCOMPARE(Lines(view.LV_difference), QStringList{QStringLiteral("新增 铠甲 (1,1)")});

            view.LV_backups->selectRow(2);
            QCOMPARE(grid.Picture().Outlines, Outlines({{kArmourAt11, false}, {kRuneAt22, false}}));
            QCOMPARE(grid.Picture().Names.size(), std::size_t(1));  // the rune lies on the armour
            QCOMPARE(grid.Picture().Names[0].Name, QStringLiteral("铠甲"));
            QCOMPARE(grid.OtherMarks(), std::optional(std::vector<QPoint>{{1, 1}, {2, 2}}));
            QCOMPARE(Lines(view.LV_difference),
                     (QStringList{QStringLiteral("新增 铠甲 (1,1)"), QStringLiteral("新增 伊斯 (2,2)")}));

            // Beside the grid, not over it.
            const QRect gridOnScreen(grid.mapToGlobal(QPoint(0, 0)), grid.size());
            QVERIFY(!view.frameGeometry().intersects(gridOnScreen));
            checked = true;
            view.Cmd_restore->click();
        });
        tool.window->Act_restore_Click();
        QVERIFY(checked);
        QCOMPARE(ReadBytes(path), kArmourAndRune);
        QCOMPARE(tool.StashRowCount(), 2);
        QVERIFY(!grid.OtherMarks());  // the preview is off: the grid shows the stash again
        QVERIFY(grid.Picture().Outlines.empty());
        QCOMPARE(grid.Picture().Covering[2 * 10 + 2], std::uint16_t(2));
        QCOMPARE(grid.Marks().size(), std::size_t(2));

        // Now the newest backup is the empty stash, before the restore: a restore of it would
        // remove both, outlined red.
        checked = false;
        WhenShownModally<ui::RestoreDialog>([&](ui::RestoreDialog& view) {
            QCOMPARE(view.LV_backups->rowCount(), 4);
            QCOMPARE(view.LV_backups->item(1, 1)->text(), QStringLiteral("恢复：新增2件 之前"));
            QCOMPARE(grid.Picture().Outlines, Outlines({{kArmourAt11, true}, {kRuneAt22, true}}));
            QCOMPARE(grid.OtherMarks(), std::optional(std::vector<QPoint>{}));
            QCOMPARE(view.Lbl_difference->text(), QStringLiteral("与当前相比：删除2件"));
            checked = true;
            view.Cmd_close->click();
        });
        tool.window->Act_restore_Click();
        QVERIFY(checked);
        QCOMPARE(ReadBytes(path), kArmourAndRune);  // closed: nothing restored
        QVERIFY(!grid.OtherMarks());
    }

    // A cleared state whose undo a later change dropped from the history is still a backup: both
    // the view and qx7-stash history list it, and they list the same states.
    void theViewAndTheCommandLineListTheSameStates() {
        ToolWithDialogs tool(kNamingDatabase);
        const auto path = tool.Open("stash.qxs", kArmourAndRune);
        tool.window->Cmd_clear_Click();
        tool.window->Act_undo_Click();
        tool.window->SelectRecords(std::vector<std::size_t>{1});
        tool.window->Act_removeFromStash_Click();  // the rune: the cleared state can no longer be redone
        QCOMPARE(ReadBytes(path), StashWith({{&kArmourRecord, {1, 1}}}));

        struct Row {
            QString time, state, records;
        };
        std::vector<Row> shown;
        WhenShownModally<ui::RestoreDialog>([&](ui::RestoreDialog& view) {
            for (int row = 0; row < view.LV_backups->rowCount(); ++row) {
                shown.push_back({view.LV_backups->item(row, 0)->text(), view.LV_backups->item(row, 1)->text(),
                                 view.LV_backups->item(row, 2)->text()});
            }
            view.Cmd_close->click();
        });
        tool.window->Act_restore_Click();
        QCOMPARE(shown.size(), std::size_t(3));
        QCOMPARE(shown[0].state, QStringLiteral("当前"));
        QCOMPARE(shown[1].state, QStringLiteral("历史未记录的备份"));
        QCOMPARE(shown[1].records, ui::messages::ItemCount(0));  // the cleared state
        QCOMPARE(shown[2].state, QStringLiteral("删除 伊斯 (2,2) 之前"));
        QCOMPARE(shown[2].records, ui::messages::ItemCount(2));

        // qx7-stash of the same data folder.
        const std::filesystem::path program = tool.dir.Path() / std::filesystem::path(QX_CLI_PROGRAM).filename();
        std::filesystem::copy_file(QX_CLI_PROGRAM, program);
        QProcess cli;
        cli.start(core::files::ToQString(program), {QStringLiteral("history"), core::files::ToQString(path), QStringLiteral("--json")});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const QJsonArray listed = QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
        QCOMPARE(listed.size(), static_cast<qsizetype>(shown.size()));
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const QJsonObject state = listed[i].toObject();
            const Row& row = shown[static_cast<std::size_t>(i)];
            QCOMPARE(state.value("state").toString(), row.state);
            QCOMPARE(state.value("time").isNull() ? QString() : state.value("time").toString(), row.time);
            QCOMPARE(state.value("current").toBool(), i == 0);
        }
    }

    void anotherFileIsComparedReadOnly() {
        ToolWithDialogs tool(kNamingDatabase);
        const auto path = tool.Open("stash.qxs", kArmourAndRune);
        const auto other = tool.dir.Write("other.qxs", StashWith({{&kArmourRecord, {1, 1}}, {&kRuneRecord, {4, 4}}}));
        const ui::StashGridView& grid = *tool.window->Pic_stash;
        const std::vector<QPoint> marks = grid.Marks();

        bool checked = false;
        tool.dialogs.answers.push_back(core::files::ToQString(other));
        WhenShownModally<ui::RestoreDialog>([&](ui::RestoreDialog& view) {
            QCOMPARE(view.windowTitle(), QStringLiteral("与其他文件比较"));
            QVERIFY(view.Cmd_restore->isHidden());
            QCOMPARE(view.LV_backups->rowCount(), 1);
            QCOMPARE(view.LV_backups->item(0, 1)->text(), QStringLiteral("other.qxs"));
            QCOMPARE(view.Lbl_difference->text(), QStringLiteral("与当前相比：移动1件"));
            QCOMPARE(Lines(view.LV_difference), QStringList{QStringLiteral("移动 伊斯 (2,2)→(4,4)")});
            QCOMPARE(grid.Picture().Outlines, Outlines({{kRuneAt22, true}, {{4, 4, 1, 1}, false}}));
            checked = true;
            view.Cmd_close->click();
        });
        tool.window->Act_compare_Click();
        QVERIFY(checked);
        QCOMPARE(ReadBytes(path), kArmourAndRune);
        QCOMPARE(grid.Marks(), marks);
        QVERIFY(!grid.OtherMarks());
        QVERIFY(grid.Picture().Outlines.empty());

        // A file that is no stash, or is gone, is refused with the open command's messages.
        const std::size_t messages = tool.dialogs.messages.size();
        tool.dialogs.answers.push_back(core::files::ToQString(tool.dir.Write("notes.qxs", std::string("not a stash"))));
        tool.window->Act_compare_Click();
        QCOMPARE(tool.LastMessage(), ui::messages::kFormatError);
        tool.dialogs.answers.push_back(core::files::ToQString(tool.dir.Path() / "gone.qxs"));
        tool.window->Act_compare_Click();
        QCOMPARE(tool.LastMessage(), ui::messages::kFileMissing);
        QCOMPARE(tool.dialogs.messages.size(), messages + 2);
        QCOMPARE(ReadBytes(path), kArmourAndRune);
    }
};

QTEST_MAIN(HistoryViewTest)
#include "history_view_test.moc"
