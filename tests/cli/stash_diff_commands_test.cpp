// qx7-stash diff as a script sees it: the records added, removed and moved between two states
// of a stash, as lines or as JSON, named through the database; files that do not load refused
// as list refuses them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>

#include "cli_process.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::FileText;
using cli_testing::Finished;
using cli_testing::RecordAt;
using cli_testing::StashOf;

const std::string kRune = "1000A0000500F87CEF03";       // 伊斯
const std::string kArmour = "1001A00005000822";         // 铠甲
const std::string kUnknown = "1000A0000500F811223344";  // named by no entry of the data folder's database

// The armour at (0, 0), the rune at (3, 4) and the unknown record at (1, 0); then the rune moved
// to (5, 5) and put first, the unknown record gone and a second rune added at (1, 1).
const std::string kBefore = StashOf({RecordAt(kArmour, 0, 0), RecordAt(kRune, 3, 4), RecordAt(kUnknown, 1, 0)});
const std::string kAfter = StashOf({RecordAt(kRune, 5, 5), RecordAt(kArmour, 0, 0), RecordAt(kRune, 1, 1)});

// A program whose database names the rune and the armour, with the two states written.
struct Fixture {
    CliProcess qx;
    fs::path before = qx.WriteFile("之前.qxs", kBefore);
    fs::path after = qx.WriteFile("之后 1.qxs", kAfter);
    Fixture() { std::ofstream(qx.Database(), std::ios::binary) << "伊斯|1X1|6号符文|" + kRune + "\r\n铠甲|2X3||" + kArmour + "\r\n"; }
};

TEST(DiffCommandTest, ListsAddedRemovedAndMovedRecordsWithTheirCellsAndNames) {
    const Fixture f;
    const fs::path otherDatabase = f.qx.WriteFile("其他.txt", "未知|1X1||" + kUnknown + "\r\n");
    struct Case {
        const char* name;
        QStringList arguments;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"before against after", {Arg(f.before), Arg(f.after)}, "added\t1,1\t伊斯\nremoved\t1,0\t\nmoved\t3,4\t5,5\t伊斯\n"},
        {"after against before", {Arg(f.after), Arg(f.before)}, "added\t1,0\t\nremoved\t1,1\t伊斯\nmoved\t5,5\t3,4\t伊斯\n"},
        {"a state against itself", {Arg(f.after), Arg(f.after)}, ""},
        {"names from another database", {Arg(f.before), Arg(f.after), "--db", Arg(otherDatabase)},
         "added\t1,1\t\nremoved\t1,0\t未知\nmoved\t3,4\t5,5\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished diff = f.qx.Run(QStringList{"diff"} + c.arguments);
        EXPECT_EQ(diff.Code, 0) << diff.Err;
        EXPECT_EQ(diff.Out, c.out);
        EXPECT_EQ(diff.Err, "");
    }
    // Nothing is written or recorded.
    EXPECT_EQ(FileText(f.before), kBefore);
    EXPECT_EQ(FileText(f.after), kAfter);
    EXPECT_FALSE(fs::exists(f.qx.Folder() / "backups"));
}

TEST(DiffCommandTest, JsonHoldsFourArraysOfRecords) {
    const Fixture f;
    const Finished diff = f.qx.Run({"diff", Arg(f.before), Arg(f.after), "--json"});
    ASSERT_EQ(diff.Code, 0) << diff.Err;
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(diff.Out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << diff.Out;
    EXPECT_EQ(object.keys(), (QStringList{"added", "changed", "moved", "removed"}));
    EXPECT_EQ(object["changed"].toArray().size(), 0);

    const auto expectRecord = [](const QJsonValue& value, int x, int y, const char* name, int record) {
        const QJsonObject r = value.toObject();
        EXPECT_EQ(r.keys(), (QStringList{"name", "record", "x", "y"}));
        EXPECT_EQ(r["x"].toInt(-1), x);
        EXPECT_EQ(r["y"].toInt(-1), y);
        EXPECT_EQ(r["name"].toString("none"), QString::fromUtf8(name));
        EXPECT_EQ(r["record"].toInt(-1), record);
    };
    const QJsonArray added = object["added"].toArray();
    ASSERT_EQ(added.size(), 1);
    expectRecord(added[0], 1, 1, "伊斯", 2);
    const QJsonArray removed = object["removed"].toArray();
    ASSERT_EQ(removed.size(), 1);
    expectRecord(removed[0], 1, 0, "", 2);
    const QJsonArray moved = object["moved"].toArray();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].toObject().keys(), (QStringList{"from", "to"}));
    expectRecord(moved[0].toObject()["from"], 3, 4, "伊斯", 1);
    expectRecord(moved[0].toObject()["to"], 5, 5, "伊斯", 0);

    const Finished same = f.qx.Run({"diff", Arg(f.before), Arg(f.before), "--json"});
    EXPECT_EQ(same.Code, 0);
    EXPECT_EQ(same.Out, "{\"added\": [], \"removed\": [], \"moved\": [], \"changed\": []}\n");
}

// Whichever of the two files cannot be read or does not load is refused with list's message
// and exit code, and nothing is printed.
TEST(DiffCommandTest, AFileListRefusesIsRefusedAsListRefusesIt) {
    const Fixture f;
    const fs::path countMismatch = f.qx.WriteFile("坏.qxs", StashOf({kRune}).replace(2, 1, "\x02"));
    const fs::path badMark = f.qx.WriteFile("不是.qxs", StashOf({kRune}).replace(0, 2, "MZ"));
    const fs::path missing = f.qx.Folder() / "不存在.qxs";
    for (const fs::path& refused : {countMismatch, badMark, missing}) {
        SCOPED_TRACE(refused.filename().string());
        const Finished listed = f.qx.Run({"list", Arg(refused)});
        ASSERT_NE(listed.Code, 0);
        for (const QStringList& operands : {QStringList{Arg(refused), Arg(f.after)}, QStringList{Arg(f.before), Arg(refused)}}) {
            const Finished diff = f.qx.Run(QStringList{"diff"} + operands);
            EXPECT_EQ(diff.Code, listed.Code);
            EXPECT_EQ(diff.Err, listed.Err);
            EXPECT_EQ(diff.Out, "");
        }
    }
}

}  // namespace
