// qx7-stash db merge, db export and db dedupe through the program: what is added, skipped or
// removed, and the files as each leaves them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_process.h"
#include "core/database/database_file.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::Finished;
using cli_testing::FileText;

// The seed item, the same item at another position and in lower case, and two other items.
constexpr const char* kOurs = "# 我的物品\r\n甲|1X1|一|1000A0000500F87CEF03\r\n乙|1X2||1000A0000500F87CEF04\r\n";
// Starts with a byte-order mark and ends its lines with LF, unlike kOurs. 丙 has the data of 甲 in
// kOurs except for the two position bytes (4cf9 against 00F8), so it counts as the same item. 丁
// repeats the data of 乙 under another name, while 甲 shares only its name with ours. The line
// without bars is no entry and appears in neither list of a merge.
const std::string kTheirs =
    "\xEF\xBB\xBF丙|1X1|他的|1000a000054cf97cef03\n甲|2X3|盾|2000A0000500F8\n不是条目\n丁|1X1||1000A0000500F87CEF04\n";

// Keeps the order of the array, so the comparisons below also check the order in which entries are
// reported. An element without a name gives an empty string rather than being left out.
QStringList Names(const QJsonArray& entries) {
    QStringList names;
    for (const QJsonValue& entry : entries) names << entry.toObject()["name"].toString();
    return names;
}

// Items are matched by data and not by name: 丙 and 丁 are skipped although ours has no such names,
// and 甲 is added as "甲 (2)" because its name is taken by another item. Added entries are printed
// before skipped ones, even though 丙 comes first in the file. The list goes to standard output and
// the summary to standard error, which lets a script read the list alone.
TEST(CollectionCommandsTest, MergeAddsNewItemsRenamedAndSkipsTheOthers) {
    const CliProcess qx;
    const fs::path ours = qx.WriteFile("我的.txt", kOurs);
    const fs::path theirs = qx.WriteFile("他的 数据库.txt", kTheirs);
    const Finished merged = qx.Run({"db", "merge", Arg(theirs), "--db", Arg(ours)});
    EXPECT_EQ(merged.Code, 0) << merged.Err;
    EXPECT_EQ(merged.Out,
              "add\t甲 (2)\t2X3\t盾\t2000A0000500F8\n"
              "skip\t丙\t1X1\t他的\t1000a000054cf97cef03\n"
              "skip\t丁\t1X1\t\t1000A0000500F87CEF04\n");
    EXPECT_EQ(merged.Err, "新增1件，跳过2件重复\n");
    const std::string after = std::string(kOurs) + "甲 (2)|2X3|盾|2000A0000500F8\r\n";
    EXPECT_EQ(FileText(ours), after);

    // Everything of theirs is there now.
    const Finished again = qx.Run({"db", "merge", Arg(theirs), "--db", Arg(ours)});
    EXPECT_EQ(again.Code, 0) << again.Err;
    EXPECT_EQ(again.Err, "新增0件，跳过3件重复\n");
    EXPECT_EQ(FileText(ours), after);
}

// The extra entry 戊 differs from the incoming 甲 only in letter case and its sixth byte, so it is a
// copy of an entry from the same file. It must be skipped as well: a merge compares with what it
// is about to add, not just with what ours already holds.
TEST(CollectionCommandsTest, MergeDryRunAsJsonWritesNothing) {
    const CliProcess qx;
    const fs::path ours = qx.WriteFile("我的.txt", kOurs);
    const fs::path theirs = qx.WriteFile("他的.txt", kTheirs + "戊|1X1||2000a0000577f8\n");
    const Finished planned = qx.Run({"db", "merge", Arg(theirs), "--db", Arg(ours), "--dry-run", "--json"});
    EXPECT_EQ(planned.Code, 0) << planned.Err;
    const QJsonObject plan = QJsonDocument::fromJson(QByteArray::fromStdString(planned.Out)).object();
    EXPECT_EQ(Names(plan["added"].toArray()), QStringList{QStringLiteral("甲 (2)")}) << planned.Out;
    EXPECT_EQ(Names(plan["skipped"].toArray()), (QStringList{"丙", "丁", "戊"})) << planned.Out;
    EXPECT_EQ(plan["added"].toArray()[0].toObject()["data"].toString(), "2000A0000500F8");
    EXPECT_EQ(planned.Err, "新增1件，跳过3件重复\n");
    EXPECT_EQ(FileText(ours), kOurs);
}

