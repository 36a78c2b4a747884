// qx7-stash history, restore and diff --backup as a script sees them: the states of a stash's
// history, each named by what followed it, a backup written back as a step of its own, and a
// backup compared with the file; names that are no backup of that stash refused.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "cli_process.h"
#include "core/backup/backup_paths.h"
#include "core/backup/history.h"

namespace {

namespace fs = std::filesystem;
using namespace cli_testing;

const std::string kRune = "1000A0000500F87CEF03";  // 伊斯
const std::string kArmour = "1001A00005000822";    // named by no entry

// A stash of the rune at (3, 4) and the armour at (0, 0): one removal and a clear made through
// the program, so that its history holds the state found, the removal and the clear. The data
// folder's database names the rune.
struct Fixture {
    CliProcess qx;
    std::string original = StashOf({RecordAt(kRune, 3, 4), RecordAt(kArmour, 0, 0)});
    fs::path stash = qx.WriteFile("仓库 一.qxs", original);

    Fixture() {
        std::ofstream(qx.Database(), std::ios::binary) << "伊斯|1X1|6号符文|" + kRune + "\r\n";
        EXPECT_EQ(qx.Run({"remove", Arg(stash), "--offset", "4"}).Code, 0);
        EXPECT_EQ(qx.Run({"clear", Arg(stash)}).Code, 0);
    }
    Finished Run(const QStringList& arguments) const { return qx.Run(arguments); }
    // The log's lines, each cut at its TABs.
    std::vector<QStringList> Log() const {
        const Finished history = Run({"history", Arg(stash)});
        EXPECT_EQ(history.Code, 0) << history.Err;
        std::vector<QStringList> lines;
        for (const QString& line : QString::fromStdString(history.Out).split('\n', Qt::SkipEmptyParts)) lines.push_back(line.split('\t'));
        return lines;
    }
};

const QRegularExpression kLocalTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

// Newest first: the file's own state, then each backup named by the step that followed it, which
// is what restoring it takes back.
TEST(HistoryCommandTest, ListsEveryStateNewestFirstNamedByWhatFollowedIt) {
    const Fixture f;
    const std::vector<QStringList> log = f.Log();
    ASSERT_EQ(log.size(), 3u);
    struct State {
        QString current, text;
        bool backedUp;
    };
    const std::vector<State> expected = {{"*", QStringLiteral("当前"), true},
                                         {" ", QStringLiteral("清空，删除1件 之前"), true},
                                         {" ", QStringLiteral("删除 伊斯 (3,4) 之前"), true}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(log[i].size(), 4) << log[i].join('|').toStdString();
        EXPECT_EQ(log[i][0], expected[i].current);
        EXPECT_EQ(log[i][2], expected[i].text);
        if (expected[i].backedUp) {
            EXPECT_TRUE(kLocalTime.match(log[i][1]).hasMatch()) << log[i][1].toStdString();
            EXPECT_TRUE(log[i][3].endsWith(".qxs")) << log[i][3].toStdString();
        } else {
            EXPECT_EQ(log[i][1], "-");
            EXPECT_EQ(log[i][3], "-");
        }
    }
    // The same states as JSON, the file's own without time or backup.
    const Finished json = f.Run({"history", Arg(f.stash), "--json"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const QJsonArray states = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
    ASSERT_EQ(states.size(), 3);
    for (qsizetype i = 0; i < states.size(); ++i) {
        const QJsonObject state = states[i].toObject();
        const QStringList& line = log[static_cast<std::size_t>(i)];
        EXPECT_EQ(state.value("state").toString(), line[2]);
        EXPECT_EQ(state.value("current").toBool(), line[0] == "*");
        EXPECT_TRUE(state.value("recorded").toBool());
        const bool onlyInFile = line[3] == "-";
        EXPECT_EQ(state.value("time").isNull(), onlyInFile);
        EXPECT_EQ(state.value("backup").isNull(), onlyInFile);
        if (!onlyInFile) {
            EXPECT_EQ(state.value("time").toString(), line[1]);
            EXPECT_EQ(state.value("backup").toString(), line[3]);
        }
    }

    // A stash the tool never changed has its own state alone.
    const fs::path untouched = f.qx.WriteFile("仓库 二.qxs", f.original);
    EXPECT_EQ(f.Run({"history", Arg(untouched)}).Out, "*\t-\t当前\t-\n");
    EXPECT_EQ(f.Run({"history", Arg(untouched), "--json"}).Out,
              "[\n{\"time\": null, \"state\": \"当前\", \"backup\": null, \"current\": true, \"recorded\": true}\n]\n");
}

// An import names the first record it put in with the footprint of its entry.
TEST(HistoryCommandTest, AnImportIsSummedUpWithItsEntry) {
    const Fixture f;
    ASSERT_EQ(f.Run({"import", Arg(f.stash), "--entry", "伊斯", "--at", "6,0", "--count", "2"}).Code, 0);
    EXPECT_EQ(f.Log().at(1).at(2), QStringLiteral("导入2件 伊斯 1X1 之前"));
}

// A history file with a damaged line: the first command that opens the stash says once, on
// standard error, that it was set aside; the log keeps the steps that read.
TEST(HistoryCommandTest, ADamagedHistoryIsSetAsideAndToldOnce) {
    Fixture f;
    fs::path history;
    for (const auto& entry : fs::recursive_directory_iterator(f.qx.Folder() / "backups")) {
        if (entry.path().filename() == "history.txt") history = entry.path();
    }
    ASSERT_FALSE(history.empty());
    std::string text;
    {
        std::ifstream in(history, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text[text.find("\nxxh3:") + 2] = '#';  // the state found at the first command
    std::ofstream(history, std::ios::binary | std::ios::trunc) << text;

    const Finished first = f.Run({"history", Arg(f.stash)});
    EXPECT_EQ(first.Code, 0);
    EXPECT_EQ(first.Err, "历史记录文件已损坏，已保留可读的部分，原文件另存为history.txt.damaged。\n");
    EXPECT_TRUE(fs::exists(history.parent_path() / "history.txt.damaged"));
    const Finished second = f.Run({"history", Arg(f.stash)});
    EXPECT_EQ(second.Err, "");
    EXPECT_EQ(second.Out, first.Out);
    // The step whose line was damaged is lost, its backup is not: it is listed as one the
    // history does not name.
    EXPECT_EQ(std::ranges::count(first.Out, '\n'), 3) << "the removal and the clear read:\n" << first.Out;
    EXPECT_NE(first.Out.find("历史未记录的备份"), std::string::npos) << first.Out;
}

TEST(RestoreCommandTest, WritesABackupBackAsAStepThatUndoTakesBack) {
    const Fixture f;
    const QString first = f.Log().back().at(3);  // the oldest: the state found
    const Finished restored = f.Run({"restore", Arg(f.stash), "--backup", first});
    ASSERT_EQ(restored.Code, 0) << restored.Err;
    EXPECT_EQ(FileText(f.stash), f.original);
    const std::vector<QStringList> log = f.Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0][0], "*");
    EXPECT_EQ(log[1][2], QStringLiteral("恢复：新增2件 之前"));
    EXPECT_EQ(log[3][3], first);
    EXPECT_EQ(f.Run({"undo", Arg(f.stash)}).Code, 0);
    EXPECT_EQ(FileText(f.stash), StashOf({}));
}

TEST(RestoreCommandTest, RefusesWhatIsNoBackupOfThisStash) {
    const Fixture f;
    // Another stash's backup, in the same data folder.
    const fs::path other = f.qx.WriteFile("仓库 二.qxs", f.original);
    ASSERT_EQ(f.Run({"clear", Arg(other)}).Code, 0);
    const Finished otherLog = f.Run({"history", Arg(other)});
    const QString othersBackup = QString::fromStdString(otherLog.Out).split('\n').at(1).split('\t').at(3);
    const std::string before = FileText(f.stash);
    for (const QString& name : {QStringLiteral("20200101-000000-000.qxs"), othersBackup, QStringLiteral("../仓库 二.qxs"),
                                QStringLiteral("history.txt")}) {
        SCOPED_TRACE(name.toStdString());
        for (const QStringList& command : {QStringList{"restore", Arg(f.stash), "--backup", name},
                                           QStringList{"diff", Arg(f.stash), "--backup", name}}) {
            const Finished refused = f.Run(command);
            EXPECT_EQ(refused.Code, 4);
            EXPECT_EQ(refused.Out, "");
            EXPECT_NE(refused.Err.find("没有这个备份"), std::string::npos) << refused.Err;
        }
        EXPECT_EQ(FileText(f.stash), before);
    }
    EXPECT_EQ(f.Run({"restore", Arg(f.stash)}).Code, 2);  // no --backup
    EXPECT_EQ(f.Run({"restore", Arg(f.qx.Folder() / "无.qxs"), "--backup", "20200101-000000-000.qxs"}).Code, 1);
}

TEST(DiffCommandTest, ComparesABackupWithTheFile) {
    const Fixture f;
    const std::vector<QStringList> log = f.Log();
    const Finished text = f.Run({"diff", Arg(f.stash), "--backup", log.at(1).at(3)});
    ASSERT_EQ(text.Code, 0) << text.Err;
    EXPECT_EQ(text.Out, "removed\t0,0\t\n");
    const Finished json = f.Run({"diff", Arg(f.stash), "--backup", log.at(2).at(3), "--json"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
    EXPECT_EQ(object.value("removed").toArray().size(), 2);
    EXPECT_EQ(object.value("added").toArray().size(), 0);
    EXPECT_EQ(f.Run({"diff", Arg(f.stash), Arg(f.stash), "--backup", log.at(2).at(3)}).Code, 2);
}

// Each way a backup can be damaged on disk, made from the bytes it holds; other: another
// stash's bytes.
struct Damage {
    const char* name;
    std::string (*damage)(const std::string& good, const std::string& other);
};
const Damage kDamages[] = {
    {"cut short", [](const std::string& good, const std::string&) { return good.substr(0, 7); }},
    {"one byte flipped",
     [](const std::string& good, const std::string&) {
         std::string bytes = good;
         bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
         return bytes;
     }},
    {"random",
     [](const std::string& good, const std::string&) {
         std::mt19937 random(36);
         std::string bytes(good.size(), '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         return bytes;
     }},
    {"empty", [](const std::string&, const std::string&) { return std::string(); }},
    {"another stash's bytes", [](const std::string&, const std::string& other) { return other; }},
};

// undo, redo and restore each meet the backup they would write damaged: each refuses with a
// message that names it and a non-zero exit, and leaves the stash and its history byte for byte
// as they were, the redo included; with the backup's bytes back the command works.
TEST(DamagedBackupTest, UndoRedoAndRestoreRefuseItAndKeepEveryStep) {
    struct Command {
        const char* name;
        int undosFirst;
        std::size_t step;  // whose backup the command writes
    };
    const Command commands[] = {{"undo", 0, 1}, {"redo", 2, 1}, {"restore", 0, 0}};
    for (const Command& command : commands) {
        for (const Damage& damage : kDamages) {
            SCOPED_TRACE(std::string(command.name) + ", " + damage.name);
            const Fixture f;
            for (int i = 0; i < command.undosFirst; ++i) ASSERT_EQ(f.Run({"undo", Arg(f.stash)}).Code, 0);
            const core::backup::StashPaths paths = core::backup::PathsFor(f.stash, f.qx.Folder());
            const fs::path folder = paths.BackupFolder;
            const QString name = QString::fromStdString(core::backup::ReadHistoryAsWritten(paths).Entries.at(command.step).Backup);
            const fs::path backup = folder / name.toStdString();
            const std::string good = FileText(backup);
            std::ofstream(backup, std::ios::binary | std::ios::trunc) << damage.damage(good, StashOf({RecordAt(kRune, 9, 9)}));
            const std::string stashBefore = FileText(f.stash);
            const std::string historyBefore = FileText(folder / core::backup::kHistoryFileName);

            QStringList arguments = {command.name, Arg(f.stash)};
            if (std::string(command.name) == "restore") arguments << "--backup" << name;
            const Finished refused = f.Run(arguments);
            EXPECT_EQ(refused.Code, 1);
            EXPECT_NE(refused.Err.find("备份已损坏：" + name.toStdString()), std::string::npos) << refused.Err;
            EXPECT_EQ(FileText(f.stash), stashBefore);
            EXPECT_EQ(FileText(folder / core::backup::kHistoryFileName), historyBefore);

            std::ofstream(backup, std::ios::binary | std::ios::trunc) << good;
            const Finished repaired = f.Run(arguments);
            EXPECT_EQ(repaired.Code, 0) << repaired.Err;
            EXPECT_EQ(FileText(f.stash), good);
        }
    }
}

// Two imports, then another program writes the file while no program of the tool runs: the
// second import's step is still in the history, and undo writes its state back byte for byte.
TEST(OutsideChangeTest, TheStateTheToolWroteLastIsKeptWhenAnotherProgramWritesOverIt) {
    CliProcess qx;
    std::ofstream(qx.Database(), std::ios::binary) << "伊斯|1X1|6号符文|" + kRune + "\r\n";
    const fs::path stash = qx.WriteFile("仓库.qxs", StashOf({}));
    ASSERT_EQ(qx.Run({"import", Arg(stash), "--entry", "伊斯", "--at", "0,0"}).Code, 0);
    ASSERT_EQ(qx.Run({"import", Arg(stash), "--entry", "伊斯", "--at", "5,5", "--count", "2"}).Code, 0);
    const std::string second = FileText(stash);
    qx.WriteFile("仓库.qxs", StashOf({RecordAt(kArmour, 9, 9)}));  // the game saves

    const Finished history = qx.Run({"history", Arg(stash)});
    ASSERT_EQ(history.Code, 0) << history.Err;
    // Newest first: the game's save, the second import's state (before the game's save), the
    // first import's, the empty stash.
    const QStringList lines = QString::fromStdString(history.Out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << history.Out;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("*\t"))) << "the game's save is the current state";
    const QStringList secondImport = lines[1].split('\t');
    EXPECT_TRUE(secondImport.at(2).startsWith(QStringLiteral("外部修改"))) << history.Out;
    EXPECT_TRUE(secondImport.at(3).endsWith(".qxs")) << "its state has a backup";
    EXPECT_EQ(lines[2].split('\t').at(2), QStringLiteral("导入2件 伊斯 1X1 之前"));

    const Finished undone = qx.Run({"undo", Arg(stash)});
    ASSERT_EQ(undone.Code, 0) << undone.Err;
    EXPECT_EQ(FileText(stash), second);
}

// A link put at the stash's history or keys (to a file elsewhere) refuses every change with the
// reason, and neither the stash nor the file the link names changes.
TEST(UndoCommandTest, RefusesThroughALinkInTheBackupFolder) {
    for (const char* linked : {"history.txt", "keys.txt"}) {
        SCOPED_TRACE(linked);
        const Fixture f;
        fs::path folder;
        for (const auto& entry : fs::directory_iterator(f.qx.Folder() / "backups")) folder = entry.path();
        const fs::path elsewhere = f.qx.WriteFile(std::string("别处的 ") + linked, "别处的文件\n");
        fs::remove(folder / linked);
        std::error_code ec;
        fs::create_symlink(elsewhere, folder / linked, ec);
        if (ec) GTEST_SKIP() << "no symbolic links here";
        const std::string before = FileText(f.stash);

        const Finished undone = f.Run({"undo", Arg(f.stash)});

        EXPECT_EQ(undone.Code, 1);
        EXPECT_NE(undone.Err.find("是一个链接"), std::string::npos) << undone.Err;
        EXPECT_NE(undone.Err.find("文件保持不变"), std::string::npos) << undone.Err;
        EXPECT_EQ(FileText(f.stash), before);
        EXPECT_EQ(FileText(elsewhere), "别处的文件\n");
        EXPECT_TRUE(fs::is_symlink(folder / linked));
    }
}

}  // namespace
