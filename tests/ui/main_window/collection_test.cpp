// The item collection from the database list's menu through the real window: another player's
// file merged after its preview (duplicates by item skipped, a taken name numbered), the
// selected entries exported and copied as text, entries added from the clipboard, duplicates
// found and removed.
#include <QAction>
#include <QtTest>

#include "main_window_fixture.h"
#include "sample_stash.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"

using testing_support::MainWindowFixture;
using testing_support::ReadBytes;

namespace {

std::string FileText(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Names(const std::vector<core::DatabaseEntry>& entries) {
    std::vector<std::string> names;
    for (const core::DatabaseEntry& entry : entries) names.push_back(entry.Name);
    return names;
}

// Rows 0 and 2 of the shown database list selected, as Ctrl+clicks leave them.
void SelectRows(QAbstractItemView* list, std::initializer_list<int> rows) {
    QItemSelectionModel* selection = list->selectionModel();
    selection->clearSelection();
    for (const int row : rows) {
        selection->setCurrentIndex(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Another player's file: LF line ends and a byte-order mark, the rune again at another cell (a
// duplicate), a different item under a name taken here, a new item, and a line that is no entry.
const std::string kOtherPlayers =
    "\xEF\xBB\xBF"
    "伊斯|1X1|另一个|1000A0000522F87CEF03\n"
    "铠甲|1X1||1002000000000833\n"
    "# 注释\n"
    "护身符|1X3|+1|1008800005004862\n";

}  // namespace

class CollectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void anotherPlayersFileIsMergedAfterItsPreview() {
        MainWindowFixture f(testing_support::kNamingDatabase);
        const auto other = f.dir.Write("friend.txt", kOtherPlayers);
        const std::string before = FileText(f.dir.Path() / "database.txt");
        f.dialogs.answers.push_back(core::files::ToQString(other));
        f.window->Act_mergeDatabase->trigger();  // cancelled in the preview
        QCOMPARE(f.launcher.merges.size(), std::size_t(1));
        const ui::MergeRequest& shown = f.launcher.merges.back();
        QCOMPARE(shown.summary, QStringLiteral("新增2件，跳过1件重复"));
        QCOMPARE(shown.added, (QStringList{QStringLiteral("铠甲 (2)"), QStringLiteral("护身符")}));
        QCOMPARE(shown.skipped, (QStringList{QStringLiteral("伊斯")}));
        QCOMPARE(FileText(f.dir.Path() / "database.txt"), before);

        f.launcher.mergeAnswer = true;
        f.dialogs.answers.push_back(core::files::ToQString(other));
        f.window->Act_mergeDatabase->trigger();
        QCOMPARE(Names(f.DatabaseRows()), (std::vector<std::string>{"伊斯", "铠甲", "铠甲 (2)", "护身符"}));
        QCOMPARE(f.window->SelectedDatabaseRows(), (std::vector<int>{2, 3}));
        QCOMPARE(FileText(f.dir.Path() / "database.txt"),
                 before + "铠甲 (2)|1X1||1002000000000833\r\n护身符|1X3|+1|1008800005004862\r\n");

        // Merging the same file again adds nothing.
        f.dialogs.answers.push_back(core::files::ToQString(other));
        f.window->Act_mergeDatabase->trigger();
        QCOMPARE(f.launcher.merges.back().summary, QStringLiteral("新增0件，跳过3件重复"));
        QCOMPARE(f.DatabaseRowCount(), 4);
    }

    void selectedEntriesAreSharedAsAFileOrAsText() {
        MainWindowFixture f(testing_support::kNamingDatabase);
        f.window->ShowPage(ui::Page::Database);
        SelectRows(f.window->LV_database, {0, 1});
        QCOMPARE(f.window->SelectedDatabaseRows(), (std::vector<int>{0, 1}));

        const auto exported = f.dir.Path() / "给朋友.txt";
        f.dialogs.saveAnswer = core::files::ToQString(exported);
        f.window->Act_exportSelected->trigger();
        QCOMPARE(FileText(exported), "\xEF\xBB\xBF" + testing_support::kNamingDatabase);
        // An existing file is never written over.
        const auto existing = f.dir.Write("old.txt", std::string("不要覆盖"));
        f.dialogs.saveAnswer = core::files::ToQString(existing);
        f.window->Act_exportSelected->trigger();
        QCOMPARE(FileText(existing), std::string("不要覆盖"));
        QVERIFY2(f.LastMessage().contains(core::files::ToQString(existing)), qPrintable(f.LastMessage()));

        f.window->Act_copyAsText->trigger();
        QCOMPARE(f.dialogs.clipboard.back(), QString::fromStdString(testing_support::kNamingDatabase));
        // The same lines added back from the clipboard are all duplicates; a friend's line is added.
        f.launcher.mergeAnswer = true;
        f.window->Act_pasteEntries->trigger();
        QCOMPARE(f.launcher.merges.back().summary, QStringLiteral("新增0件，跳过2件重复"));
        f.dialogs.clipboard.push_back(QStringLiteral("护身符|1X3|+1|1008800005004862"));
        f.window->Act_pasteEntries->trigger();
        QCOMPARE(Names(f.DatabaseRows()), (std::vector<std::string>{"伊斯", "铠甲", "护身符"}));
    }

    // The save dialog is told not to ask about replacing, since the export never replaces: a
    // typed name without an extension takes ".txt", and a file already at the name it takes is
    // named at once and left as it is.
    void exportTakesTheNameItSaysAndNeverReplaces_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("existsAlready");
        QTest::addRow("no extension") << QStringLiteral("给朋友") << QStringLiteral("给朋友.txt") << false;
        QTest::addRow("with extension") << QStringLiteral("名单.txt") << QStringLiteral("名单.txt") << false;
        QTest::addRow("dot in the folder") << QStringLiteral("v1.2/名单") << QStringLiteral("v1.2/名单.txt") << false;
        QTest::addRow("ends in a dot") << QStringLiteral("名单.") << QStringLiteral("名单.txt") << false;
        QTest::addRow("exists once .txt is added") << QStringLiteral("旧名单") << QStringLiteral("旧名单.txt") << true;
    }
    void exportTakesTheNameItSaysAndNeverReplaces() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, existsAlready);
        MainWindowFixture f(testing_support::kNamingDatabase);
        f.window->ShowPage(ui::Page::Database);
        SelectRows(f.window->LV_database, {0, 1});
        std::filesystem::create_directory(f.dir.Path() / "v1.2");
        const auto target = f.dir.Path() / core::files::ToPath(written);
        if (existsAlready) f.dir.Write(written.toStdString(), std::string("不要覆盖"));
        f.dialogs.saveAnswer = core::files::ToQString(f.dir.Path() / core::files::ToPath(typed));

        f.window->Act_exportSelected->trigger();

        QCOMPARE(f.dialogs.replaceQuestions, std::vector<ui::ReplaceQuestion>{ui::ReplaceQuestion::DontAsk});
        QCOMPARE(FileText(target), existsAlready ? std::string("不要覆盖") : "\xEF\xBB\xBF" + testing_support::kNamingDatabase);
        const QString shownName = core::files::ToQString(target);
        QVERIFY2(f.LastMessage().contains(shownName), qPrintable(f.LastMessage()));
        QCOMPARE(f.LastMessage().startsWith(QStringLiteral("文件已存在：")), existsAlready);
        if (typed != written) QVERIFY(!std::filesystem::exists(f.dir.Path() / core::files::ToPath(typed)));
    }

