/*
 * Turns the words after the program's name into an Invocation or a usage error. ParseArguments
 * first looks for help and version, then joins the command's name and finds its CommandShape in a
 * fixed table. That shape decides how the remaining words are sorted into operands, flags and
 * option values, and how many operands must be there at the end. The first problem met ends the
 * parse through Usage. Values are stored as text; the commands read them later through Has and
 * Value.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cli {
namespace {

// The views here point at string literals, which live as long as the program. An option found in
// neither list is refused, so a command can see a new option only after it is entered in its row.
struct CommandShape {
    std::string_view Name;                        // as typed: "list", "db add"
    Command Which;
    int Operands;                                 // how many operands it needs (FILE)
    bool MoreOperands;                            // and takes any number after those (find's FILEs)
    std::vector<std::string_view> Flags;          // options without a value
    std::vector<std::string_view> ValueOptions;   // options that take one
};

// The array's size must follow the number of rows: one row too many does not compile, and one too
// few leaves a shape with an empty Name, which an empty command word would match.
const std::array<CommandShape, 20>& Shapes() {
    static const std::array<CommandShape, 20> shapes = {{
        {"list", Command::List, 1, false, {"--json"}, {"--db"}},
        {"find", Command::Find, 1, true, {"--json"}, {"--db"}},
        {"diff", Command::Diff, 2, false, {"--json"}, {"--db", "--backup"}},
        {"import", Command::Import, 1, false, {"--dry-run", "--free"}, {"--data", "--entry", "--size", "--at", "--count", "--db"}},
        {"move", Command::Move, 1, false, {"--dry-run"}, {"--offset", "--to"}},
        {"remove", Command::Remove, 1, false, {"--dry-run"}, {"--offset"}},
        {"arrange", Command::Arrange, 1, false, {"--dry-run"}, {"--db"}},
        {"clear", Command::Clear, 1, false, {}, {}},
        {"undo", Command::Undo, 1, false, {}, {}},
        {"redo", Command::Redo, 1, false, {}, {}},
        {"history", Command::History, 1, false, {"--json"}, {}},
        {"restore", Command::Restore, 1, false, {}, {"--backup"}},
        {"db list", Command::DbList, 0, false, {"--json"}, {"--db"}},
        {"db add", Command::DbAdd, 0, false, {}, {"--name", "--size", "--data", "--description", "--db"}},
        {"db merge", Command::DbMerge, 1, false, {"--dry-run", "--json"}, {"--db"}},
        {"db export", Command::DbExport, 0, false, {}, {"--out", "--name", "--db"}},
        {"db dedupe", Command::DbDedupe, 0, false, {"--dry-run"}, {"--db"}},
        {"db edit", Command::DbEdit, 0, false, {}, {"--name", "--new-name", "--size", "--description", "--data", "--db"}},
        {"db undo", Command::DbUndo, 0, false, {}, {"--db"}},
        {"db redo", Command::DbRedo, 0, false, {}, {"--db"}},
    }};
    return shapes;
}

bool Contains(const std::vector<std::string_view>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// An empty Parsed marks the failure, so callers test that and not the message.
ParsedArguments Usage(std::string message) { return {std::nullopt, std::move(message)}; }

std::string Quoted(std::string_view text) { return "“" + std::string(text) + "”"; }

}  // namespace

// Null means the option was not given; "--db=" gives a pointer to an empty string instead. The
// pointer leads into Values, so it lasts only as long as this invocation.
const std::string* Invocation::Value(const std::string& option) const {
    const auto found = Values.find(option);
    return found == Values.end() ? nullptr : &found->second;
}

ParsedArguments ParseArguments(const std::vector<std::string>& arguments) {
    // Help and version win over everything else, wherever they stand before "--".
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        // Words are compared whole, without knowing which are option values: "db add --name
        // --help" shows the help, while "--name=--help" passes as a name.
        if (argument == "--help" || argument == "-h") return {Invocation{Command::Help, {}, {}, {}}, {}};
        if (argument == "--version") return {Invocation{Command::Version, {}, {}, {}}, {}};
    }
    if (arguments.empty()) return Usage("缺少命令。");

    // The command comes first; "db" takes the next word as part of its name.
    std::size_t next = 1;
    std::string name = arguments[0];
    if (name == "db") {
        if (arguments.size() < 2) return Usage("“db”后缺少子命令（list、add、edit、merge、export 或 dedupe）。");
        name += " " + arguments[1];
        next = 2;
    }
    const auto& shapes = Shapes();
    const auto shape = std::find_if(shapes.begin(), shapes.end(), [&](const CommandShape& s) { return s.Name == name; });
    if (shape == shapes.end()) return Usage("未知的命令：" + Quoted(name) + "。");

    Invocation invocation{shape->Which, {}, {}, {}};
    bool optionsEnded = false;
    for (std::size_t i = next; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // An empty word and a lone "-" count as operands. The size test must stand before front(),
        // which may not be called on an empty string.
        if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            invocation.Operands.push_back(argument);
            continue;
        }
        std::string option = argument;
        std::optional<std::string> value;
        // Only the first "=" splits, so "--db=a=b" gives "--db" the value "a=b". The value is
        // copied out before resize cuts it off.
        if (const std::size_t equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        if (invocation.Has(option)) return Usage("选项" + Quoted(option) + "重复出现。");
        if (Contains(shape->Flags, option)) {
            if (value) return Usage("选项" + Quoted(option) + "不带取值。");
            invocation.Flags.insert(option);
        } else if (Contains(shape->ValueOptions, option)) {
            if (!value) {
                if (i + 1 >= arguments.size()) return Usage("选项" + Quoted(option) + "缺少取值。");
                // The next word is taken whatever it looks like, even "--" or "-5", and ++i keeps
                // the loop from reading it again.
                value = arguments[++i];
            }
            invocation.Values.emplace(option, std::move(*value));
        } else {
            return Usage("命令" + Quoted(name) + "没有选项" + Quoted(option) + "。");
        }
    }
    // A backup stands in for diff's first file.
    const bool againstBackup = shape->Which == Command::Diff && invocation.Has("--backup");
    // With --backup diff needs 2 - 1 = 1 operand. No other command is lowered, so the unsigned
    // subtraction cannot wrap below zero.
    const std::size_t wanted = static_cast<std::size_t>(shape->Operands) - (againstBackup ? 1 : 0);
    if (invocation.Operands.size() < wanted) {
        // For find the one required operand is the text, so a find without any FILE passes here.
        return Usage("命令" + Quoted(name) + (shape->Which == Command::Find ? "缺少要查找的文本。" : "缺少文件名。"));
    }
    if (invocation.Operands.size() > wanted && !shape->MoreOperands) {
        // Index wanted is the first surplus operand: "list a b" wants 1, so Operands[1], "b", is
        // named.
        return Usage("多余的参数：" + Quoted(invocation.Operands[wanted]) + "。");
    }
    return {std::move(invocation), {}};
}

}  // namespace cli
