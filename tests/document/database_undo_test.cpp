// Undo and redo of the item database: each kind of change taken back and brought back with an
// editor's change made in between (which stays), one history shared by every program of the
// tool and kept across a restart, and steps with nothing left to write.
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database/database_file.h"
#include "document/item_database.h"
#include "scratch_dir.h"

using core::DatabaseEntry;
using document::ItemDatabase;
namespace steps = document::database_steps;

namespace {

const std::string kStart = "# 我的物品\r\n甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n丁|1X1||DD\r\n";

std::string FileText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// What a text editor does to the file meanwhile, an unchanged line away from every change below
// (where both change one place, the merge keeps every line but cannot keep their order): an
// entry inserted after 乙, and 丙's description changed.
std::string EditedOutside(std::string text) {
    text.replace(text.find("丙|1X1|三|CC"), std::string("丙|1X1|三|CC").size(), "新|1X1||NN\r\n丙|1X1|改|CC");
    return text;
}

bool NoQuestion() { return false; }

}  // namespace

class DatabaseUndoTest : public QObject {
    Q_OBJECT

private slots:
    void eachChangeIsTakenBackAndBroughtBackKeepingAnOutsideEdit_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("changed");  // the file after the change
        QTest::addColumn<QString>("label");
        const auto row = [](const char* change, const std::string& changed, const char* label) {
            QTest::addRow("%s", change) << QString(change) << QByteArray::fromStdString(changed) << QString(label);
        };
        row("add", kStart + "戊|1X1||EE\r\n", steps::kAdd);
        row("edit", "# 我的物品\r\n甲|2X2|新的|AB\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n丁|1X1||DD\r\n", steps::kEdit);
        row("remove", "# 我的物品\r\n甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n", steps::kRemove);
        row("merge", kStart + "戊|1X1||EE\r\n己|1X1||FF\r\n", steps::kMerge);
        row("remove duplicates", "# 我的物品\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n", steps::kRemoveDuplicates);
    }

    void eachChangeIsTakenBackAndBroughtBackKeepingAnOutsideEdit() {
        QFETCH(QString, change);
        QFETCH(QByteArray, changed);
        QFETCH(QString, label);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kStart);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        QVERIFY(!database.UndoState().CanUndo);

        const std::vector<DatabaseEntry> two = {{"戊", "1X1", "", "EE"}, {"己", "1X1", "", "FF"}};
        if (change == "add") QVERIFY(!database.Add(two[0]));
        if (change == "edit") {
            const document::ReplaceOutcome outcome = database.Replace(0, database.Entries()[0], {"甲", "2X2", "新的", "AB"});
            QVERIFY(!outcome.Error && !outcome.AppendedInstead);
        }
        if (change == "remove") QVERIFY(!database.Remove(3));
        if (change == "merge") QVERIFY(!database.AddMany(two, steps::kMerge));
        if (change == "remove duplicates") QVERIFY(!database.RemoveMany(std::vector<int>{0, 3}, steps::kRemoveDuplicates));
        QCOMPARE(FileText(database.Path()), changed.toStdString());
        QVERIFY(database.UndoState().CanUndo);

        dir.Write("database.txt", EditedOutside(changed.toStdString()));
        const document::StepOutcome undone = database.Undo();
        QVERIFY(undone.Taken && !undone.Error && !undone.ChangedNothing);
        QCOMPARE(QString::fromStdString(undone.Label), label);
        QCOMPARE(FileText(database.Path()), EditedOutside(kStart));
        QVERIFY(database.Entries() == core::ParseDatabaseText(EditedOutside(kStart)));

        const document::StepOutcome redone = database.Redo();
        QVERIFY(redone.Taken && !redone.Error);
        QCOMPARE(FileText(database.Path()), EditedOutside(changed.toStdString()));
        QVERIFY(!database.UndoState().CanRedo);
    }

    // The window, the command line and the next start of the tool walk one history, each from
    // the file as it is, whatever its own list last saw.
    void oneHistoryForEveryProgramAndEveryRun() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kStart);
        auto window = std::make_unique<ItemDatabase>(dir.Path());
        window->Open(NoQuestion);
        QVERIFY(!window->Add({"戊", "1X1", "", "EE"}));
        const std::string added = kStart + "戊|1X1||EE\r\n";

        ItemDatabase commandLine(dir.Path());
        commandLine.Open(NoQuestion);
        QVERIFY(commandLine.UndoState().CanUndo);
        QVERIFY(commandLine.Undo().Taken);
        QCOMPARE(FileText(dir.Path() / "database.txt"), kStart);

        // The window's list still holds 丁: the redo starts from the file, not from that list.
        QVERIFY(window->Redo().Taken);
        QCOMPARE(FileText(dir.Path() / "database.txt"), added);
        QVERIFY(window->Entries() == core::ParseDatabaseText(added));

        window.reset();  // a restart
        ItemDatabase next(dir.Path());
        next.Open(NoQuestion);
        QVERIFY(next.Undo().Taken);
        QCOMPARE(FileText(dir.Path() / "database.txt"), kStart);
        QVERIFY(!next.UndoState().CanUndo);
        QVERIFY(next.UndoState().CanRedo);
    }

    // A change whose save failed is written by the next save, also by one with no change of its
    // own (the save at exit), and is then a step of the history under its own name.
    void aChangeWrittenByALaterSaveIsAStepUnderItsOwnName() {
        testing_support::ScratchDir dir;
        const std::filesystem::path file = dir.Write("database.txt", kStart);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        const QString path = QString::fromStdString(file.string());
        if (QProcess::execute("mount", {"--bind", path, path}) != 0) QSKIP("no bind mount here");
        auto mounted = qScopeGuard([&] { QProcess::execute("umount", {path}); });
        if (QProcess::execute("mount", {"-o", "remount,ro,bind", path}) != 0) QSKIP("no read-only bind mount here");
        QVERIFY(database.Add({"戊", "1X1", "", "EE"}));
        mounted.dismiss();
        QCOMPARE(QProcess::execute("umount", {path}), 0);
        QCOMPARE(FileText(file), kStart);

        QVERIFY(!database.Save());
        QCOMPARE(FileText(file), kStart + "戊|1X1||EE\r\n");
        const document::StepOutcome undone = database.Undo();
        QVERIFY(undone.Taken && !undone.Error);
        QCOMPARE(QString::fromStdString(undone.Label), QString(steps::kAdd));
        QCOMPARE(FileText(file), kStart);
    }

    void stepsWithNothingToWriteLeaveTheFileAsItIs() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kStart);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        const document::StepOutcome none = database.Undo();
        QVERIFY(!none.Taken && !none.Error);
        QVERIFY(!database.Redo().Taken);
        QCOMPARE(FileText(database.Path()), kStart);

        // An editor took the entry out again before the undo: nothing left to write, and the
        // step is still taken, so that redo brings the entry back.
        QVERIFY(!database.Add({"戊", "1X1", "", "EE"}));
        const std::string withComment = kStart + "# 戊已删除\r\n";
        dir.Write("database.txt", withComment);
        const document::StepOutcome undone = database.Undo();
        QVERIFY(undone.Taken && undone.ChangedNothing);
        QCOMPARE(FileText(database.Path()), withComment);
        const document::StepOutcome redone = database.Redo();
        QVERIFY(redone.Taken && !redone.ChangedNothing);
        QCOMPARE(FileText(database.Path()), withComment + "戊|1X1||EE\r\n");
    }
};

QTEST_GUILESS_MAIN(DatabaseUndoTest)
#include "database_undo_test.moc"