    void duplicatesAreFoundAndRemovedKeepingTheEarliest() {
        MainWindowFixture f(testing_support::kNamingDatabase + "又一个伊斯|1X1||1000a0000533f87cef03\r\n铠甲|2X3||1001A00005000822\r\n");
        f.window->Act_findDuplicates->trigger();
        QCOMPARE(f.window->SelectedDatabaseRows(), (std::vector<int>{2, 3}));
        f.window->Act_removeDuplicates->trigger();  // answered No
        QCOMPARE(f.dialogs.questions.back().text, QStringLiteral("将删除2件重复条目"));
        QCOMPARE(f.DatabaseRowCount(), 4);
        f.dialogs.yesNoAnswers.push_back(true);
        f.window->Act_removeDuplicates->trigger();
        QCOMPARE(Names(f.DatabaseRows()), (std::vector<std::string>{"伊斯", "铠甲"}));
        QCOMPARE(FileText(f.dir.Path() / "database.txt"), testing_support::kNamingDatabase);
    }

    void anEntryIsEditedInPlaceUnlessItChangedOutside() {
        MainWindowFixture f(testing_support::kNamingDatabase);
        const auto database = f.dir.Path() / "database.txt";
        f.window->ShowPage(ui::Page::Database);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        SelectRows(f.window->LV_database, {0});
        f.window->LV_database->setFocus();
        f.launcher.detailsAnswer = core::DatabaseEntry{"六号符文", "1X1", "改过", "1000A0000500F87CEF03"};
        QTest::keyClick(f.window->LV_database, Qt::Key_F2);
        QCOMPARE(f.launcher.details.back().entry.Name, std::string("伊斯"));  // opened on the entry
        QCOMPARE(FileText(database), "六号符文|1X1|改过|1000A0000500F87CEF03\r\n铠甲|2X3||1001A00005000822\r\n");
        QCOMPARE(f.window->SelectedDatabaseRows(), (std::vector<int>{0}));

        // Another program changed the armour's line meanwhile: its change stays, the edit is added.
        f.dir.Write("database.txt", std::string("六号符文|1X1|改过|1000A0000500F87CEF03\r\n铠甲|2X4||1001A00005000822\r\n"));
        SelectRows(f.window->LV_database, {1});
        f.launcher.detailsAnswer = core::DatabaseEntry{"重铠甲", "2X3", "", "1001A00005000822"};
        f.window->Act_editEntry->trigger();
        QCOMPARE(FileText(database), "六号符文|1X1|改过|1000A0000500F87CEF03\r\n铠甲|2X4||1001A00005000822\r\n"
                                     "重铠甲|2X3||1001A00005000822\r\n");
        QCOMPARE(f.LastMessage(), ui::messages::kEditAppendedInstead);
        QCOMPARE(f.window->SelectedDatabaseRows(), (std::vector<int>{2}));
    }

