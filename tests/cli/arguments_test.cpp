// How qx7-stash takes its command line apart: commands, operands, options with and without
// values, and every kind of wrong usage.
#include <gtest/gtest.h>

#include "cli/arguments.h"

namespace {

using cli::Command;
using cli::ParseArguments;

// Runs two tables through ParseArguments: lines that must be accepted, with everything the parser
// should record, and lines that must be refused, with a part of the error text. An accepted row is
// compared in full, so an extra operand, value or flag fails as surely as a missing one. For
// example, list --json a.qxs --db d.txt must give the operand a.qxs, the value d.txt under --db
// and the flag --json.
struct Accepted {
    // Starts at the command word, without the program's name. The db commands take two words, such
    // as "db", "list".
    std::vector<std::string> arguments;
    Command command;
    // In the order given, which matters: find takes the text to look for first and the files after
    // it.
    std::vector<std::string> operands;
    // Keyed by the option's name with its dashes. "--db d.txt" and "--db=d.txt" end up the same.
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

TEST(ArgumentsTest, CommandsOperandsAndOptions) {
    // An option with a value takes the next argument even if it starts with a dash: --count -1
    // gives "-1". Values stay unsplit text, so "4,14" is one value. After "--", "-odd name.qxs" is
    // an operand. Options may stand before, between or after the operands. A request for help
    // beats everything else, even an unknown command, and leaves operands, values and flags empty.
    const std::vector<Accepted> cases = {
        {{"list", "a.qxs"}, Command::List, {"a.qxs"}, {}, {}},
        {{"list", "--json", "a.qxs", "--db", "d.txt"}, Command::List, {"a.qxs"}, {{"--db", "d.txt"}}, {"--json"}},
        {{"list", "a.qxs", "--db=有 空格.txt"}, Command::List, {"a.qxs"}, {{"--db", "有 空格.txt"}}, {}},
        {{"import", "a.qxs", "--data", "1000", "--size", "1X1", "--at", "0,0", "--count", "-1", "--dry-run"},
         Command::Import,
         {"a.qxs"},
         {{"--data", "1000"}, {"--size", "1X1"}, {"--at", "0,0"}, {"--count", "-1"}},
         {"--dry-run"}},
        {{"import", "--entry=伊斯", "--at", "1,2", "--", "-odd name.qxs"},
         Command::Import,
         {"-odd name.qxs"},
         {{"--entry", "伊斯"}, {"--at", "1,2"}},
         {}},
        {{"move", "a.qxs", "--offset", "14", "--to=-1,10", "--dry-run"},
         Command::Move,
         {"a.qxs"},
         {{"--offset", "14"}, {"--to", "-1,10"}},
         {"--dry-run"}},
        {{"remove", "--offset", "4,14", "a.qxs"}, Command::Remove, {"a.qxs"}, {{"--offset", "4,14"}}, {}},
        {{"find", "伊斯", "a.qxs", "b.qxs", "--json", "--db", "d.txt"},
         Command::Find,
         {"伊斯", "a.qxs", "b.qxs"},
         {{"--db", "d.txt"}},
         {"--json"}},
        {{"find", "--", "-x"}, Command::Find, {"-x"}, {}, {}},
        {{"diff", "a.qxs", "--json", "b.qxs", "--db", "d.txt"},
         Command::Diff,
         {"a.qxs", "b.qxs"},
         {{"--db", "d.txt"}},
         {"--json"}},
        {{"import", "a.qxs", "--entry", "伊斯", "--at", "0,0", "--free"},
         Command::Import,
         {"a.qxs"},
         {{"--entry", "伊斯"}, {"--at", "0,0"}},
         {"--free"}},
        {{"arrange", "a.qxs", "--dry-run", "--db", "d.txt"}, Command::Arrange, {"a.qxs"}, {{"--db", "d.txt"}}, {"--dry-run"}},
        {{"clear", "a.qxs"}, Command::Clear, {"a.qxs"}, {}, {}},
        {{"undo", "a.qxs"}, Command::Undo, {"a.qxs"}, {}, {}},
        {{"redo", "a.qxs"}, Command::Redo, {"a.qxs"}, {}, {}},
        {{"history", "a.qxs", "--json"}, Command::History, {"a.qxs"}, {}, {"--json"}},
        {{"restore", "a.qxs", "--backup", "b.qxs"}, Command::Restore, {"a.qxs"}, {{"--backup", "b.qxs"}}, {}},
        {{"diff", "--backup=b.qxs", "a.qxs", "--json"}, Command::Diff, {"a.qxs"}, {{"--backup", "b.qxs"}}, {"--json"}},
        {{"db", "list", "--json"}, Command::DbList, {}, {}, {"--json"}},
        {{"db", "add", "--name", "n", "--size", "1X1", "--data", "", "--description", "d"},
         Command::DbAdd,
         {},
         {{"--name", "n"}, {"--size", "1X1"}, {"--data", ""}, {"--description", "d"}},
         {}},
        {{"db", "merge", "他的.txt", "--dry-run", "--json", "--db", "d.txt"},
         Command::DbMerge,
         {"他的.txt"},
         {{"--db", "d.txt"}},
         {"--dry-run", "--json"}},
        {{"db", "export", "--out", "x.txt", "--name", "甲"}, Command::DbExport, {}, {{"--out", "x.txt"}, {"--name", "甲"}}, {}},
        {{"db", "dedupe", "--dry-run"}, Command::DbDedupe, {}, {}, {"--dry-run"}},
        {{"list", "a.qxs", "--help"}, Command::Help, {}, {}, {}},
        {{"nonsense", "-h"}, Command::Help, {}, {}, {}},
        {{"--version"}, Command::Version, {}, {}, {}},
    };
    for (const Accepted& c : cases) {
        // Rows have no names, so a failure prints the argument list instead.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const cli::ParsedArguments parsed = ParseArguments(c.arguments);
        // Fatal, because the lines below dereference Parsed; the error text tells why the row was
        // refused.
        ASSERT_TRUE(parsed.Parsed) << parsed.UsageError;
        EXPECT_EQ(parsed.Parsed->Which, c.command);
        EXPECT_EQ(parsed.Parsed->Operands, c.operands);
        EXPECT_EQ(parsed.Parsed->Values, c.values);
        EXPECT_EQ(parsed.Parsed->Flags, c.flags);
    }
}

TEST(ArgumentsTest, WrongUsageSaysWhatIsWrong) {
    // An option is checked against its command: --free is accepted for import above but refused
    // for move here. The number of files for diff depends on --backup: without it two are needed
    // and a third is surplus, with it one is enough, so b.qxs is the surplus argument in that row.
    // A repeated option is refused whether or not it takes a value, and --json before the command
    // is read as the command itself.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "缺少命令"},
        {{"show", "a.qxs"}, "未知的命令：“show”"},
        {{"db"}, "缺少子命令"},
        {{"db", "remove"}, "未知的命令：“db remove”"},
        {{"list"}, "缺少文件名"},
        {{"find"}, "命令“find”缺少要查找的文本"},
        {{"arrange"}, "命令“arrange”缺少文件名"},
        {{"diff", "a.qxs"}, "命令“diff”缺少文件名"},
        {{"diff", "a.qxs", "b.qxs", "c.qxs"}, "多余的参数：“c.qxs”"},
        {{"diff", "a.qxs", "b.qxs", "--backup", "c.qxs"}, "多余的参数：“b.qxs”"},
        {{"diff", "--backup", "c.qxs"}, "命令“diff”缺少文件名"},
        {{"history"}, "命令“history”缺少文件名"},
        {{"restore", "a.qxs", "--backup"}, "选项“--backup”缺少取值"},
        {{"history", "a.qxs", "--backup", "c.qxs"}, "没有选项“--backup”"},
        {{"arrange", "a.qxs", "b.qxs"}, "多余的参数：“b.qxs”"},
        {{"arrange", "a.qxs", "--to", "1,1"}, "没有选项“--to”"},
        {{"move", "a.qxs", "--free"}, "没有选项“--free”"},
        {{"list", "a.qxs", "b.qxs"}, "多余的参数：“b.qxs”"},
        {{"db", "list", "a.qxs"}, "多余的参数：“a.qxs”"},
        {{"db", "merge"}, "命令“db merge”缺少文件名"},
        {{"db", "merge", "a.txt", "b.txt"}, "多余的参数：“b.txt”"},
        {{"db", "export", "x.txt"}, "多余的参数：“x.txt”"},
        {{"db", "dedupe", "--json"}, "没有选项“--json”"},
        {{"list", "a.qxs", "--count", "3"}, "没有选项“--count”"},
        {{"clear", "a.qxs", "--json"}, "没有选项“--json”"},
        {{"remove", "a.qxs", "--to", "1,1"}, "没有选项“--to”"},
        {{"move", "a.qxs", "--offset", "4", "--offset", "14"}, "选项“--offset”重复出现"},
        {{"move", "--offset", "4", "--to", "1,1"}, "命令“move”缺少文件名"},
        {{"list", "a.qxs", "--db"}, "选项“--db”缺少取值"},
        {{"list", "a.qxs", "--json=yes"}, "选项“--json”不带取值"},
        {{"list", "a.qxs", "--json", "--json"}, "选项“--json”重复出现"},
        {{"--json", "list", "a.qxs"}, "未知的命令：“--json”"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const cli::ParsedArguments parsed = ParseArguments(arguments);
        // Not fatal: the error text can be read even if the line was wrongly accepted, and the
        // remaining rows still run.
        EXPECT_FALSE(parsed.Parsed);
        // Only a part has to occur, so the message may say more around it, such as the command's
        // name before "缺少文件名".
        EXPECT_NE(parsed.UsageError.find(message), std::string::npos) << parsed.UsageError;
    }
}

}  // namespace
