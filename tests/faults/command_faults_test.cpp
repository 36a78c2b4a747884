// The window's writers under every fault their file can meet after it was loaded: the clear
// command, the tidy-up, the import window's confirm and the database saves. Each time the user is told
// what failed, the file on disk stays exactly as it was (or absent, or the folder that
// replaced it), and the window goes on working.
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include "core/files/qt_path.h"
#include "dialog_driving.h"
#include "fault_site.h"
#include "hex_bytes.h"
#include "sample_files.h"
#include "sample_stash.h"
#include "main_window_fixture.h"
#include "ui/common/fonts.h"
#include "ui/common/messages.h"
#include "ui/import_window/import_window.h"

using testing_support::Fault;
using testing_support::FaultSite;
using testing_support::PathState;

Q_DECLARE_METATYPE(testing_support::Fault)

using testing_support::kSeedStash;
using testing_support::kTwoRecords;
using testing_support::kTwoEntries;

namespace {

namespace fs = std::filesystem;

const core::DatabaseEntry kAddedEntry{"丙", "1X2", "三", "CC"};

std::vector<std::uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

// One row per fault of kAllFaults, in its order: the words the message must hold, nothing
// when no message is due.
void AddFaultRows(const std::array<QString, testing_support::kAllFaults.size()>& says) {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("says");
    for (std::size_t i = 0; i < testing_support::kAllFaults.size(); ++i) {
        const Fault fault = testing_support::kAllFaults[i];
        QTest::addRow("%s", testing_support::FaultName(fault)) << fault << says[i];
    }
}

// One row per fault of faults.
template <std::size_t N>
void AddFaultRows(const std::array<Fault, N>& faults) {
    QTest::addColumn<Fault>("fault");
    for (const Fault fault : faults) QTest::addRow("%s", testing_support::FaultName(fault)) << fault;
}

// One row per fault of kWritableFileFaults: the folder or the links forbid the atomic replace
// while the file itself can be written.
void AddWritableFileFaultRows() { AddFaultRows(testing_support::kWritableFileFaults); }

// The message names the operation and the file, unless it is the bare "文件不存在", and
// apart from the path it is all Chinese: none of the system's English words.
bool SaysWhatFailed(const QString& message, const QString& says, const fs::path& path) {
    if (says == ui::messages::kFileMissing) return message == says;
    QString withoutPath = message;
    withoutPath.remove(core::files::ToQString(path));
    return message.contains(says) && message.contains(core::files::ToQString(path)) &&
           !withoutPath.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

}  // namespace

class CommandFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::InstallFontSubstitutions(); }

    void clearCommand_data() {
        const QString cannotClear = QStringLiteral("无法清空共享仓库");
        AddFaultRows({cannotClear, cannotClear, ui::messages::kFileMissing, ui::messages::kFileMissing, cannotClear});
    }

    void clearCommand() {
        QFETCH(Fault, fault);
        QFETCH(QString, says);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        testing_support::MainWindowFixture f;
        const fs::path path = site->Write("stash.qxs", kTwoRecords);
        f.dialogs.answers.push_back(core::files::ToQString(path));
        f.window->Cmd_open_Click();
        QCOMPARE(f.StashRowCount(), 2);
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());
        const std::size_t messagesBefore = f.dialogs.messages.size();

        f.window->Cmd_clear_Click();

        QCOMPARE(f.dialogs.messages.size(), messagesBefore + 1);
        QVERIFY2(SaysWhatFailed(f.LastMessage(), says, path), qPrintable(f.LastMessage()));
        QCOMPARE(f.LastTitle(), ui::messages::kNoTitle);
        QCOMPARE(PathState::Of(path), testing_support::UntouchedAfter(fault, kTwoRecords));
        const auto expectedNames = fault == Fault::Removed ? std::vector<fs::path>{} : std::vector<fs::path>{"stash.qxs"};
        QCOMPARE(site->Names(), expectedNames);  // no temporary file left behind, nothing recreated
        // The window still shows the file as it was loaded and goes on opening files.
        QCOMPARE(f.StashRowCount(), 2);
        f.Open("other.qxs", kSeedStash);
        QCOMPARE(f.LastMessage(), QStringLiteral("共有1件物品"));
    }

    void tidyCommand_data() {
        const QString cannotTidy = QStringLiteral("无法整理共享仓库");
        AddFaultRows({cannotTidy, cannotTidy, ui::messages::kFileMissing, cannotTidy, cannotTidy});
    }

    // The tidy-up, applied, of two runes on one cell: told, and the file as it was.
    void tidyCommand() {
        QFETCH(Fault, fault);
        QFETCH(QString, says);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        testing_support::MainWindowFixture f(testing_support::kNamingDatabase);
        const auto stacked = testing_support::StashWith({{&testing_support::kRuneRecord, {0, 0}}, {&testing_support::kRuneRecord, {0, 0}}});
        const fs::path path = site->Write("stash.qxs", stacked);
        f.dialogs.answers.push_back(core::files::ToQString(path));
        f.window->Cmd_open_Click();
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());
        const std::size_t messagesBefore = f.dialogs.messages.size();

        f.launcher.tidyAnswer = true;
        f.window->Act_arrange->trigger();

        QCOMPARE(f.launcher.tidies.size(), std::size_t(1));
        QCOMPARE(f.dialogs.messages.size(), messagesBefore + 1);
        QVERIFY2(SaysWhatFailed(f.LastMessage(), says, path), qPrintable(f.LastMessage()));
        QCOMPARE(PathState::Of(path), testing_support::UntouchedAfter(fault, stacked));
        const auto expectedNames = fault == Fault::Removed ? std::vector<fs::path>{} : std::vector<fs::path>{"stash.qxs"};
        QCOMPARE(site->Names(), expectedNames);
        QCOMPARE(f.StashRowCount(), 2);
    }

    void clearWhereTheFileIsWritable_data() { AddWritableFileFaultRows(); }

    // In a folder that refuses new names, or through one of two hard links, the clear writes the
    // stash in place after its backup (kept in the data folder): every link sees the empty stash,
    // and undo brings the records back.
    void clearWhereTheFileIsWritable() {
        QFETCH(Fault, fault);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        testing_support::MainWindowFixture f;
        const fs::path path = site->Write("stash.qxs", kTwoRecords);
        f.dialogs.answers.push_back(core::files::ToQString(path));
        f.window->Cmd_open_Click();
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());

        f.window->Cmd_clear_Click();

        const std::vector<std::uint8_t> empty(core::kEmptyStash.begin(), core::kEmptyStash.end());
        QCOMPARE(f.LastMessage(), QStringLiteral("共有0件物品"));
        QCOMPARE(testing_support::ReadBytes(path), empty);
        QCOMPARE(site->BytesThroughOtherLink(path), empty);
        QCOMPARE(f.StashRowCount(), 0);
        f.window->Act_undo_Click();
        QCOMPARE(testing_support::ReadBytes(path), kTwoRecords);
        QCOMPARE(site->BytesThroughOtherLink(path), kTwoRecords);
    }

    void clearOnAFullDisk_data() { AddFaultRows(testing_support::kFullDiskFaults); }

    // A disk full of bytes or of files: the clear is told and the stash stays byte for byte as it
    // was; with a second link the empty stash fits in the room the file has and both names see it.
    void clearOnAFullDisk() {
        QFETCH(Fault, fault);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        testing_support::MainWindowFixture f;
        const fs::path path = site->Write("stash.qxs", kTwoRecords);
        f.dialogs.answers.push_back(core::files::ToQString(path));
        f.window->Cmd_open_Click();
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());
        const std::vector<fs::path> names = site->Names();

        f.window->Cmd_clear_Click();

        QCOMPARE(site->Names(), names);  // no temporary file left behind
        if (testing_support::HasSecondLink(fault)) {
            const std::vector<std::uint8_t> empty(core::kEmptyStash.begin(), core::kEmptyStash.end());
            QCOMPARE(f.LastMessage(), QStringLiteral("共有0件物品"));
            QCOMPARE(testing_support::ReadBytes(path), empty);
            QCOMPARE(site->BytesThroughOtherLink(path), empty);
            return;
        }
        QVERIFY2(SaysWhatFailed(f.LastMessage(), QStringLiteral("无法清空共享仓库"), path), qPrintable(f.LastMessage()));
        QVERIFY2(f.LastMessage().contains(QStringLiteral("磁盘已满")), qPrintable(f.LastMessage()));
        QVERIFY2(f.LastMessage().endsWith(QStringLiteral("文件保持不变。")), qPrintable(f.LastMessage()));
        QCOMPARE(testing_support::ReadBytes(path), kTwoRecords);
        QCOMPARE(f.StashRowCount(), 2);
    }

    void importConfirm_data() {
        const QString cannotImport = QStringLiteral("无法导入到共享仓库");
        AddFaultRows({cannotImport, cannotImport, ui::messages::kFileMissing, cannotImport, cannotImport});
    }

    // Through the main window's import command and the real import window, confirmed as prefilled.
    void importConfirm() {
        QFETCH(Fault, fault);
        QFETCH(QString, says);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        testing_support::ToolWithDialogs tool;
        const fs::path path = site->Write("stash.qxs", kTwoRecords);
        tool.dialogs.answers.push_back(core::files::ToQString(path));
        tool.window->Cmd_open_Click();
        QCOMPARE(tool.StashRows().size(), std::size_t(2));
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());
        const std::size_t messagesBefore = tool.dialogs.messages.size();
        bool stayedOpen = false;

        testing_support::WhenShownModally<ui::Form3>([&](ui::Form3& window) {
            QTest::mouseClick(window.Cmd_insert, Qt::LeftButton);
            stayedOpen = window.isVisible() && !window.Inserted();
        });
        tool.window->Cmd_insert_Click();

        QVERIFY(stayedOpen);
        QCOMPARE(tool.dialogs.messages.size(), messagesBefore + 1);  // no reload followed
        const QString message = tool.dialogs.messages.back().text;
        QVERIFY2(SaysWhatFailed(message, says, path), qPrintable(message));
        QCOMPARE(PathState::Of(path), testing_support::UntouchedAfter(fault, kTwoRecords));
        const auto expectedNames = fault == Fault::Removed ? std::vector<fs::path>{} : std::vector<fs::path>{"stash.qxs"};
        QCOMPARE(site->Names(), expectedNames);
        QCOMPARE(tool.StashRows().size(), std::size_t(2));
        tool.Open("other.qxs", kSeedStash);
        QCOMPARE(tool.dialogs.messages.back().text, QStringLiteral("共有1件物品"));
    }

    void databaseSaves_data() {
        const QString cannotSave = QStringLiteral("无法保存物品数据库");
        // A removed file is no fault for the save: it writes the collection anew.
        AddFaultRows({cannotSave, cannotSave, QString(), cannotSave, cannotSave});
    }

    // A new entry is saved at once; when that fails the user is told then, once, and again at
    // exit how many new entries were not saved. The file stays as it was.
    void databaseSaves() {
        QFETCH(Fault, fault);
        QFETCH(QString, says);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        const fs::path path = site->Write("database.txt", AsBytes(kTwoEntries));
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 window(site->Folder() / "", dialogs, launcher);
        window.Form_Load();
        QVERIFY(dialogs.messages.empty());
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());

        window.AddDatabaseEntry(kAddedEntry);
        window.AddDatabaseEntry(kAddedEntry);
        window.close();

        if (says.isEmpty()) {
            QVERIFY(dialogs.messages.empty());
            const std::string saved = kTwoEntries + "丙|1X2|三|CC\r\n丙|1X2|三|CC\r\n";
            QCOMPARE(PathState::Of(path), (PathState{PathState::File, AsBytes(saved)}));
            // The steps of the database's history are kept under backups.
            QCOMPARE(site->Names(), (std::vector<fs::path>{"backups", "database.txt", "database.txt.bak"}));
        } else {
            QCOMPARE(dialogs.messages.size(), std::size_t(2));
            QVERIFY2(SaysWhatFailed(dialogs.messages[0].text, says, path), qPrintable(dialogs.messages[0].text));
            QVERIFY2(dialogs.messages[1].text.startsWith(QStringLiteral("有2条新条目未能保存到数据库文件：")),
                     qPrintable(dialogs.messages[1].text));
            QCOMPARE(PathState::Of(path), testing_support::UntouchedAfter(fault, AsBytes(kTwoEntries)));
            if (fault == Fault::ReadOnlyFile) {
                // The folder took the backup of the start-up file before the file refused the write.
                QCOMPARE(testing_support::ReadBytes(site->Folder() / "database.txt.bak"), AsBytes(kTwoEntries));
                QCOMPARE(site->Names(), (std::vector<fs::path>{"database.txt", "database.txt.bak"}));  // no step written
            } else {
                QCOMPARE(site->Names(), std::vector<fs::path>{"database.txt"});
            }
        }
        QCOMPARE(window.DatabaseRows().rowCount(), 4);  // the new rows stay in the list
    }

    void databaseSavesOnAFullDisk_data() { AddFaultRows(testing_support::kFullDiskFaults); }

    // A disk full of bytes or of files, with or without a second link: the save is told and the
    // file stays byte for byte as it was; or, written in place in the room the file already has
    // (its old bytes kept in the per-user data folder first, the folder taking no new file), it
    // works and both links see it, and the one word is that its step, which needs new files,
    // is not in the undo history. Nothing is left behind either way.
    void databaseSavesOnAFullDisk() {
        QFETCH(Fault, fault);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        QStandardPaths::setTestModeEnabled(true);
        const auto testMode = qScopeGuard([] { QStandardPaths::setTestModeEnabled(false); });
        const fs::path path = site->Write("database.txt", AsBytes(kTwoEntries));
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 window(site->Folder() / "", dialogs, launcher);
        window.Form_Load();
        window.AddDatabaseEntry(kAddedEntry);  // the run's first save, with database.txt.bak, before the disk fills
        const std::string before = kTwoEntries + "丙|1X2|三|CC\r\n";
        // The save holds the file it replaced until the watcher's next look: the disk fills after.
        QTest::qWait(3 * document::ItemDatabase::kSettleMilliseconds);
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());
        const std::vector<fs::path> names = site->Names();

        window.AddDatabaseEntry(kAddedEntry);
        window.close();

        QCOMPARE(window.DatabaseRows().rowCount(), 4);
        QCOMPARE(site->Names(), names);
        if (dialogs.messages.size() == 1 && dialogs.messages[0].text.contains(QStringLiteral("这次修改未能记入撤销历史"))) {
            QVERIFY(testing_support::HasSecondLink(fault));
            QVERIFY2(SaysWhatFailed(dialogs.messages[0].text, QStringLiteral("物品数据库已保存"), path), qPrintable(dialogs.messages[0].text));
            const auto saved = AsBytes(before + "丙|1X2|三|CC\r\n");
            QCOMPARE(testing_support::ReadBytes(path), saved);
            QCOMPARE(site->BytesThroughOtherLink(path), saved);
            return;
        }
        QCOMPARE(dialogs.messages.size(), std::size_t(2));
        QVERIFY2(SaysWhatFailed(dialogs.messages[0].text, QStringLiteral("无法保存物品数据库"), path),
                 qPrintable(dialogs.messages[0].text));
        QVERIFY2(dialogs.messages[0].text.contains(QStringLiteral("原文件保持不变")), qPrintable(dialogs.messages[0].text));
        QVERIFY2(dialogs.messages[1].text.startsWith(QStringLiteral("有1条新条目未能保存到数据库文件：")),
                 qPrintable(dialogs.messages[1].text));
        QCOMPARE(PathState::Of(path), (PathState{PathState::File, AsBytes(before)}));
        if (testing_support::HasSecondLink(fault)) QCOMPARE(site->BytesThroughOtherLink(path), AsBytes(before));
    }

    void databaseSavesWhereTheFileIsWritable_data() { AddWritableFileFaultRows(); }

    // In a folder that refuses new names, or through one of two hard links, the save writes
    // the file in place: every link sees it, and the backup is kept where the folder allows.
    void databaseSavesWhereTheFileIsWritable() {
        QFETCH(Fault, fault);
        std::string whyNot;
        const auto site = FaultSite::Create(whyNot);
        if (!site) QSKIP(whyNot.c_str());
        const fs::path path = site->Write("database.txt", AsBytes(kTwoEntries));
        QVERIFY2(site->Apply(fault, path, whyNot), whyNot.c_str());
        testing_support::FakeDialogs dialogs;
        testing_support::FakeLauncher launcher;
        ui::Form1 window(site->Folder() / "", dialogs, launcher);
        window.Form_Load();

        window.AddDatabaseEntry(kAddedEntry);

        if (fault == Fault::HardLinked) {
            QVERIFY(dialogs.messages.empty());
        } else {
            // The undo history needs new files, which that folder refuses: said, once.
            QCOMPARE(dialogs.messages.size(), std::size_t(1));
            QVERIFY2(dialogs.messages[0].text.contains(QStringLiteral("这次修改未能记入撤销历史")), qPrintable(dialogs.messages[0].text));
        }
        const auto saved = AsBytes(kTwoEntries + "丙|1X2|三|CC\r\n");
        QCOMPARE(testing_support::ReadBytes(path), saved);
        QCOMPARE(site->BytesThroughOtherLink(path), saved);
        if (fault == Fault::HardLinked) {
            QCOMPARE(testing_support::ReadBytes(site->Folder() / "database.txt.bak"), AsBytes(kTwoEntries));
            QCOMPARE(site->Names(),
                     (std::vector<fs::path>{"backups", "database.txt", "database.txt.bak", testing_support::kHardLinkName}));
        } else {
            QCOMPARE(site->Names(), std::vector<fs::path>{"database.txt"});  // no room for a backup there
        }
        window.close();
        QCOMPARE(dialogs.messages.size(), std::size_t(fault == Fault::HardLinked ? 0 : 1));  // nothing more at exit
    }
};

QTEST_MAIN(CommandFaultsTest)
#include "command_faults_test.moc"