    // Ctrl+Z and Ctrl+Y act on the page shown: on the database page they take back the
    // database's changes, whatever another program wrote meanwhile stays, and the stash is left
    // alone; on the stash page they act on the stash.
    void theShownPageDecidesWhichHistoryTheKeysWalk() {
        MainWindowFixture f(testing_support::kNamingDatabase);
        const auto database = f.dir.Path() / "database.txt";
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const std::vector<std::uint8_t> stash = testing_support::SampleStash();
        const auto stashPath = f.Open("stash.qxs", stash);
        f.window->Cmd_clear_Click();
        const std::vector<std::uint8_t> cleared = ReadBytes(stashPath);
        QVERIFY(cleared != stash);

        f.window->ShowPage(ui::Page::Database);
        QVERIFY(!f.window->Act_undoDatabase->isEnabled());
        QVERIFY(f.window->LV_database->actions().contains(f.window->Act_undoDatabase));
        SelectRows(f.window->LV_database, {0});
        f.window->Cmd_del_Click();
        QCOMPARE(FileText(database), std::string("铠甲|2X3||1001A00005000822\r\n"));
        QVERIFY(f.window->Act_undoDatabase->isEnabled());
        f.dir.Write("database.txt", std::string("铠甲|2X3||1001A00005000822\r\n新|1X1||NN\r\n"));

        QTest::keySequence(f.window.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(FileText(database), testing_support::kNamingDatabase + "新|1X1||NN\r\n");
        QCOMPARE(Names(f.DatabaseRows()), (std::vector<std::string>{"伊斯", "铠甲", "新"}));
        QCOMPARE(ReadBytes(stashPath), cleared);
        QVERIFY(f.window->Act_redoDatabase->isEnabled());
        QTest::keySequence(f.window.get(), QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(FileText(database), std::string("铠甲|2X3||1001A00005000822\r\n新|1X1||NN\r\n"));
        QCOMPARE(f.DatabaseRowCount(), 2);

        f.window->ShowPage(ui::Page::Stash);
        QTest::keySequence(f.window.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(ReadBytes(stashPath), stash);
        QCOMPARE(f.DatabaseRowCount(), 2);
    }

    // An undo whose change the file no longer shows in a way the merge can find (the same entry
    // added twice by another program of the tool, then moved apart among many lines) is refused
    // with the reason, and the history stays where it was.
    void aDatabaseUndoThatCannotTakeItsStepBackSaysWhy() {
        MainWindowFixture f(std::string("甲|1X1||AA\r\n"));
        const auto database = f.dir.Path() / "database.txt";
        document::ItemDatabase commandLine(database.parent_path());
        commandLine.Open([] { return false; });
        QVERIFY(!commandLine.Add({"盾", "2X3", "", "20"}));
        QVERIFY(!commandLine.Add({"盾", "2X3", "", "20"}));
        std::string moved = "甲|1X1||AA\r\n";
        for (int i = 0; i < 600; ++i) moved += "前" + std::to_string(i) + "|1X1||00\r\n";
        moved += "盾|2X3||20\r\n";
        for (int i = 0; i < 600; ++i) moved += "后" + std::to_string(i) + "|1X1||00\r\n";
        moved += "盾|2X3||20\r\n末|1X1||00\r\n";
        f.dir.Write("database.txt", moved);

        f.window->ShowPage(ui::Page::Database);
        QVERIFY(f.window->Act_undoDatabase->isEnabled());
        f.window->Act_undoDatabase->trigger();
        QCOMPARE(f.LastMessage(), QStringLiteral("无法撤销“添加”：文件中已找不到这一步的修改"));
        QCOMPARE(FileText(database), moved);
        QVERIFY(f.window->Act_undoDatabase->isEnabled());
        QVERIFY(!f.window->Act_redoDatabase->isEnabled());
    }
};

QTEST_MAIN(CollectionTest)
#include "collection_test.moc"
