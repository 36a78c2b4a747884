/*
 * Runs the real main window over throwaway folders and checks what a user or the disk would show:
 * list rows, grid marks, button states, recorded messages and the exact bytes of the files. Many
 * tests use the fixture, whose constructor has already run Form_Load() when the test body starts.
 * Tests that must queue an answer before loading, use a read-only mount, start in the background
 * or run the tool twice over one folder build Form1 by hand with their own dialogs and launcher.
 * An answer has to be queued before the command that asks for it, because the fakes reply at once
 * from what they hold.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <fstream>

#include "core/database/item_database.h"
#include "hex_bytes.h"
#include "sample_files.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"
#include "ui/main_window/stash_grid_view.h"

using testing_support::Bytes;
using testing_support::MainWindowFixture;
using testing_support::ReadBytes;
using ui::Page;

using testing_support::kSeedStash;
using testing_support::kTwoRecords;
using testing_support::kTwoEntries;

namespace {

// The item data of the seed database entry, and also what the copy command yields for the one
// record of kSeedStash, so both lists can be checked against it.
const QString kSeedHex = QStringLiteral("1000A0000500F87CEF03");

// Takes the characters over byte for byte, with no change of encoding or line ends, so an expected
// file text has to spell out its CR LF.
std::vector<std::uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Copies the grid's marks into a QList so that they compare directly with the QList<QPoint>
// columns of the test tables. The comparison heeds order, so marks must come in the order in which
// they were set down in the expectation.
QList<QPoint> Marks(const ui::Form1& window) {
    return QList<QPoint>(window.Pic_stash->Marks().begin(), window.Pic_stash->Marks().end());
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table first, and the slot of the same name then runs once per table row. The class has no
// fields, so no window or folder is carried from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the windows below are built with the font
    // substitutions in place.
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void startUpCreatesTheSeedDatabaseAndDisablesStashCommands() {
        // Without a text argument the fixture writes no file, so this start finds an empty folder.
        MainWindowFixture f;
        ui::Form1& w = *f.window;
        // The seed is on disk as soon as loading ends, and without a final line end; a later save
        // adds that, as closeButtonSavesLikeExit shows.
        QCOMPARE(ReadBytes(f.dir.Path() / "database.txt"),
                 std::vector<std::uint8_t>(core::kSeedDatabaseText.begin(), core::kSeedDatabaseText.end()));
        QCOMPARE(f.DatabaseRowCount(), 1);
        QCOMPARE(w.SelectedRow(Page::Database), std::optional<int>(0));
        QCOMPARE(w.DatabaseRows().Rows()[0].ToEntry(), (core::DatabaseEntry{"伊斯", "1X1", "6号符文", kSeedHex.toStdString()}));
        // No stash has been loaded yet, so there is nothing to clear or to insert into. The
        // successful cases of openOutcomes show both buttons enabled.
        QVERIFY(!w.Cmd_clear->isEnabled());
        QVERIFY(!w.Cmd_insert->isEnabled());
        QCOMPARE(w.ShownPage(), Page::Stash);
        QVERIFY(w.TXT_fn->text().isEmpty());
        QVERIFY(w.TXT_fn->isReadOnly());
        QCOMPARE(f.StashRowCount(), 0);
        QVERIFY(Marks(w).isEmpty());
        QVERIFY(f.dialogs.messages.empty());
        QCOMPARE(w.windowTitle(), QStringLiteral("QX7共享仓库工具"));
        QCOMPARE(w.size(), QSize(788, 381));
    }

    void startUpWithAnEmptyDatabaseFileWritesNoSeed() {
        // An empty string is still a value in the optional, so the fixture writes a file of zero
        // bytes. Calling it without an argument would test the missing file instead.
        MainWindowFixture f(std::string{});
        QCOMPARE(f.DatabaseRowCount(), 0);
        QCOMPARE(f.window->SelectedRow(Page::Database), std::nullopt);
        f.window->close();
        // Saving an empty list must add neither the seed nor a lone line end.
        QVERIFY(ReadBytes(f.dir.Path() / "database.txt").empty());
    }

    void startUpWhereTheDatabaseCannotBeCreatedSaysSoOnce() {
        std::string whyNot;
        auto mount = testing_support::TmpfsMount::Create(whyNot);
        // Where the mount cannot be made the test is skipped with the reason, not failed, since
        // that says nothing about the tool.
        if (!mount) QSKIP(whyNot.c_str());
        QVERIFY(mount->MakeReadOnly());
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        // Joining a path with an empty string appends a separator, so the window gets its folder
        // in the same form as from the fixture.
        ui::Form1 w(mount->Path() / "", dialogs, launcher);

        w.Form_Load();

        // Creating the seed fails, and that gives a single message, with no second one for the
        // unwritable file.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY(dialogs.messages[0].text.startsWith(QStringLiteral("无法创建物品数据库")));
        QCOMPARE(w.DatabaseRows().rowCount(), 0);
        QVERIFY(!std::filesystem::exists(mount->Path() / "database.txt"));
    }

    void startUpWithAnUnreadableDatabaseKeepsTheFileAside() {
        MainWindowFixture f;
        // The fixture's own start has already created a normal database.txt, which has to go
        // before a folder can take its name. Reading a folder as a file fails whatever rights the
        // test runs with.
        std::filesystem::remove(f.dir.Path() / "database.txt");
        std::filesystem::create_directory(f.dir.Path() / "database.txt");  // no file to read
        f.dir.Write("database.txt/inside", std::string("kept"));
        ui::Form1 w(f.dir.Path() / "", f.dialogs, f.launcher);
        w.Form_Load();
        QVERIFY(f.LastMessage().startsWith(QStringLiteral("无法读取物品数据库")));
        QCOMPARE(w.DatabaseRows().rowCount(), 0);
        // Adding an entry saves at once. That save needs the name database.txt, so it shows what
        // becomes of the thing that could not be read.
        w.AddDatabaseEntry({"新", "1X1", "", "10"});
        const auto aside = f.dir.Path() / "database.txt.bad";
        // The file inside proves that the folder was moved aside whole under the .bad name and not
        // emptied or replaced.
        QCOMPARE(ReadBytes(aside / "inside"), std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
        // An empty field still keeps its separator, so the missing description shows as two bars
        // in a row.
        const std::string saved = "新|1X1||10\r\n";
        QCOMPARE(ReadBytes(f.dir.Path() / "database.txt"), std::vector<std::uint8_t>(saved.begin(), saved.end()));
    }

    // ---- start-up messages about the database file ----

    void startUpTellsWhatItDidWithTheFile_data() {
        // The bytes on disk before the start, the messages expected in order, the number of list
        // rows, and the bytes on disk after closing. The last column shows what loading and saving
        // do to lines that never become rows.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("savedAtExit");
        QTest::addRow("GB18030 lines are read and turn UTF-8")
            << QByteArray("\xD6\xD0|1X1|\xCE\xC4|AA\r\nb|1X1||BB\r\n\xCE\xC4|1X1||CC\r\n")
            << QStringList{QStringLiteral("数据库文件中有2行不是UTF-8编码，已按GB18030读取，保存时将转为UTF-8。")} << 3
            << QByteArray("中|1X1|文|AA\r\nb|1X1||BB\r\n文|1X1||CC\r\n");
        QTest::addRow("undecodable lines stay as they were, in place")
            << QByteArray("a|1X1||AA\r\n\xFF\xFE broken\r\n\xFF\r\nb|1X1||BB")
            << QStringList{QStringLiteral("数据库文件中有2行无法识别编码，已原样保留。")} << 2
            << QByteArray("a|1X1||AA\r\n\xFF\xFE broken\r\n\xFF\r\nb|1X1||BB\r\n");
        QTest::addRow("both, one message each")
            << QByteArray("\xD6\xD0|1X1||AA\r\n\xFF\r\n")
            << QStringList{QStringLiteral("数据库文件中有1行不是UTF-8编码，已按GB18030读取，保存时将转为UTF-8。"),
                           QStringLiteral("数据库文件中有1行无法识别编码，已原样保留。")}
            << 1 << QByteArray("中|1X1||AA\r\n\xFF\r\n");
        const QString utf16Text = QString::fromStdString(kTwoEntries);
        // QString holds UTF-16 units of two bytes, hence the doubled size. The bytes are taken in
        // the machine's own order, which matches the FF FE mark on a little-endian machine.
        const QByteArray utf16 =
            QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        // The %1 stands for the path of the database, which is not known until the test has its
        // scratch folder; the test fills it in. The file must come out of the closing save
        // unchanged, although the list was empty.
        QTest::addRow("a UTF-16 file is left as it is")
            << utf16
            << QStringList{QStringLiteral("无法读取物品数据库：%1\n文件不是能按行读取的文本（可能是UTF-16编码）。\n本次以空数据库"
                                          "启动，文件保持不变；新增的条目要等文件改存为UTF-8或GB18030编码后才能保存。")}
            << 0 << utf16;
        // Three of the five lines are no entries. They give no row and no message, yet must
        // survive the save at their old positions.
        QTest::addRow("comments and blank lines keep their place")
            << QByteArray("# mine\r\n\r\na|1X1||AA\r\nnot an entry\r\nb|1X1||BB\r\n") << QStringList{} << 2
            << QByteArray("# mine\r\n\r\na|1X1||AA\r\nnot an entry\r\nb|1X1||BB\r\n");
    }

    void startUpTellsWhatItDidWithTheFile() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, messages);
        QFETCH(int, rows);
        QFETCH(QByteArray, savedAtExit);
        // toStdString() goes by the stored length, so the zero bytes in the UTF-16 case reach the
        // file.
        MainWindowFixture f(file.toStdString());
        QStringList shown;
        for (const auto& message : f.dialogs.messages) shown << message.text;
        // Only a text that has the placeholder may go through arg(), which prints a warning when
        // there is nothing to replace.
        for (QString& message : messages) {
            if (message.contains("%1")) message = message.arg(core::files::ToQString(f.dir.Path() / "database.txt"));
        }
        QCOMPARE(shown, messages);
        QCOMPARE(f.DatabaseRowCount(), rows);
        QVERIFY(!std::filesystem::exists(f.dir.Path() / "database.txt.bad"));  // never moved aside for its bytes
        // Closing triggers the save, so the file must not be read back before this.
        f.window->close();
        const auto saved = ReadBytes(f.dir.Path() / "database.txt");
        // The length is passed explicitly, since the UTF-16 file holds zero bytes that would end a
        // plain C string.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(saved.data()), qsizetype(saved.size())), savedAtExit);
    }

    void anLfFileIsReadLineByLineOnlyWhenTheUserSaysSo_data() {
        // The answer given to the question, the rows that follow from it and the bytes after
        // closing. Both rows start from the same two-entry text with LF line ends. With "no" the
        // whole text counts as one line that is no valid entry, so the list stays empty, and the
        // save keeps its LFs and adds one CR LF at the end.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("savedAtExit");
        QTest::addRow("yes: lines, written with CR LF") << true << 2 << QByteArray("a|1X1||AA\r\nb|1X1||BB\r\n");
        // As the file is defined: one line, whose last field runs into the next entry.
        QTest::addRow("no: as defined") << false << 0 << QByteArray("a|1X1||AA\nb|1X1||BB\n\r\n");
    }

    void anLfFileIsReadLineByLineOnlyWhenTheUserSaysSo() {
        QFETCH(bool, yes);
        QFETCH(int, rows);
        QFETCH(QByteArray, savedAtExit);
        testing_support::ScratchDir dir;
        dir.Write("database.txt", std::string("a|1X1||AA\nb|1X1||BB\n"));
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        // The question comes up inside Form_Load(), so its answer must be waiting by then. The
        // fixture loads in its constructor, which is too early, so the window is built by hand.
        dialogs.yesNoAnswers.push_back(yes);
        ui::Form1 w(dir.Path() / "", dialogs, launcher);
        w.Form_Load();
        // Asked once for the file, not once per LF line.
        QCOMPARE(dialogs.questions.size(), std::size_t(1));
        QCOMPARE(dialogs.questions[0].text, QStringLiteral("数据库文件使用LF换行，是否按行读取？"));
        QCOMPARE(dialogs.questions[0].title, QStringLiteral("QX7"));
        QCOMPARE(w.DatabaseRows().rowCount(), rows);
        w.close();
        const auto saved = ReadBytes(dir.Path() / "database.txt");
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(saved.data()), qsizetype(saved.size())), savedAtExit);
    }

    // "No" holds for one run: entries saved meanwhile do not hide the LF lines from the next.
    void anLfFileReadAsDefinedIsAskedAboutAgainAtTheNextStart() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", std::string("a|1X1||AA\nb|1X1||BB\n"));
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        // Both runs share these dialogs: the first start takes false and the second takes true.
        dialogs.yesNoAnswers = {false, true};
        {
            // The inner scope destroys the first window before the second starts, as two separate
            // runs of the tool would.
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_Load();
            w.AddDatabaseEntry({"丙", "1X2", "", "CC"});
            // Only the added entry is listed, since the LF text read as defined gives no row.
            QCOMPARE(w.DatabaseRows().rowCount(), 1);
            w.close();
        }
        ui::Form1 next(dir.Path() / "", dialogs, launcher);
        next.Form_Load();
        QCOMPARE(dialogs.questions.size(), std::size_t(2));
        // Now the LF lines count as well: a and b from the original text plus 丙, saved during the
        // first run.
        QCOMPARE(next.DatabaseRows().rowCount(), 3);
        QVERIFY(dialogs.messages.empty());
    }

    // The tool's start-up reads the database while its window shows: the list fills once the
    // reading ends, an entry added before that waits for it and is saved with the file's own,
    // and a window closed or destroyed meanwhile loses nothing.
    void aDatabaseReadInTheBackgroundFillsTheListAndLosesNothing() {
        // Four starts in a row over one folder: a command during the reading, an undisturbed
        // reading, a close during it, and destruction during it. What the first one saves is what
        // the other three must find or leave behind.
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        {
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadInBackground();
            // The test does not run the event loop between the start and this call, so the entry
            // cannot count on the reading having been delivered. The call has to see to that
            // itself, which the check right after it confirms.
            w.AddDatabaseEntry({"丙", "1X2", "", "CC"});
            QVERIFY(w.DatabaseLoaded());
            // Two entries from the file and the added one. A list of 1 would mean that the entry
            // had not waited for the file's own.
            QCOMPARE(w.DatabaseRows().rowCount(), 3);
            w.close();
        }
        const std::string saved = kTwoEntries + "丙|1X2||CC\r\n";
        QCOMPARE(ReadBytes(dir.Path() / "database.txt"), TextBytes(saved));
        {
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadInBackground();
            // Runs the event loop until the reading has arrived, or fails after the macro's time
            // limit.
            QTRY_VERIFY(w.DatabaseLoaded());
            QCOMPARE(w.DatabaseRows().rowCount(), 3);
            QCOMPARE(w.DatabaseRows().Rows()[2].Name, std::string_view("丙"));
        }
        {
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadInBackground();
            // If this close saved a list that was not filled yet, the three entries on disk would
            // be lost.
            w.close();
        }
        {
            // Here the window goes out of scope without a close, so the destructor alone has to
            // cope with a reading still under way.
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadInBackground();
        }
        // Checked after both early endings, so one comparison covers the closed and the destroyed
        // window.
        QCOMPARE(ReadBytes(dir.Path() / "database.txt"), TextBytes(saved));
        QVERIFY(dialogs.messages.empty());
    }

    // The tool's own start-up reads the database once the window has been painted; a command
    // or a close before then reads it at once, so that nothing is saved over unread entries.
    void aDatabaseReadOncePaintedWaitsForThePaintOrTheFirstCommand() {
        testing_support::ScratchDir dir;
        dir.Write("database.txt", kTwoEntries);
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        {
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadOncePainted();
            // Gives a wrongly queued reading its chance to run, so the next check does not pass
            // merely because no events were handled.
            QCoreApplication::processEvents();
            QVERIFY(!w.DatabaseLoaded());  // nothing painted yet
            w.show();
            // Waits until the window system has exposed the window, since a paint cannot be
            // expected before that.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_VERIFY(w.DatabaseLoaded());
            QCOMPARE(w.DatabaseRows().rowCount(), 2);
        }
        {
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadOncePainted();
            // This window is never shown, so no paint can start the reading; the command must do
            // it. Two entries read and one added make 3.
            w.AddDatabaseEntry({"丙", "1X2", "", "CC"});
            QVERIFY(w.DatabaseLoaded());
            QCOMPARE(w.DatabaseRows().rowCount(), 3);
        }
        {
            ui::Form1 w(dir.Path() / "", dialogs, launcher);
            w.Form_LoadOncePainted();
            // Neither a paint nor a command came first. The file check after this block still
            // finds 丙 from the block before, so the close kept all three entries.
            w.close();
        }
        QCOMPARE(ReadBytes(dir.Path() / "database.txt"), TextBytes(kTwoEntries + "丙|1X2||CC\r\n"));
        QVERIFY(dialogs.messages.empty());
    }

    void aDatabaseThatCannotBeWrittenIsToldAtStartUpOnce() {
        std::string whyNot;
        auto mount = testing_support::TmpfsMount::Create(whyNot);
        if (!mount) QSKIP(whyNot.c_str());
        {
            // The unnamed stream is closed at the end of the statement. That puts the bytes on
            // disk and leaves no file open for writing, which would keep the mount from being made
            // read-only.
            std::ofstream(mount->Path() / "database.txt", std::ios::binary) << kTwoEntries;
        }
        QVERIFY(mount->MakeReadOnly());
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 w(mount->Path() / "", dialogs, launcher);

        w.Form_Load();
        // The tool finds out at start-up that it cannot write, before the user has done any work
        // that could be lost.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY2(dialogs.messages[0].text.startsWith(QStringLiteral("数据库文件无法写入：")), qPrintable(dialogs.messages[0].text));
        QVERIFY(dialogs.messages[0].text.endsWith(QStringLiteral("。本次新增的条目将不会保存。")));
        w.AddDatabaseEntry({"丙", "1X2", "", "CC"});
        w.ShowPage(Page::Database);
        // Removes one of the file's own entries: 2 read plus 1 added minus 1 leaves 2. The message
        // at closing still counts 丙 as unsaved, so it was not the one removed.
        w.Cmd_del_Click();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));  // not told again while working
        QCOMPARE(w.DatabaseRows().rowCount(), 2);           // the new entry stays in the list

        w.close();
        // An added entry is now really lost, which earns a second message. When deletions alone
        // fail to be saved, closing stays silent, as failedSaveSaysSoOnceAndKeepsTheFile shows.
        QCOMPARE(dialogs.messages.size(), std::size_t(2));
        QVERIFY2(dialogs.messages[1].text.startsWith(QStringLiteral("有1条新条目未能保存到数据库文件：")),
                 qPrintable(dialogs.messages[1].text));
        // Neither the addition nor the deletion has reached the disk.
        QCOMPARE(ReadBytes(mount->Path() / "database.txt"), std::vector<std::uint8_t>(kTwoEntries.begin(), kTwoEntries.end()));
    }

    // A save that fails after one that worked is told again; failures in a row once. The entry
    // stays in the list and is saved by the next save that can write.
    void aFailedSaveIsToldAgainAfterOneThatWorked() {
        std::string whyNot;
        auto mount = testing_support::TmpfsMount::Create(whyNot);
        if (!mount) QSKIP(whyNot.c_str());
        const QString folder = core::files::ToQString(mount->Path());
        // Switches the mount between "ro" and "rw" while the window lives on. qWait() runs the
        // event loop as it waits, so the window's timers and events are handled meanwhile.
        const auto remount = [&](const char* mode) {
            // A save holds the file it replaced until the watcher's next look, and a disk with an
            // open replaced file on it cannot be made read-only.
            QTest::qWait(3 * document::ItemDatabase::kSettleMilliseconds);
            QProcess mount;
            mount.start("mount", {"-o", QStringLiteral("remount,%1").arg(mode), folder});
            // A command that could not start or did not finish makes the first part false, so the
            // exit code is looked at only for a run that ended.
            return mount.waitForFinished() && mount.exitCode() == 0;
        };
        std::ofstream(mount->Path() / "database.txt", std::ios::binary) << kTwoEntries;
        QVERIFY(remount("ro"));
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 w(mount->Path() / "", dialogs, launcher);
        w.Form_Load();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));  // cannot be written: told at start-up
        w.AddDatabaseEntry({"丙", "1X2", "", "CC"});
        // This failure follows the one told at start-up with no successful save in between, so it
        // counts as one in a row.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));

        QVERIFY(remount("rw"));
        w.AddDatabaseEntry({"丁", "1X2", "", "DD"});
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        // The first save that can write brings 丙 along, which had been waiting, and puts it before
        // 丁 in the order they were added.
        QCOMPARE(ReadBytes(mount->Path() / "database.txt"), TextBytes(kTwoEntries + "丙|1X2||CC\r\n丁|1X2||DD\r\n"));

        QVERIFY(remount("ro"));
        w.AddDatabaseEntry({"戊", "1X2", "", "EE"});
        // The save of 丁 worked, so this failure is news again and raises the count from 1 to 2.
        QCOMPARE(dialogs.messages.size(), std::size_t(2));
        QVERIFY2(dialogs.messages[1].text.startsWith(QStringLiteral("无法保存物品数据库：")), qPrintable(dialogs.messages[1].text));
        w.AddDatabaseEntry({"己", "1X2", "", "FF"});
        QCOMPARE(dialogs.messages.size(), std::size_t(2));  // not again in a row
        // Two entries from the file and four added; the failed saves removed none of them.
        QCOMPARE(w.DatabaseRows().rowCount(), 6);

        QVERIFY(remount("rw"));
        w.close();  // the save at exit writes what waited
        // No message about lost entries this time, because the save at exit could write 戊 and 己.
        QCOMPARE(dialogs.messages.size(), std::size_t(2));
        QCOMPARE(ReadBytes(mount->Path() / "database.txt"),
                 TextBytes(kTwoEntries + "丙|1X2||CC\r\n丁|1X2||DD\r\n戊|1X2||EE\r\n己|1X2||FF\r\n"));
    }

    // A kill stopped a save that wrote over the file's own bytes: the next start puts the old
    // bytes back from database.txt.old and keeps what the file held.
    void startUpFinishesASaveAKillStopped() {
        testing_support::ScratchDir dir;
        // Two whole lines and a third that breaks off in its second field, as a write stopped
        // halfway leaves it.
        const std::string cut = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n丙|1X";
        dir.Write("database.txt", cut);
        // The content from before the save, in the file whose presence tells the start that a save
        // was not finished.
        dir.Write("database.txt.old", kTwoEntries);
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 w(dir.Path() / "", dialogs, launcher);
        w.Form_Load();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("上次保存物品数据库时程序被中断：%1\n已恢复为那次保存之前的内容；中断时文件里的内容另存为：%2")
                     .arg(core::files::ToQString(dir.Path() / "database.txt"),
                          core::files::ToQString(dir.Path() / "database.txt.interrupted")));
        // The old content has two entries. The broken third line is gone from the list but kept in
        // the .interrupted file.
        QCOMPARE(w.DatabaseRows().rowCount(), 2);
        QCOMPARE(ReadBytes(dir.Path() / "database.txt"), TextBytes(kTwoEntries));
        QCOMPARE(ReadBytes(dir.Path() / "database.txt.interrupted"), TextBytes(cut));
        // The .old file must go once it has been used, or the next start would take the save for
        // interrupted again.
        QVERIFY(!std::filesystem::exists(dir.Path() / "database.txt.old"));
    }

    // The same, with a line another program appended after the kill: the line stays in the file,
    // and the message says so.
    void startUpKeepsALineAppendedAfterTheKill() {
        testing_support::ScratchDir dir;
        // What the stopped save was to write: the two old entries and 丙. The same text goes into
        // database.txt.new below, so whatever follows it in database.txt must have been added
        // later.
        const std::string written = kTwoEntries + "丙|1X2||CC\r\n";
        const std::string late = "外|1X1||EE\r\n";
        dir.Write("database.txt", written + late);
        dir.Write("database.txt.old", kTwoEntries);
        dir.Write("database.txt.new", written);
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 w(dir.Path() / "", dialogs, launcher);
        w.Form_Load();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY2(dialogs.messages[0].text.endsWith(QStringLiteral("\n中断之后其他程序添加的1行已保留在文件末尾。")),
                 qPrintable(dialogs.messages[0].text));
        // The two old entries and the late line 外. The entry 丙 belonged to the stopped save and is
        // undone with it.
        QCOMPARE(w.DatabaseRows().rowCount(), 3);
        QCOMPARE(ReadBytes(dir.Path() / "database.txt"), TextBytes(kTwoEntries + late));
        // The whole text is set aside, 丙 included, so the undone entry can still be found.
        QCOMPARE(ReadBytes(dir.Path() / "database.txt.interrupted"), TextBytes(written + late));
        QVERIFY(!std::filesystem::exists(dir.Path() / "database.txt.new"));
    }

    // Another program changes the file: the list follows quietly, the selection stays on its entry.
    void anOutsideChangeShowsInTheListWithTheSelectionKept() {
        MainWindowFixture f(kTwoEntries);
        f.window->ShowPage(Page::Database);
        f.window->LV_database->selectRow(1);  // 乙
        const std::size_t messagesBefore = f.dialogs.messages.size();

        f.dir.Write("database.txt", std::string("新|1X1||NN\r\n甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n"));

        // The change is noticed in the window's own time, so the count is polled for up to 5
        // seconds while events are handled.
        QTRY_COMPARE_WITH_TIMEOUT(f.DatabaseRowCount(), 3, 5000);
        QCOMPARE(f.window->DatabaseRows().Rows()[0].Name, std::string_view("新"));
        // The new first line moved 乙 from row 1 to row 2. The selection has to follow the entry,
        // not the row number.
        QCOMPARE(f.window->SelectedRow(Page::Database), std::optional<int>(2));
        QCOMPARE(f.dialogs.messages.size(), messagesBefore);

        f.dir.Write("database.txt", std::string("甲|1X1|一|AA\r\n"));  // the selected entry removed outside
        QTRY_COMPARE_WITH_TIMEOUT(f.DatabaseRowCount(), 1, 5000);
        // With its entry gone the selection is cleared and does not jump to the row that is left.
        // The delete command differs: there the row that moves up is selected.
        QCOMPARE(f.window->SelectedRow(Page::Database), std::nullopt);
    }

    void listModelsKeepTheirContract() {
        MainWindowFixture f(kTwoEntries);
        // The tester listens to the model's signals and checks its answers at each change; in this
        // mode a broken rule fails the running test. Both testers are declared after the fixture,
        // so they are destroyed before the models they watch.
        QAbstractItemModelTester stashTester(&f.window->StashRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester dbTester(&f.window->DatabaseRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // From here on the calls exist to make the models change in different ways: filling,
        // removing from either list, and appending.
        f.Open("a.qxs", kTwoRecords);
        f.window->Cmd_del_Click();
        f.window->ShowPage(Page::Database);
        f.window->Cmd_del_Click();
        f.window->DatabaseRows().Append({"丙", "1X2", "", "CC"});
        QCOMPARE(f.window->StashRows().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("物品数据"));
        QCOMPARE(f.window->DatabaseRows().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("占位"));
    }

    // The lists' headers measure their sections in the font they draw them in; where the bold
    // copy Qt measures in is as tall (the fonts here), the header is as tall as Qt's own. Their
    // captions are in the page's font, over rows of either size.
    void listHeadersAreAsTallAsQtMeasuresThem() {
        MainWindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The casts give both views one common type, which the braced list needs for the loop.
        for (QTableView* list : {static_cast<QTableView*>(f.window->LV_stash), static_cast<QTableView*>(f.window->LV_database)}) {
            const QHeaderView* header = list->horizontalHeader();
            QCOMPARE(QFontInfo(header->font()).pixelSize(), QFontInfo(f.window->SSTab1->font()).pixelSize());
            // A plain Qt header with the same font and model but none of the tool's own settings,
            // to serve as the measure.
            QHeaderView qtOwn(Qt::Horizontal);
            qtOwn.setFont(header->font());
            qtOwn.setModel(list->model());
            QVERIFY(!header->highlightSections());
            QVERIFY(header->sectionsClickable());
            QCOMPARE(header->sizeHint().height(), qtOwn.sizeHint().height());
            // The height after layout, not just the wished-for one; that is why the window had to
            // be shown and exposed first.
            QCOMPARE(header->height(), qtOwn.sizeHint().height());
        }
    }

    // ---- the open command, outcome by outcome ----

    void openOutcomes_data() {
        // The bytes of the chosen file, then what the window must show afterwards: rows, grid
        // marks, message text and whether clear and insert are enabled. A failed load empties the
        // list in all cases, but how far it changes the grid depends on where the reading stopped.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<QPoint>>("marks");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("commandsEnabled");
        // Passes the length along, because the zero bytes in these files would otherwise cut the
        // array short.
        const auto raw = [](const std::vector<std::uint8_t>& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
        // A stash with a mark at (0, 0) and one at (8, 2) is loaded before each case.
        const QList<QPoint> earlier = {{0, 0}, {8, 2}};
        // A header that counts no items is a valid stash, so the commands are enabled although the
        // list is empty.
        QTest::addRow("empty stash") << raw(Bytes("4A 4D 00 00")) << 0 << QList<QPoint>{} << "共有0件物品" << true;
        QTest::addRow("seed record") << raw(kSeedStash) << 1 << QList<QPoint>{{0, 0}} << "共有1件物品" << true;
        // The header counts 2 but one record follows. That record was read and its mark drawn at
        // (3, 5) before the count proved wrong, so the mark stays while the list is empty.
        QTest::addRow("count mismatch keeps marks, empties list")
            << raw(Bytes("4A 4D 02 00 10 00 A0 00 05 4C F9 7C EF 03")) << 0 << QList<QPoint>{{3, 5}} << "格式错误" << false;
        // One stray zero byte sits between the header and the record. The earlier marks are
        // already gone when the first record is refused, so the grid ends up empty.
        QTest::addRow("bad first record redraws empty")
            << raw(Bytes("4A 4D 01 00 00 10 00 A0 00 05 00 F8 7C EF 03")) << 0 << QList<QPoint>{} << "格式错误" << false;
        // The two leading bytes are swapped, which is refused before the grid is touched, so the
        // marks of the earlier stash remain.
        QTest::addRow("bad mark keeps the earlier grid") << raw(Bytes("4D 4A 00 00")) << 0 << earlier << "格式错误" << false;
        // The two leading bytes are right, but the file ends before the count.
        QTest::addRow("too short for a header") << raw(Bytes("4A 4D")) << 0 << earlier << "格式错误" << false;
    }

    void openOutcomes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(QList<QPoint>, marks);
        QFETCH(QString, message);
        QFETCH(bool, commandsEnabled);
        MainWindowFixture f;
        f.Open("earlier.qxs", kTwoRecords);
        // Puts the other page in front, so that a load that brings the stash page forward can be
        // told from one that leaves the page alone.
        f.window->ShowPage(Page::Database);

        const auto path = f.Open("chosen.qxs", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

        QCOMPARE(f.StashRowCount(), rows);
        QCOMPARE(Marks(*f.window), marks);
        QCOMPARE(f.LastMessage(), message);
        QCOMPARE(f.LastTitle(), QStringLiteral("QX7"));
        // The chosen path is shown even when the content was refused, unlike a file that could not
        // be read at all.
        QCOMPARE(f.window->TXT_fn->text(), core::files::ToQString(path));
        QCOMPARE(f.window->Cmd_clear->isEnabled(), commandsEnabled);
        QCOMPARE(f.window->Cmd_insert->isEnabled(), commandsEnabled);
        // Only a successful load brings the stash page forward and selects its first row.
        QCOMPARE(f.window->ShownPage(), commandsEnabled ? Page::Stash : Page::Database);
        QCOMPARE(f.window->SelectedRow(Page::Stash), rows > 0 ? std::optional<int>(0) : std::nullopt);
        QCOMPARE(ReadBytes(path), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));  // never changed
    }

    void openFillsRowsInFileOrder() {
        MainWindowFixture f;
        f.Open("two.qxs", kTwoRecords);
        const ui::StashTableModel& rows = f.window->StashRows();
        QCOMPARE(rows.rowCount(), 2);
        // Asks through the display role, so it compares the texts the list view would draw.
        const auto text = [&](int row, int column) { return rows.data(rows.index(row, column), Qt::DisplayRole).toString(); };
        QCOMPARE(text(0, 0), QStringLiteral("0"));
        QCOMPARE(text(0, 1), QStringLiteral("0"));
        QCOMPARE(text(0, 2), QStringLiteral("1000A0000500F8"));
        // Columns 0 and 1 hold the item's position, the same (8, 2) at which the grid marks this
        // record.
        QCOMPARE(text(1, 0), QStringLiteral("8"));
        QCOMPARE(text(1, 1), QStringLiteral("2"));
        QCOMPARE(text(1, 2), QStringLiteral("1000A00005A0F87C"));
        QCOMPARE(f.dialogs.askedFilters.back(), QStringLiteral("*.qxs"));
        // The dialog opens in the tool's own folder, with the trailing separator the window was
        // given.
        QCOMPARE(f.dialogs.askedFolders.back(), core::files::ToQString(f.dir.Path() / ""));
    }

    // Tries three ways for an open to end before there is any content: cancelled, no such file,
    // and a name that exists but cannot be read. The stash opened first must stay loaded through
    // all of them.
    void cancelAndMissingFilesChangeNothing() {
        MainWindowFixture f;
        const auto path = f.Open("a.qxs", kSeedStash);
        const std::size_t messagesBefore = f.dialogs.messages.size();

        // An empty name from the dialog means cancel, which must not be taken for a missing file
        // and reported.
        f.dialogs.answers.push_back(QString());  // cancelled
        f.window->Cmd_open_Click();
        QCOMPARE(f.dialogs.messages.size(), messagesBefore);

        f.dialogs.answers.push_back(core::files::ToQString(f.dir.Path() / "gone.qxs"));
        f.window->Cmd_open_Click();
        QCOMPARE(f.LastMessage(), QStringLiteral("文件不存在"));
        QCOMPARE(f.LastTitle(), QStringLiteral("QX7"));

        // A folder passes the test for existence but fails on reading, so it gets the other
        // message, with its name in it.
        std::filesystem::create_directory(f.dir.Path() / "folder.qxs");
        f.dialogs.answers.push_back(core::files::ToQString(f.dir.Path() / "folder.qxs"));
        f.window->Cmd_open_Click();
        QVERIFY(f.LastMessage().contains(QStringLiteral("无法读取文件")));
        QVERIFY(f.LastMessage().contains(QStringLiteral("folder.qxs")));
        QCOMPARE(f.LastTitle(), QStringLiteral("QX7"));

        QCOMPARE(f.window->TXT_fn->text(), core::files::ToQString(path));
        QCOMPARE(f.StashRowCount(), 1);
        QCOMPARE(Marks(*f.window), (QList<QPoint>{{0, 0}}));
        QVERIFY(f.window->Cmd_clear->isEnabled());
    }

    // ---- the clear command ----

    void clearEmptiesTheFileAndReloads() {
        MainWindowFixture f;
        const auto path = f.Open("a.qxs", kTwoRecords);
        f.window->ShowPage(Page::Database);

        // Clicks the real button and not the handler, so the connection between them and the
        // enabled state are tested too.
        QTest::mouseClick(f.window->Cmd_clear, Qt::LeftButton);

        // What remains is a bare header counting no items, the same bytes as the "empty stash"
        // case of openOutcomes.
        QCOMPARE(ReadBytes(path), Bytes("4A 4D 00 00"));
        QCOMPARE(f.StashRowCount(), 0);
        QVERIFY(Marks(*f.window).isEmpty());
        // The count message and the change of page come from loading the emptied file again, as
        // after an open.
        QCOMPARE(f.LastMessage(), QStringLiteral("共有0件物品"));
        QCOMPARE(f.window->ShownPage(), Page::Stash);
    }

    void clearWithoutAFileSaysSoAndCreatesNothing() {
        MainWindowFixture f;
        // Calls the handler directly, because the button is still disabled and would ignore a
        // click.
        f.window->Cmd_clear_Click();  // no file named yet: nothing at all
        QVERIFY(f.dialogs.messages.empty());

        const auto path = f.Open("a.qxs", kTwoRecords);
        // The file disappears while its name is still shown, so the command has to look at the
        // disk again before it writes.
        std::filesystem::remove(path);
        f.window->Cmd_clear_Click();
        QCOMPARE(f.LastMessage(), QStringLiteral("文件不存在"));
        // The text is the one the open command uses, but the title is not: open shows QX7 here.
        QCOMPARE(f.LastTitle(), ui::messages::kNoTitle);
        QVERIFY(!std::filesystem::exists(path));
        QCOMPARE(f.StashRowCount(), 2);
    }

    void clearOnAReadOnlyMountReportsAndKeepsTheFile() {
        std::string whyNot;
        auto mount = testing_support::TmpfsMount::Create(whyNot);
        if (!mount) QSKIP(whyNot.c_str());
        MainWindowFixture f;
        const auto path = mount->Path() / "stash.qxs";
        // The stash is on the mount while the database stays in the fixture's own folder, so
        // nothing but the stash becomes unwritable.
        std::filesystem::copy_file(f.dir.Write("src", kTwoRecords), path);
        f.dialogs.answers.push_back(core::files::ToQString(path));
        f.window->Cmd_open_Click();
        // Must come after the open, so that the file loads normally and the clear is the step that
        // fails.
        QVERIFY(mount->MakeReadOnly());

        f.window->Cmd_clear_Click();

        QVERIFY(f.LastMessage().contains(QStringLiteral("无法清空共享仓库")));
        QCOMPARE(ReadBytes(path), kTwoRecords);
        // The failed clear neither reloads nor empties the list, which still matches the file.
        QCOMPARE(f.StashRowCount(), 2);
    }

    // ---- copy, delete, exit ----

    void copyTakesTheActiveListsDataColumn() {
        MainWindowFixture f(kTwoEntries);
        f.window->Cmd_copy_Click();  // stash page, empty list: nothing, whatever the database holds
        QVERIFY(f.dialogs.clipboard.empty());
        QVERIFY(f.dialogs.messages.empty());

        f.Open("seed.qxs", kSeedStash);
        f.window->Cmd_copy_Click();
        // The clipboard gets the record's data alone, without the header that starts the file.
        QCOMPARE(f.dialogs.clipboard.back(), kSeedHex);
        QCOMPARE(f.LastMessage(), QStringLiteral("已复制"));
        QCOMPARE(f.LastTitle(), QStringLiteral("7XQ"));

        f.window->ShowPage(Page::Database);
        f.window->LV_database->selectRow(1);
        f.window->Cmd_copy_Click();
        QCOMPARE(f.dialogs.clipboard.back(), QStringLiteral("BB"));

        f.window->LV_database->clearSelection();  // rows but no selected row: nothing
        f.window->Cmd_copy_Click();
        // Still the two texts copied above. An empty selection must not fall back to the first
        // row.
        QCOMPARE(f.dialogs.clipboard.size(), std::size_t(2));
    }

    void copyThroughTheRealClipboardAndMessageBox() {
        ui::QtUserDialogs real;
        testing_support::ScratchDir dir;
        testing_support::FakeLauncher launcher;
        ui::Form1 w(dir.Path() / "", real, launcher);
        w.Form_Load();
        w.ShowPage(Page::Database);
        // A different text beforehand, so the check cannot pass on something an earlier copy left
        // behind.
        QApplication::clipboard()->setText(QStringLiteral("before"));

        QString boxText;
        QString boxTitle;
        // The message box runs its own event loop and Cmd_copy_Click() does not return until it is
        // closed. A timer still fires inside that loop, so it can answer the box.
        QTimer answer;  // answers the modal box as soon as it shows
        connect(&answer, &QTimer::timeout, [&] {
            // As long as no box is up the cast gives null and the next tick, 20 ms later, tries
            // again.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                boxTitle = box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(20);
        w.Cmd_copy_Click();
        answer.stop();

        QCOMPARE(QApplication::clipboard()->text(), kSeedHex);
        QCOMPARE(boxText, QStringLiteral("已复制"));
        QCOMPARE(boxTitle, QStringLiteral("7XQ"));
    }

    void deleteRemovesTheSelectedRowOfTheActiveList() {
        MainWindowFixture f(kTwoEntries);
        const auto path = f.Open("two.qxs", kTwoRecords);
        // No row is picked here: opening the file has already selected the first one.
        f.window->Cmd_del_Click();
        QCOMPARE(f.StashRowCount(), 1);
        QCOMPARE(f.window->StashRows().Item(0).X, 8);
        QCOMPARE(Marks(*f.window).size(), 2);  // the grid is not redrawn
        // Deleting from the stash list changes the list alone; the stash file keeps both records.
        QCOMPARE(ReadBytes(path), kTwoRecords);
        QCOMPARE(f.window->SelectedRow(Page::Stash), std::optional<int>(0));  // the row that moved up
        f.window->LV_stash->clearSelection();
        f.window->Cmd_del_Click();  // rows but none selected: nothing
        QCOMPARE(f.StashRowCount(), 1);

        f.window->ShowPage(Page::Database);
        f.window->LV_database->selectRow(0);
        f.window->Cmd_del_Click();
        QCOMPARE(f.DatabaseRowCount(), 1);
        QCOMPARE(f.window->DatabaseRows().Rows()[0].Name, std::string_view("乙"));
        const auto databaseFile = f.dir.Path() / "database.txt";
        const std::string saved = "乙|2X2|二|BB\r\n";  // saved at once
        // Deleting from the database list, by contrast, is written to the file without waiting for
        // the exit.
        QCOMPARE(ReadBytes(databaseFile), std::vector<std::uint8_t>(saved.begin(), saved.end()));
        // The file as it was at start-up is kept beside it.
        QCOMPARE(ReadBytes(f.dir.Path() / "database.txt.bak"), std::vector<std::uint8_t>(kTwoEntries.begin(), kTwoEntries.end()));

        QTest::mouseClick(f.window->Cmd_exit, Qt::LeftButton);
        // The save at exit has nothing new to write and must leave the same bytes.
        QCOMPARE(ReadBytes(databaseFile), std::vector<std::uint8_t>(saved.begin(), saved.end()));
        QVERIFY(f.dialogs.messages.size() == 1);  // the count message only
    }

    void closeButtonSavesLikeExit() {
        MainWindowFixture f;  // the seed, loaded and saved again, gains its line end
        f.window->show();
        f.window->close();
        const std::string saved = std::string(core::kSeedDatabaseText) + "\r\n";
        QCOMPARE(ReadBytes(f.dir.Path() / "database.txt"), std::vector<std::uint8_t>(saved.begin(), saved.end()));
    }

    void failedSaveSaysSoOnceAndKeepsTheFile() {
        std::string whyNot;
        auto mount = testing_support::TmpfsMount::Create(whyNot);
        if (!mount) QSKIP(whyNot.c_str());
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        {
            std::ofstream(mount->Path() / "database.txt", std::ios::binary) << kTwoEntries;
        }
        ui::Form1 w(mount->Path() / "", dialogs, launcher);
        w.Form_Load();
        w.ShowPage(Page::Database);
        // Comes after loading, so start-up finds a writable file and says nothing, and the first
        // delete is the first thing to fail.
        QVERIFY(mount->MakeReadOnly());

        w.Cmd_del_Click();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY(dialogs.messages.back().text.contains(QStringLiteral("无法保存物品数据库")));
        w.Cmd_del_Click();
        QCOMPARE(dialogs.messages.size(), std::size_t(1));  // told once

        w.close();
        // Two deletions failed to reach the disk, but the file still holds both entries, so
        // closing has nothing to warn about.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));  // no new entry was lost
        QCOMPARE(ReadBytes(mount->Path() / "database.txt"), std::vector<std::uint8_t>(kTwoEntries.begin(), kTwoEntries.end()));
    }

    void commandsHandTheActiveSelectionToTheDialogs() {
        MainWindowFixture f(kTwoEntries);
        const auto path = f.Open("two.qxs", kTwoRecords);
        f.window->LV_stash->selectRow(1);
        // Stands in for an import the user completed; it writes nothing to the stash, so the
        // reload still finds 2 items.
        f.launcher.importAnswer = [](const ui::ImportRequest&) { return true; };
        // The entry the details dialog hands back when the user adds one; the window is expected
        // to append it to the database list.
        f.launcher.detailsAnswer = core::DatabaseEntry{"新", "2X3", "说明", "DD"};

        f.window->Cmd_insert_Click();
        QCOMPARE(f.launcher.imports.size(), std::size_t(1));
        // The request carries the page and the item data of the selected row, here row 1, along
        // with the path of the open stash.
        QCOMPARE(f.launcher.imports[0].item.page, Page::Stash);
        QCOMPARE(f.launcher.imports[0].item.stashItemHex, QStringLiteral("1000A00005A0F87C"));
        QCOMPARE(f.launcher.imports[0].stashPath, core::files::ToQString(path));
        QCOMPARE(f.LastMessage(), QStringLiteral("共有2件物品"));  // a completed import reloads

        f.window->ShowPage(Page::Database);
        f.window->LV_database->selectRow(1);
        f.window->LV_database_DblClick();
        QCOMPARE(f.launcher.details.back().page, Page::Database);
        QCOMPARE(f.launcher.details.back().entry.Name, std::string("乙"));
        // Two entries from the file and the one the details dialog returned.
        QCOMPARE(f.DatabaseRowCount(), 3);
        QCOMPARE(f.window->DatabaseRows().Rows()[2].Name, std::string_view("新"));
        QCOMPARE(f.window->SelectedRow(Page::Database), std::optional<int>(1));  // the new row is not selected

        f.window->LV_database->clearSelection();  // rows but none selected: no dialog opens
        f.window->Cmd_insert_Click();
        f.window->LV_database_DblClick();
        // Both counts stay at the one dialog each opened before the selection was cleared.
        QCOMPARE(f.launcher.imports.size(), std::size_t(1));
        QCOMPARE(f.launcher.details.size(), std::size_t(1));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because a Q_OBJECT class defined in a .cpp file has its generated code compiled along with that
// file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
