// qx7-stash's database commands: the entries in file order, entries added through the merging
// save, entries edited in place, and fields the file cannot hold refused before anything is written.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <string>

#include "cli_process.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::Finished;
using cli_testing::FileText;

// The test writes no database itself, so the first list shows the entry the program starts with.
// Adding turns the size 2x3 into 2X3 but keeps the data in lower case as given. Quotes and
// backslash stand unescaped in the file, and in JSON they must come back unchanged after parsing.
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

// With --db the data folder's own database is not even created. The file starts with LF line ends,
// and the save that adds 丙 rewrites all of them as CR LF. Empty data is accepted: zero digits are
// an even number of them.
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
    // Here the line of 乙 ends with LF and is followed by a bare CR LF, which reads as an empty
    // line and must not be listed as an entry.
    const fs::path earlier = qx.WriteFile("earlier.txt", "甲|1X1||AA\n乙|1X1||BB\n\r\n丙|1X1||CC\r\n");
    for (const fs::path& file : {mixed, earlier}) {
        SCOPED_TRACE(file.filename().string());
        const Finished listed = qx.Run({"db", "list", "--db", Arg(file)});
        EXPECT_EQ(listed.Code, 0) << listed.Err;
        EXPECT_EQ(listed.Out, "甲\t1X1\t\tAA\n乙\t1X1\t\tBB\n丙\t1X1\t\tCC\n");
        EXPECT_EQ(qx.Run({"db", "add", "--db", Arg(file), "--name", "丁", "--size", "1X1", "--data", "DD"}).Code, 0);
        const std::string saved = FileText(file);
        // Two separate checks, because the second file has an empty line between 乙 and 丙: they
        // leave open whether a save keeps it, but require the order and CR LF after each entry.
        EXPECT_NE(saved.find("甲|1X1||AA\r\n乙|1X1||BB\r\n"), std::string::npos) << saved;
        EXPECT_TRUE(saved.ends_with("丙|1X1||CC\r\n丁|1X1||DD\r\n")) << saved;
    }
}