// Nothing is read from a file that is missing or no text, and nothing is written: not even the
// data folder's database.txt is created.
TEST(CollectionCommandsTest, MergeOfAFileThatCannotBeReadIsAFileError) {
    const CliProcess qx;
    const fs::path utf16 = qx.WriteFile("utf16.txt", std::string("\xFF\xFE" "a\0|\0" "1\0X\0" "1\0|\0|\0A\0A\0\r\0\n\0", 24));
    // One byte over what a database may hold (sparse: it takes no room on the disk).
    const fs::path huge = qx.WriteFile("巨大.txt", "");
    fs::resize_file(huge, core::kDatabaseReadLimit + 1);
    struct Case {
        fs::path file;
        const char* message;
    };
    for (const Case& c : {Case{qx.Folder() / "没有.txt", "文件不存在"}, Case{utf16, "不是能按行读取的文本"}, Case{huge, "文件太大"}}) {
        SCOPED_TRACE(c.file.string());
        const Finished run = qx.Run({"db", "merge", Arg(c.file)});
        EXPECT_EQ(run.Code, 1);
        EXPECT_NE(run.Err.find("无法读取物品数据库"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("共享仓库"), std::string::npos) << run.Err;  // a database, not a stash
        EXPECT_EQ(run.Out, "");
        EXPECT_FALSE(fs::exists(qx.Database()));
    }
}

// --name picks every entry whose name contains the text, so 甲 brings 甲乙 along. The export begins
// with a byte-order mark and leaves out the comment line of the source. An existing target is
// refused with code 4 and keeps its bytes, whereas a missing --out is a usage error with code 2.
TEST(CollectionCommandsTest, ExportWritesTheChosenEntriesToANewFileOnly) {
    const CliProcess qx;
    const fs::path ours = qx.WriteFile("我的.txt", kOurs + std::string("甲乙|1X1||AA\r\n"));
    const fs::path out = qx.Folder() / "给 朋友.txt";
    const Finished exported = qx.Run({"db", "export", "--db", Arg(ours), "--out", Arg(out), "--name", "甲"});
    EXPECT_EQ(exported.Code, 0) << exported.Err;
    EXPECT_NE(exported.Err.find("已导出2件条目"), std::string::npos) << exported.Err;
    EXPECT_EQ(FileText(out), "\xEF\xBB\xBF甲|1X1|一|1000A0000500F87CEF03\r\n甲乙|1X1||AA\r\n");

    const Finished all = qx.Run({"db", "export", "--db", Arg(ours), "--out", Arg(qx.Folder() / "全部.txt")});
    EXPECT_EQ(all.Code, 0) << all.Err;
    EXPECT_EQ(FileText(qx.Folder() / "全部.txt"),
              "\xEF\xBB\xBF甲|1X1|一|1000A0000500F87CEF03\r\n乙|1X2||1000A0000500F87CEF04\r\n甲乙|1X1||AA\r\n");

    const std::string before = FileText(out);
    const Finished refused = qx.Run({"db", "export", "--db", Arg(ours), "--out", Arg(out)});
    EXPECT_EQ(refused.Code, 4);
    EXPECT_NE(refused.Err.find("文件已存在"), std::string::npos) << refused.Err;
    EXPECT_EQ(FileText(out), before);

    const Finished noOut = qx.Run({"db", "export", "--db", Arg(ours)});
    EXPECT_EQ(noOut.Code, 2);
    EXPECT_NE(noOut.Err.find("缺少选项“--out”"), std::string::npos) << noOut.Err;
}

// The first entry of each item stays, whatever the names of the later ones: 丙 is a copy of 甲 at
// another position. Only the lines of the copies go; the comment and the empty line between them
// remain. The dry run has to print the same lines as the real run, and a further run finds
// nothing.
TEST(CollectionCommandsTest, DedupeRemovesLaterCopiesOfAnItem) {
    const CliProcess qx;
    const std::string withCopies = std::string(kOurs) +
                                   "丙|1X1||1000a000054cf97cef03\r\n\r\n甲|1X1|一|1000A0000500F87CEF03\r\n丁|2X2||2000A0000500F8\r\n";
    const fs::path ours = qx.WriteFile("我的.txt", withCopies);
    const Finished listed = qx.Run({"db", "dedupe", "--db", Arg(ours), "--dry-run"});
    EXPECT_EQ(listed.Code, 0) << listed.Err;
    EXPECT_EQ(listed.Out, "remove\t丙\t1X1\t\t1000a000054cf97cef03\nremove\t甲\t1X1\t一\t1000A0000500F87CEF03\n");
    EXPECT_EQ(listed.Err, "将删除2件重复条目\n");
    EXPECT_EQ(FileText(ours), withCopies);

    const Finished removed = qx.Run({"db", "dedupe", "--db", Arg(ours)});
    EXPECT_EQ(removed.Code, 0) << removed.Err;
    EXPECT_EQ(removed.Out, listed.Out);
    const std::string after = std::string(kOurs) + "\r\n丁|2X2||2000A0000500F8\r\n";
    EXPECT_EQ(FileText(ours), after);

    const Finished none = qx.Run({"db", "dedupe", "--db", Arg(ours)});
    EXPECT_EQ(none.Code, 0) << none.Err;
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(FileText(ours), after);
}

// Each command's change is a step of the database's history: db undo takes back the newest,
// keeping what a text editor wrote since, and db redo brings it back.
TEST(CollectionCommandsTest, UndoAndRedoWalkTheHistoryOfEveryCommand) {
    const CliProcess qx;
    const fs::path ours = qx.WriteFile("我的.txt", kOurs);
    const Finished nothing = qx.Run({"db", "undo", "--db", Arg(ours)});
    EXPECT_EQ(nothing.Code, 4);
    EXPECT_NE(nothing.Err.find("没有可以撤销的修改"), std::string::npos) << nothing.Err;

    const fs::path theirs = qx.WriteFile("他的.txt", kTheirs);
    ASSERT_EQ(qx.Run({"db", "merge", Arg(theirs), "--db", Arg(ours)}).Code, 0);
    ASSERT_EQ(qx.Run({"db", "add", "--name", "戊", "--size", "1X1", "--data", "30", "--db", Arg(ours)}).Code, 0);
    const std::string added = std::string(kOurs) + "甲 (2)|2X3|盾|2000A0000500F8\r\n戊|1X1||30\r\n";
    ASSERT_EQ(FileText(ours), added);
    // A text editor puts a comment first.
    qx.WriteFile("我的.txt", "# 注释\r\n" + added);

    const Finished undone = qx.Run({"db", "undo", "--db", Arg(ours)});
    EXPECT_EQ(undone.Code, 0) << undone.Err;
    EXPECT_EQ(undone.Err, "已撤销：添加\n");
    EXPECT_EQ(qx.Run({"db", "undo", "--db", Arg(ours)}).Err, "已撤销：合并\n");
    EXPECT_EQ(FileText(ours), "# 注释\r\n" + std::string(kOurs));

    // Two steps were undone, 添加 and then 合并, so redo brings back the older one first and 戊 stays
    // out of the file.
    const Finished redone = qx.Run({"db", "redo", "--db", Arg(ours)});
    EXPECT_EQ(redone.Code, 0) << redone.Err;
    EXPECT_EQ(redone.Err, "已重做：合并\n");
    EXPECT_EQ(FileText(ours), "# 注释\r\n" + std::string(kOurs) + "甲 (2)|2X3|盾|2000A0000500F8\r\n");
    // The history is kept beside the stashes' backups of that data folder.
    EXPECT_TRUE(fs::exists(ours.parent_path() / "backups"));
}

// An outside change the history took as a step is named in Chinese when it is undone or redone.
TEST(CollectionCommandsTest, AnOutsideStepIsNamedInChinese) {
    const CliProcess qx;
    const fs::path ours = qx.WriteFile("我的.txt", kOurs);
    ASSERT_EQ(qx.Run({"db", "add", "--name", "戊", "--size", "1X1", "--data", "30", "--db", Arg(ours)}).Code, 0);
    qx.WriteFile("我的.txt", FileText(ours) + "己|1X1||31\r\n");  // a text editor adds a line
    ASSERT_EQ(qx.Run({"db", "add", "--name", "庚", "--size", "1X1", "--data", "32", "--db", Arg(ours)}).Code, 0);
    EXPECT_EQ(qx.Run({"db", "undo", "--db", Arg(ours)}).Err, "已撤销：添加\n");
    const Finished outside = qx.Run({"db", "undo", "--db", Arg(ours)});
    EXPECT_EQ(outside.Code, 0) << outside.Err;
    EXPECT_EQ(outside.Err, "已撤销：外部修改\n");
    EXPECT_EQ(FileText(ours), std::string(kOurs) + "戊|1X1||30\r\n");
    EXPECT_EQ(qx.Run({"db", "redo", "--db", Arg(ours)}).Err, "已重做：外部修改\n");
}

}  // namespace
