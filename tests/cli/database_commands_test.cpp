// qx7-stash's database commands: the entries in file order, entries added through the merging
// save, and fields the file cannot hold refused before anything is written.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_process.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::Finished;
using cli_testing::FileText;

TEST(DatabaseCommandsTest, ListsTheSeedAndAddsThroughTheMergingSave) {
    const CliProcess qx;
    const Finished seeded = qx.Run({"db", "list"});
    EXPECT_EQ(seeded.Code, 0) << seeded.Err;
    EXPECT_EQ(seeded.Out, "伊斯\t1X1\t6号符文\t1000A0000500F87CEF03\n");

    const Finished added = qx.Run({"db", "add", "--name", "盾 牌", "--size", "2x3", "--data", "1000a0000500f8",
                                   "--description", "“引号” \\"});
    EXPECT_EQ(added.Code, 0) << added.Err;
    EXPECT_EQ(FileText(qx.Database()),
              "伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n盾 牌|2X3|“引号” \\|1000a0000500f8\r\n");

    const Finished json = qx.Run({"db", "list", "--json"});
    EXPECT_EQ(json.Code, 0) << json.Err;
    const QJsonArray entries = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).array();
    ASSERT_EQ(entries.size(), 2) << json.Out;
    const QJsonObject shield = entries[1].toObject();
    EXPECT_EQ(shield["name"].toString(), QStringLiteral("盾 牌"));
    EXPECT_EQ(shield["size"].toString(), "2X3");
    EXPECT_EQ(shield["description"].toString(), QStringLiteral("“引号” \\"));
    EXPECT_EQ(shield["data"].toString(), "1000a0000500f8");
}

TEST(DatabaseCommandsTest, AnotherDatabaseFileGivenByPath) {
    const CliProcess qx;
    const fs::path other = qx.WriteFile("我的 数据库.txt", "甲|1X2|说明|1000A0000500F8\n乙|2X2||1000A0000500F8\n");
    const Finished listed = qx.Run({"db", "list", "--db", Arg(other)});
    EXPECT_EQ(listed.Code, 0) << listed.Err;
    EXPECT_EQ(listed.Out, "甲\t1X2\t说明\t1000A0000500F8\n乙\t2X2\t\t1000A0000500F8\n");
    EXPECT_FALSE(fs::exists(qx.Database()));

    EXPECT_EQ(qx.Run({"db", "add", "--db", Arg(other), "--name", "丙", "--size", "1X1", "--data", ""}).Code, 0);
    EXPECT_EQ(FileText(other), "甲|1X2|说明|1000A0000500F8\r\n乙|2X2||1000A0000500F8\r\n丙|1X1||\r\n");
}

// Lines are read as they were written: LF lines appended to a CR LF file, and LF lines that an
// earlier save ended with CR LF, are entries like the others.
TEST(DatabaseCommandsTest, LinesWithOtherLineEndsAreListedAndKept) {
    const CliProcess qx;
    const fs::path mixed = qx.WriteFile("mixed.txt", "甲|1X1||AA\r\n乙|1X1||BB\n丙|1X1||CC\n");
    const fs::path earlier = qx.WriteFile("earlier.txt", "甲|1X1||AA\n乙|1X1||BB\n\r\n丙|1X1||CC\r\n");
    for (const fs::path& file : {mixed, earlier}) {
        SCOPED_TRACE(file.filename().string());
        const Finished listed = qx.Run({"db", "list", "--db", Arg(file)});
        EXPECT_EQ(listed.Code, 0) << listed.Err;
        EXPECT_EQ(listed.Out, "甲\t1X1\t\tAA\n乙\t1X1\t\tBB\n丙\t1X1\t\tCC\n");
        EXPECT_EQ(qx.Run({"db", "add", "--db", Arg(file), "--name", "丁", "--size", "1X1", "--data", "DD"}).Code, 0);
        const std::string saved = FileText(file);
        EXPECT_NE(saved.find("甲|1X1||AA\r\n乙|1X1||BB\r\n"), std::string::npos) << saved;
        EXPECT_TRUE(saved.ends_with("丙|1X1||CC\r\n丁|1X1||DD\r\n")) << saved;
    }
}

// A database another program saved in UTF-16: nothing is listed as if it were empty, and
// nothing is written over it.
TEST(DatabaseCommandsTest, AFileInUtf16IsRefusedAndLeftAsItIs) {
    const CliProcess qx;
    const std::string utf16("\xFF\xFE" "a\0|\0" "1\0X\0" "1\0|\0|\0A\0A\0\r\0\n\0", 24);
    const fs::path file = qx.WriteFile("utf16.txt", utf16);
    for (const QStringList& command : {QStringList{"db", "list"}, QStringList{"db", "add", "--name", "b", "--size", "1X1", "--data", "00"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Finished run = qx.Run(command + QStringList{"--db", Arg(file)});
        EXPECT_EQ(run.Code, 1);
        EXPECT_NE(run.Err.find("文件不是能按行读取的文本（可能是UTF-16编码）"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(FileText(file), utf16);
    }
}

TEST(DatabaseCommandsTest, RefusedEntriesWriteNothing) {
    struct Case {
        const char* name;
        QStringList options;
        int code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"bar in the name", {"--name", "a|b", "--size", "1X1", "--data", "00"}, 4, "“名称”中含有“|”"},
        {"line feed in the description",
         {"--name", "a", "--size", "1X1", "--data", "00", "--description", "x\ny"}, 4, "“描述”中含有换行"},
        {"carriage return in the data", {"--name", "a", "--size", "1X1", "--data", "00\r"}, 4, "“数据”中含有换行"},
        // A TAB or any other control character would split the tab-separated lists.
        {"tab in the description", {"--name", "a", "--size", "1X1", "--data", "00", "--description", "x\ty"}, 4,
         "“描述”中含有制表符或其他控制字符"},
        {"escape in the name", {"--name", "a\x1B[31m", "--size", "1X1", "--data", "00"}, 4,
         "“名称”中含有制表符或其他控制字符"},
        {"delete in the data", {"--name", "a", "--size", "1X1", "--data", "00\x7F"}, 4, "“数据”中含有制表符或其他控制字符"},
        {"unknown size", {"--name", "a", "--size", "3X3", "--data", "00"}, 4, "占位大小“3X3”"},
        {"odd data", {"--name", "a", "--size", "1X1", "--data", "ABC"}, 4, "偶数个十六进制"},
        {"data not hex", {"--name", "a", "--size", "1X1", "--data", "GG"}, 4, "偶数个十六进制"},
        {"no name", {"--size", "1X1", "--data", "00"}, 2, "缺少选项“--name”"},
    };
    const CliProcess qx;
    ASSERT_EQ(qx.Run({"db", "list"}).Code, 0);  // the seed file
    const std::string before = FileText(qx.Database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished refused = qx.Run(QStringList{"db", "add"} + c.options);
        EXPECT_EQ(refused.Code, c.code);
        EXPECT_NE(refused.Err.find(c.message), std::string::npos) << refused.Err;
        EXPECT_EQ(FileText(qx.Database()), before);
    }
}

}  // namespace