// A database another program saved in UTF-16: nothing is listed as if it were empty, and
// nothing is written over it.
TEST(DatabaseCommandsTest, AFileInUtf16IsRefusedAndLeftAsItIs) {
    const CliProcess qx;
    // The length is given because the string holds zero bytes; without it the text would end after
    // three bytes. It is 2 for the leading mark plus 11 characters of two bytes each, 24 in all.
    const std::string utf16("\xFF\xFE" "a\0|\0" "1\0X\0" "1\0|\0|\0A\0A\0\r\0\n\0", 24);
    const fs::path file = qx.WriteFile("utf16.txt", utf16);
    // One command that only reads and one that would save: the add has to fail while reading,
    // before it could replace the file with its single new entry.
    for (const QStringList& command : {QStringList{"db", "list"}, QStringList{"db", "add", "--name", "b", "--size", "1X1", "--data", "00"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Finished run = qx.Run(command + QStringList{"--db", Arg(file)});
        EXPECT_EQ(run.Code, 1);
        EXPECT_NE(run.Err.find("文件不是能按行读取的文本（可能是UTF-16编码）"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(FileText(file), utf16);
    }
}

// A refused command's code and reason, and the database file left as it was.
struct Refusal {
    // The options are appended to the command under test, name only labels the case in a failure,
    // and message is a part of the error output, not the whole of it.
    const char* name;
    QStringList options;
    int code;
    const char* message;
};

// The database must exist before the call, since its content is read once and compared after every
// case. As the cases share one file, comparing inside the loop ties an unwanted write to the case
// that made it.
void ExpectRefused(const CliProcess& qx, const QStringList& command, const fs::path& database,
                   const std::vector<Refusal>& cases) {
    const std::string before = FileText(database);
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished refused = qx.Run(command + c.options);
        EXPECT_EQ(refused.Code, c.code);
        EXPECT_NE(refused.Err.find(c.message), std::string::npos) << refused.Err;
        EXPECT_EQ(refused.Out, "");
        EXPECT_EQ(FileText(database), before);
    }
}

// Each case breaks one rule, and the messages also fix the order of the checks: "00\r" is not an
// even run of hex digits either, yet the line break is what gets reported. Code 4 stands for a
// value that is refused, code 2 for an option that is missing altogether.
TEST(DatabaseCommandsTest, RefusedEntriesWriteNothing) {
    const std::vector<Refusal> cases = {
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
    ExpectRefused(qx, {"db", "add"}, qx.Database(), cases);
}

// db edit changes the given fields of the first entry of that name, on its own line; the other
// lines stay as they were.
TEST(DatabaseCommandsTest, EditsTheFirstEntryOfThatNameInPlace) {
    // printed is the entry's line on standard output after the edit, saved the whole file.
    struct Case {
        const char* name;
        QStringList options;
        const char* printed;
        const char* saved;
    };
    // Two entries are called 乙, so the expected files show that the second, with data CC, is left
    // alone.
    const std::string file = "# 我的物品\r\n甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n乙|1X1|重|CC\r\n";
    const std::vector<Case> cases = {
        {"every field", {"--new-name", "丙 丁", "--size", "1x2", "--description", "新", "--data", "0a0B"},
         "丙 丁\t1X2\t新\t0a0B\n", "# 我的物品\r\n甲|1X1|一|AA\r\n丙 丁|1X2|新|0a0B\r\n乙|1X1|重|CC\r\n"},
        {"the description only", {"--description", ""}, "乙\t2X2\t\tBB\n",
         "# 我的物品\r\n甲|1X1|一|AA\r\n乙|2X2||BB\r\n乙|1X1|重|CC\r\n"},
    };
    const CliProcess qx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that the second one does not start from the result of the
        // first.
        const fs::path database = qx.WriteFile("edit.txt", file);
        // An option that is absent keeps its field, while one given as an empty text clears it:
        // --description "" turns 二 into nothing and leaves 2X2 and BB. The new values follow the
        // rules of db add, so 1x2 is stored as 1X2 and 0a0B keeps its letter case.
        const Finished edited = qx.Run(QStringList{"db", "edit", "--db", Arg(database), "--name", "乙"} + c.options);
        EXPECT_EQ(edited.Code, 0) << edited.Err;
        EXPECT_EQ(edited.Out, c.printed);
        EXPECT_EQ(FileText(database), c.saved);
    }
}

// Nothing to change writes nothing: the file keeps even its LF line ends, which any save ends
// with CR LF.
TEST(DatabaseCommandsTest, AnEditThatChangesNothingWritesNothing) {
    const CliProcess qx;
    const std::string file = "甲|1X1|一|AA\n乙|2X2|二|BB\n";
    const fs::path database = qx.WriteFile("same.txt", file);
    // The second set names the values the entry already has. 2x2 equals the stored 2X2 only once
    // its case is adjusted, so the comparison has to come after that step. Both runs succeed and
    // print the entry, and they can share one file because neither writes it.
    for (const QStringList& options : {QStringList{}, QStringList{"--size", "2x2", "--description", "二", "--data", "BB"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const Finished run = qx.Run(QStringList{"db", "edit", "--db", Arg(database), "--name", "乙"} + options);
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Out, "乙\t2X2\t二\tBB\n");
        EXPECT_EQ(FileText(database), file);
    }
}

// The rules for field values are the same as for adding. A name that no entry has is a refusal
// with code 4, since the command itself was complete; leaving out --name gives code 2 before any
// entry is looked for.
TEST(DatabaseCommandsTest, RefusedEditsWriteNothing) {
    const std::vector<Refusal> cases = {
        {"bar in the new name", {"--name", "甲", "--new-name", "a|b"}, 4, "“名称”中含有“|”"},
        {"line feed in the description", {"--name", "甲", "--description", "x\ny"}, 4, "“描述”中含有换行"},
        {"tab in the new name", {"--name", "甲", "--new-name", "a\tb"}, 4, "“名称”中含有制表符或其他控制字符"},
        {"unknown size", {"--name", "甲", "--size", "3X3"}, 4, "占位大小“3X3”"},
        {"odd data", {"--name", "甲", "--data", "ABC"}, 4, "偶数个十六进制"},
        {"data not hex", {"--name", "甲", "--data", "GG"}, 4, "偶数个十六进制"},
        {"no such entry", {"--name", "丙", "--description", "x"}, 4, "没有名为“丙”的条目"},
        {"no name", {"--description", "x"}, 2, "缺少选项“--name”"},
    };
    const CliProcess qx;
    const fs::path database = qx.WriteFile("refused.txt", "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n");
    // --db is part of the command here, so each case adds only the options it is about.
    ExpectRefused(qx, {"db", "edit", "--db", Arg(database)}, database, cases);
}

// How often line stands in text as a whole line.
int CountLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (std::size_t at = 0; (at = text.find(line + "\r\n", at)) != std::string::npos; at += line.size()) {
        if (at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
}

void Append(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary | std::ios::app) << text; }

// Another program appends a line before each undo and redo of an added entry, past the 1,000
// lines of file the edit search follows: each undo takes the entry out, each redo puts one back.
TEST(DatabaseCommandsTest, UndoAndRedoBetweenAppendsNeverCopyAnEntry) {
    const CliProcess qx;
    const std::string entry = "盾|2X3||2000A0000500F8";
    ASSERT_EQ(qx.Run({"db", "add", "--name", "盾", "--size", "2x3", "--data", "2000A0000500F8"}).Code, 0);
    std::string appended;
    for (int i = 0; i < 1000; ++i) appended += "外部" + std::to_string(i) + "|1X1||00\r\n";
    Append(qx.Database(), appended);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Append(qx.Database(), "又一行" + std::to_string(round) + "|1X1||00\r\n");
        const Finished undone = qx.Run({"db", "undo"});
        EXPECT_EQ(undone.Code, 0) << undone.Err;
        EXPECT_EQ(undone.Err, "已撤销：添加\n");
        EXPECT_EQ(CountLines(FileText(qx.Database()), entry), 0);
        const Finished redone = qx.Run({"db", "redo"});
        EXPECT_EQ(redone.Code, 0) << redone.Err;
        EXPECT_EQ(redone.Err, "已重做：添加\n");
        EXPECT_EQ(CountLines(FileText(qx.Database()), entry), 1);
    }
    const std::string text = FileText(qx.Database());
    EXPECT_EQ(CountLines(text, "外部999|1X1||00"), 1);
    EXPECT_EQ(CountLines(text, "又一行3|1X1||00"), 1);
}

// The same entry added twice, then moved by another program among more lines than the merge
// can match: which copy the undo should take out cannot be told, so it takes out none, says so
// and leaves the history where it was.
TEST(DatabaseCommandsTest, AnUndoWhoseChangeTheFileNoLongerShowsIsRefused) {
    const CliProcess qx;
    const fs::path database = qx.WriteFile("数据库.txt", "甲|1X1||AA\r\n");
    const QStringList add = {"db", "add", "--db", Arg(database), "--name", "盾", "--size", "2x3", "--data", "20"};
    ASSERT_EQ(qx.Run(add).Code, 0);
    ASSERT_EQ(qx.Run(add).Code, 0);
    std::string moved = "甲|1X1||AA\r\n";
    for (int i = 0; i < 600; ++i) moved += "前" + std::to_string(i) + "|1X1||00\r\n";
    moved += "盾|2X3||20\r\n";
    for (int i = 0; i < 600; ++i) moved += "后" + std::to_string(i) + "|1X1||00\r\n";
    moved += "盾|2X3||20\r\n末|1X1||00\r\n";
    qx.WriteFile("数据库.txt", moved);

    for (int attempt = 0; attempt < 2; ++attempt) {
        const Finished refused = qx.Run({"db", "undo", "--db", Arg(database)});
        EXPECT_EQ(refused.Code, 4);
        EXPECT_EQ(refused.Err, "无法撤销“添加”：文件中已找不到这一步的修改\n");
        EXPECT_EQ(FileText(database), moved);
    }
    EXPECT_EQ(qx.Run({"db", "redo", "--db", Arg(database)}).Code, 4);  // the cursor did not move
}

// A text editor already took the entry out (and added one of its own, so that the file is not
// the state before the step, which would read as a step that never reached the file): the undo
// has nothing to write and says so, not that it took the change back; the step is still passed,
// so that redo brings the entry back.
TEST(DatabaseCommandsTest, AnUndoWithNothingLeftToWriteSaysSo) {
    const CliProcess qx;
    const fs::path database = qx.WriteFile("数据库.txt", "甲|1X1||AA\r\n");
    ASSERT_EQ(qx.Run({"db", "add", "--db", Arg(database), "--name", "盾", "--size", "2x3", "--data", "20"}).Code, 0);
    qx.WriteFile("数据库.txt", "甲|1X1||AA\r\n乙|1X1||BB\r\n");

    const Finished undone = qx.Run({"db", "undo", "--db", Arg(database)});
    EXPECT_EQ(undone.Code, 0) << undone.Err;
    EXPECT_EQ(undone.Err, "无需撤销“添加”：文件中已没有这一步的修改\n");
    EXPECT_EQ(FileText(database), "甲|1X1||AA\r\n乙|1X1||BB\r\n");
    const Finished redone = qx.Run({"db", "redo", "--db", Arg(database)});
    EXPECT_EQ(redone.Err, "已重做：添加\n");
    EXPECT_EQ(FileText(database), "甲|1X1||AA\r\n乙|1X1||BB\r\n盾|2X3||20\r\n");
}

}  // namespace
