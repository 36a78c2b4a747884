// qx7-stash history, restore and diff --backup as a script sees them: the log of a stash's steps
// with their summaries, a backup written back as a step of its own, and a backup compared with
// the file; names that are no backup of that stash refused.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <fstream>

#include "cli_process.h"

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

TEST(HistoryCommandTest, ListsEveryStepOldestFirstWithItsSummary) {
    const Fixture f;
    const std::vector<QStringList> log = f.Log();
    ASSERT_EQ(log.size(), 3u);
    struct Step {
        QString current, label, summary;
        bool backedUp;
    };
    const std::vector<Step> expected = {{" ", "outside", "", true},
                                        {" ", QStringLiteral("删除"), QStringLiteral("删除 伊斯 (3,4)"), true},
                                        {"*", QStringLiteral("清空"), QStringLiteral("清空，删除1件"), false}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(log[i].size(), 5) << log[i].join('|').toStdString();
        EXPECT_EQ(log[i][0], expected[i].current);
        EXPECT_EQ(log[i][2], expected[i].label);
        EXPECT_EQ(log[i][3], expected[i].summary);
        if (expected[i].backedUp) {
            EXPECT_TRUE(kLocalTime.match(log[i][1]).hasMatch()) << log[i][1].toStdString();
            EXPECT_TRUE(log[i][4].endsWith(".qxs")) << log[i][4].toStdString();
        } else {
            EXPECT_EQ(log[i][1], "-");
            EXPECT_EQ(log[i][4], "-");
        }
    }

    // The same steps as JSON, the file's own state without time or backup.
    const Finished json = f.Run({"history", Arg(f.stash), "--json"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
    ASSERT_EQ(steps.size(), 3);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QJsonObject step = steps[i].toObject();
        const QStringList& line = log[static_cast<std::size_t>(i)];
        EXPECT_EQ(step.value("label").toString(), line[2]);
        EXPECT_EQ(step.value("summary").toString(), line[3]);
        EXPECT_EQ(step.value("current").toBool(), line[0] == "*");
        const bool onlyInFile = line[4] == "-";
        EXPECT_EQ(step.value("time").isNull(), onlyInFile);
        EXPECT_EQ(step.value("backup").isNull(), onlyInFile);
        if (!onlyInFile) {
            EXPECT_EQ(step.value("time").toString(), line[1]);
            EXPECT_EQ(step.value("backup").toString(), line[4]);
        }
    }

    // A stash the tool never changed has no steps.
    const fs::path untouched = f.qx.WriteFile("仓库 二.qxs", f.original);
    EXPECT_EQ(f.Run({"history", Arg(untouched)}).Out, "");
    EXPECT_EQ(f.Run({"history", Arg(untouched), "--json"}).Out, "[]\n");
}

// An import names the first record it put in with the footprint of its entry.
TEST(HistoryCommandTest, AnImportIsSummedUpWithItsEntry) {
    const Fixture f;
    ASSERT_EQ(f.Run({"import", Arg(f.stash), "--entry", "伊斯", "--at", "6,0", "--count", "2"}).Code, 0);
    EXPECT_EQ(f.Log().back().at(3), QStringLiteral("导入2件 伊斯 1X1"));
}

TEST(RestoreCommandTest, WritesABackupBackAsAStepThatUndoTakesBack) {
    const Fixture f;
    const QString first = f.Log().at(0).at(4);
    const Finished restored = f.Run({"restore", Arg(f.stash), "--backup", first});
    ASSERT_EQ(restored.Code, 0) << restored.Err;
    EXPECT_EQ(FileText(f.stash), f.original);
    const std::vector<QStringList> log = f.Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3][0], "*");
    EXPECT_EQ(log[3][2], "restore " + first);
    EXPECT_EQ(log[3][3], QStringLiteral("恢复：新增2件"));
    EXPECT_EQ(f.Run({"undo", Arg(f.stash)}).Code, 0);
    EXPECT_EQ(FileText(f.stash), StashOf({}));
}

TEST(RestoreCommandTest, RefusesWhatIsNoBackupOfThisStash) {
    const Fixture f;
    // Another stash's backup, in the same data folder.
    const fs::path other = f.qx.WriteFile("仓库 二.qxs", f.original);
    ASSERT_EQ(f.Run({"clear", Arg(other)}).Code, 0);
    const Finished otherLog = f.Run({"history", Arg(other)});
    const QString othersBackup = QString::fromStdString(otherLog.Out).split('\t').at(4).trimmed();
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
    const Finished text = f.Run({"diff", Arg(f.stash), "--backup", log.at(1).at(4)});
    ASSERT_EQ(text.Code, 0) << text.Err;
    EXPECT_EQ(text.Out, "removed\t0,0\t\n");
    const Finished json = f.Run({"diff", Arg(f.stash), "--backup", log.at(0).at(4), "--json"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
    EXPECT_EQ(object.value("removed").toArray().size(), 2);
    EXPECT_EQ(object.value("added").toArray().size(), 0);
    EXPECT_EQ(f.Run({"diff", Arg(f.stash), Arg(f.stash), "--backup", log.at(0).at(4)}).Code, 2);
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
