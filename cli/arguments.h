// The command line of qx7-stash, taken apart: which command, its operands and its options.
// Knows the shape of each command (which options it takes, which need a value); what the
// values mean is for the command itself.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli {

enum class Command { Help, Version, List, Find, Diff, Import, Move, Remove, Arrange, Clear, Undo, Redo, History, Restore, DbList, DbAdd,
                     DbMerge, DbExport, DbDedupe, DbEdit, DbUndo, DbRedo };

struct Invocation {
    Command Which = Command::Help;
    std::vector<std::string> Operands;            // the FILE of the stash commands (diff's two, one with --backup); find's TEXT and FILEs; db merge's OTHER
    std::map<std::string, std::string> Values;    // "--db" -> "path"
    std::set<std::string> Flags;                  // "--json", "--dry-run"

    bool Has(const std::string& option) const { return Flags.contains(option) || Values.contains(option); }
    const std::string* Value(const std::string& option) const;
};

struct ParsedArguments {
    std::optional<Invocation> Parsed;
    std::string UsageError;  // in Chinese; set when Parsed is empty
};

// arguments: everything after the program's name, as UTF-8. "--name value" and "--name=value"
// both give a value; "--" ends the options, so that a file name may start with "-". "--help"
// or "-h" anywhere asks for the help, "--version" for the version.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

}  // namespace cli
