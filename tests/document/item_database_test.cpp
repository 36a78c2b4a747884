// ItemDatabase on real files: two copies of the tool on one database.txt, edits made by
// another program while the tool runs, the watcher, and the backup of the start-up file.
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/database_file.h"
#include "document/item_database.h"
#include "scratch_dir.h"

using core::DatabaseEntry;
using document::ItemDatabase;
using testing_support::ReadBytes;

namespace {

const std::string kTwoEntries = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n";

DatabaseEntry Entry(const std::string& name) { return {name, "1X1", "", "00"}; }

std::string FileText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Names(const std::vector<DatabaseEntry>& entries) {
    std::vector<std::string> names;
    for (const DatabaseEntry& entry : entries) names.push_back(entry.Name);
    return names;
}

QStringList ToQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
}

bool NoQuestion() { return false; }

}  // namespace

class ItemDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    // Each step: "A+" / "B+" adds an entry in that copy, "A-" / "B-" deletes its first entry,
    // "Ax" / "Bx" is that copy's save at exit.
    void twoCopiesSideBySideLoseNothing_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("adds taking turns") << QStringList{"A+", "B+", "A+", "B+", "Ax", "Bx"}
                                           << QStringList{"甲", "乙", "A1", "B1", "A2", "B2"};
        QTest::addRow("one exits before the other adds")
            << QStringList{"A+", "Ax", "B+", "B+", "Bx"} << QStringList{"甲", "乙", "A1", "B1", "B2"};
        QTest::addRow("exits in the other order") << QStringList{"B+", "A+", "Bx", "A+", "Ax"}
                                                  << QStringList{"甲", "乙", "B1", "A1", "A2"};
        QTest::addRow("a delete in one, adds in the other")
            << QStringList{"A-", "B+", "A+", "Bx", "Ax"} << QStringList{"乙", "B1", "A1"};
        QTest::addRow("both delete the same entry") << QStringList{"A-", "B-", "B+", "Ax", "Bx"}
                                                    << QStringList{"乙", "B1"};
    }

    void twoCopiesSideBySideLoseNothing() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        ItemDatabase a(dir.Path());
        ItemDatabase b(dir.Path());
        a.Open(NoQuestion);
        b.Open(NoQuestion);
        int added[2] = {0, 0};
        for (const QString& step : steps) {
            const int copy = step[0] == 'A' ? 0 : 1;
            ItemDatabase& database = copy == 0 ? a : b;
            if (step[1] == '+') {
                QVERIFY(!database.Add(Entry(step[0].toLatin1() + std::to_string(++added[copy]))));
            } else if (step[1] == '-') {
                QVERIFY(!database.Remove(0));
            } else {
                QVERIFY(!database.Save());
            }
        }
        QStringList names;
        for (const DatabaseEntry& entry : core::ParseDatabaseText(FileText(core::DatabasePath(dir.Path())))) {
            names << QString::fromStdString(entry.Name);
        }
        QCOMPARE(names, expected);
    }

    void anEditMadeWhileTheToolRunsIsKeptAndKeepsItsPlace() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", std::string("# 我的物品\r\n甲|1X1|一|AA\r\n\r\n乙|2X2|二|BB\r\n"));
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        // A text editor inserts an entry after the comment and changes 乙's description.
        dir.Write("database.txt", std::string("# 我的物品\r\n新|1X1||NN\r\n甲|1X1|一|AA\r\n\r\n乙|2X2|改|BB\r\n"));

        QVERIFY(!database.Add(Entry("丙")));
        QVERIFY(!database.Save());  // the save at exit

        QCOMPARE(FileText(database.Path()),
                 std::string("# 我的物品\r\n新|1X1||NN\r\n甲|1X1|一|AA\r\n\r\n乙|2X2|改|BB\r\n丙|1X1||00\r\n"));
        QCOMPARE(Names(database.Entries()), (std::vector<std::string>{"新", "甲", "乙", "丙"}));
    }

    // Entries added or removed several at once: the list's indices are those the tool showed,
    // and what an editor changed meanwhile is kept, as for a single entry.
    void manyAtOnceKeepAnEditMadeMeanwhile_data() {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("added in order") << QStringList{"丁", "戊", "丁"} << QList<int>{}
                                        << QByteArray("# 我的物品\r\n新|1X1||NN\r\n甲|1X1|一|AA\r\n乙|2X2|改|BB\r\n丙|1X1||CC\r\n"
                                                      "丁|1X1||00\r\n戊|1X1||00\r\n丁|1X1||00\r\n");
        QTest::addRow("removed in any order, repeated, one past the end") << QStringList{} << QList<int>{2, 0, 2, 3, -1}
                                        << QByteArray("# 我的物品\r\n新|1X1||NN\r\n乙|2X2|改|BB\r\n");
    }

    void manyAtOnceKeepAnEditMadeMeanwhile() {
        QFETCH(QStringList, added);
        QFETCH(QList<int>, removed);
        QFETCH(QByteArray, expected);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", std::string("# 我的物品\r\n甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n丙|1X1||CC\r\n"));
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        dir.Write("database.txt", std::string("# 我的物品\r\n新|1X1||NN\r\n甲|1X1|一|AA\r\n乙|2X2|改|BB\r\n丙|1X1||CC\r\n"));

        std::vector<DatabaseEntry> entries;
        for (const QString& name : added) entries.push_back(Entry(name.toStdString()));
        const std::vector<int> indices(removed.begin(), removed.end());
        QVERIFY(!(entries.empty() ? database.RemoveMany(indices) : database.AddMany(entries)));

        QCOMPARE(FileText(database.Path()), expected.toStdString());
        QVERIFY(database.Entries() == core::ParseDatabaseText(expected.toStdString()));
        QCOMPARE(database.UnsavedNewEntries(), 0);
    }

    // An edit replaces its own line and writes every other line as any save writes it: a
    // comment and a blank line as they were, a GB18030 line in UTF-8, and a line ended by a
    // lone LF with CR LF when the file's LF line ends read as lines, or kept inside the line it
    // then belongs to when they do not.
    void anEditReplacesItsLineInPlace_data() {
        QTest::addColumn<bool>("lfAsLines");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("LF ends a line") << true << 3
                                        << QByteArray("# 我的物品\r\n甲|1X1|一|AA\r\n\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n"
                                                      "改|2X1|新|0102\r\n戊|1X1|五|EE\r\n");
        QTest::addRow("only CR LF ends a line") << false << 2
                                                << QByteArray("# 我的物品\r\n甲|1X1|一|AA\r\n\r\n乙|2X2|二|BB\r\n"
                                                              "丙|1X1|三|CC\n丁|1X1|四|DD\r\n改|2X1|新|0102\r\n");
    }

    void anEditReplacesItsLineInPlace() {
        QFETCH(bool, lfAsLines);
        QFETCH(int, index);
        QFETCH(QByteArray, expected);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", std::string("# 我的物品\r\n甲|1X1|一|AA\r\n\r\n\xD2\xD2|2X2|\xB6\xFE|BB\r\n"
                                              "丙|1X1|三|CC\n丁|1X1|四|DD\r\n戊|1X1|五|EE\r\n"));
        ItemDatabase database(dir.Path());
        database.Open([lfAsLines] { return lfAsLines; });
        const DatabaseEntry before = database.Entries()[static_cast<std::size_t>(index)];

        const document::ReplaceOutcome outcome = database.Replace(index, before, {"改", "2X1", "新", "0102"});

        QVERIFY(!outcome.Error);
        QVERIFY(!outcome.AppendedInstead);
        QCOMPARE(FileText(database.Path()), expected.toStdString());
        QCOMPARE(database.UnsavedNewEntries(), 0);
    }

    // The edit of 乙 against what another program did to the file since the tool read it, and
    // against a list whose entry at that index is no longer the one the user edited. A change
    // that keeps the file's size and time is found only before the replace, after the edit
    // went in: the save merges again and the file's line decides afresh.
    void anEditMeetsOutsideChanges_data() {
        QTest::addColumn<QByteArray>("outside");  // empty: none
        QTest::addColumn<bool>("keepStamp");
        QTest::addColumn<bool>("staleBefore");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("appended");
        const QByteArray file("甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n");
        QTest::addRow("no outside change") << QByteArray() << false << false
                                           << QByteArray("甲|1X1|一|AA\r\n乙改|2X2|二|B0\r\n丙|1X1|三|CC\r\n") << false;
        QTest::addRow("another line changed")
            << QByteArray("甲|1X1|外|AA\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n") << false << false
            << QByteArray("甲|1X1|外|AA\r\n乙改|2X2|二|B0\r\n丙|1X1|三|CC\r\n") << false;
        QTest::addRow("a line added before it and one after it")
            << QByteArray("新|1X1||NN\r\n甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n末|1X1||MM\r\n丙|1X1|三|CC\r\n") << false << false
            << QByteArray("新|1X1||NN\r\n甲|1X1|一|AA\r\n乙改|2X2|二|B0\r\n末|1X1||MM\r\n丙|1X1|三|CC\r\n") << false;
        QTest::addRow("the same line changed, same size")
            << QByteArray("甲|1X1|一|AA\r\n乙|2X2|外|BB\r\n丙|1X1|三|CC\r\n") << false << false
            << QByteArray("甲|1X1|一|AA\r\n乙|2X2|外|BB\r\n丙|1X1|三|CC\r\n乙改|2X2|二|B0\r\n") << true;
        QTest::addRow("the same line removed") << QByteArray("甲|1X1|一|AA\r\n丙|1X1|三|CC\r\n") << false << false
                                               << QByteArray("甲|1X1|一|AA\r\n丙|1X1|三|CC\r\n乙改|2X2|二|B0\r\n") << true;
        QTest::addRow("the same line changed, size and time kept")
            << QByteArray("甲|1X1|一|AA\r\n乙|2X2|外|BB\r\n丙|1X1|三|CC\r\n") << true << false
            << QByteArray("甲|1X1|一|AA\r\n乙|2X2|外|BB\r\n丙|1X1|三|CC\r\n乙改|2X2|二|B0\r\n") << true;
        QTest::addRow("another line changed, size and time kept")
            << QByteArray("甲|1X1|外|AA\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n") << true << false
            << QByteArray("甲|1X1|外|AA\r\n乙改|2X2|二|B0\r\n丙|1X1|三|CC\r\n") << false;
        QTest::addRow("the list no longer holds before there")
            << QByteArray() << false << true << QByteArray(file + "乙改|2X2|二|B0\r\n") << true;
    }

    void anEditMeetsOutsideChanges() {
        QFETCH(QByteArray, outside);
        QFETCH(bool, keepStamp);
        QFETCH(bool, staleBefore);
        QFETCH(QByteArray, expected);
        QFETCH(bool, appended);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", std::string("甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n丙|1X1|三|CC\r\n"));
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        // Written without waiting for the watcher: the save's own merge meets the change.
        const std::filesystem::path path = database.Path();
        const auto time = std::filesystem::last_write_time(path);
        if (keepStamp) {
            std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << outside.toStdString();
            std::filesystem::last_write_time(path, time);
        } else if (!outside.isEmpty()) {
            dir.Write("database.txt", outside.toStdString());
        }
        const DatabaseEntry before{"乙", "2X2", staleBefore ? "旧" : "二", "BB"};

        const document::ReplaceOutcome outcome = database.Replace(1, before, {"乙改", "2X2", "二", "B0"});

        QVERIFY(!outcome.Error);
        QCOMPARE(outcome.AppendedInstead, appended);
        QCOMPARE(FileText(database.Path()), expected.toStdString());
        QVERIFY(database.Entries() == core::ParseDatabaseText(expected.toStdString()));
        QCOMPARE(database.UnsavedNewEntries(), 0);
    }

    // A save trusts the file's size and time to tell it unchanged; an editor that rewrites it
    // in place within the same size and time is still caught before the replace.
    void anEditKeepingTheFilesSizeAndTimeIsStillKept() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        QVERIFY(!database.Add(Entry("丙")));
        const std::filesystem::path path = database.Path();
        const auto time = std::filesystem::last_write_time(path);
        {
            std::ofstream inPlace(path, std::ios::binary | std::ios::in | std::ios::out);
            inPlace << "甲|1X1|改|AA\r\n";  // as long as the line it writes over
        }
        std::filesystem::last_write_time(path, time);

        QVERIFY(!database.Add(Entry("丁")));
        QCOMPARE(FileText(path), std::string("甲|1X1|改|AA\r\n乙|2X2|二|BB\r\n丙|1X1||00\r\n丁|1X1||00\r\n"));
    }

    void theWatcherBringsOutsideChangesInQuietlyAndIgnoresItsOwnWrites() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        QSignalSpy changed(&database, &ItemDatabase::changedOutside);

        QVERIFY(!database.Add(Entry("丙")));
        QTest::qWait(3 * ItemDatabase::kSettleMilliseconds);
        QCOMPARE(changed.count(), 0);  // its own write

        // Replaced the way editors save: a new file under the old name. The watch must follow it.
        for (const char* next : {"丁|1X1||DD\r\n", "戊|1X1||EE\r\n"}) {
            testing_support::ScratchDir staging;
            std::filesystem::rename(staging.Write("f", FileText(database.Path()) + next), database.Path());
            QVERIFY(changed.wait(5000));
        }
        QCOMPARE(Names(database.Entries()), (std::vector<std::string>{"甲", "乙", "丙", "丁", "戊"}));
        QCOMPARE(changed.count(), 2);
    }

    // Another program rewrites the file while the tool runs: its lines are read as it wrote them
    // (LF line ends, a byte-order mark) at every save, and the save keeps every entry.
    void outsideRewritesWithOtherLineEndsLoseNoEntry_data() {
        QTest::addColumn<QByteArray>("outside");
        QTest::addColumn<QStringList>("expected");  // the names in the list and in the file
        const std::string d = "丁|1X1||DD";
        QTest::addRow("two lines appended with echo")
            << QByteArray::fromStdString(kTwoEntries + d + "\n戊|1X1||EE\n") << QStringList{"甲", "乙", "丁", "戊", "丙"};
        QTest::addRow("one line appended without its line end")
            << QByteArray::fromStdString(kTwoEntries + d) << QStringList{"甲", "乙", "丁", "丙"};
        QTest::addRow("rewritten with LF line ends")
            << QByteArray::fromStdString("甲|1X1|一|AA\n乙|2X2|二|BB\n" + d + "\n") << QStringList{"甲", "乙", "丁", "丙"};
        QTest::addRow("rewritten with a byte-order mark")
            << QByteArray::fromStdString("\xEF\xBB\xBF" + kTwoEntries + d + "\r\n") << QStringList{"甲", "乙", "丁", "丙"};
    }

    void outsideRewritesWithOtherLineEndsLoseNoEntry() {
        QFETCH(QByteArray, outside);
        QFETCH(QStringList, expected);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        dir.Write("database.txt", outside.toStdString());

        QVERIFY(!database.Add(Entry("丙")));

        const std::string saved = FileText(database.Path());
        QCOMPARE(std::ranges::count(saved, '\n'), std::ranges::count(saved, '\r'));  // CR LF line ends only
        QCOMPARE(ToQStrings(Names(core::ParseDatabaseText(saved))), expected);
        QCOMPARE(ToQStrings(Names(database.Entries())), expected);
        // The command-line program and the next start read the same.
        ItemDatabase next(dir.Path());
        next.Open(NoQuestion);
        QCOMPARE(ToQStrings(Names(next.Entries())), expected);
    }

    // A file another program saved as UTF-16 reads as no lines at all: the save writes nothing
    // and keeps the change, the watcher leaves the list alone, and once the file is text again
    // the next save merges into it.
    void aFileThatNoLongerReadsAsLinesIsLeftAsItIs() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        ItemDatabase database(dir.Path());
        database.Open(NoQuestion);
        QSignalSpy changed(&database, &ItemDatabase::changedOutside);
        const QString utf16Text = QString::fromStdString(kTwoEntries + "丁|1X1||DD\r\n");
        const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                                 QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        dir.Write("database.txt", utf16.toStdString());
        QTest::qWait(3 * ItemDatabase::kSettleMilliseconds);

        const document::SaveError error = database.Add(Entry("丙"));

        QCOMPARE(error.Problem, document::SaveProblem::NotText);
        QCOMPARE(FileText(database.Path()), utf16.toStdString());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(Names(database.Entries()), (std::vector<std::string>{"甲", "乙", "丙"}));
        QCOMPARE(database.UnsavedNewEntries(), 1);

        dir.Write("database.txt", kTwoEntries + "丁|1X1||DD\r\n");  // saved again as UTF-8
        QVERIFY(!database.Save());
        QCOMPARE(FileText(database.Path()), kTwoEntries + "丁|1X1||DD\r\n丙|1X1||00\r\n");
    }

    void theStartUpFileIsKeptAsBackupAtTheFirstSaveOfEachRun() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        const auto backup = core::DatabaseBackupPath(core::DatabasePath(dir.Path()));
        {
            ItemDatabase database(dir.Path());
            database.Open(NoQuestion);
            QVERIFY(!database.Save());  // nothing to write: no backup either
            QVERIFY(!std::filesystem::exists(backup));
            QVERIFY(!database.Add(Entry("丙")));
            QCOMPARE(FileText(backup), kTwoEntries);
            QVERIFY(!database.Add(Entry("丁")));
            QCOMPARE(FileText(backup), kTwoEntries);  // only the first save of a run
        }
        const std::string secondStart = FileText(core::DatabasePath(dir.Path()));
        ItemDatabase next(dir.Path());
        next.Open(NoQuestion);
        QVERIFY(!next.Remove(0));
        QCOMPARE(FileText(backup), secondStart);
    }
};

QTEST_GUILESS_MAIN(ItemDatabaseTest)
#include "item_database_test.moc"
