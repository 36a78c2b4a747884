// The commands of qx7-stash, one function each; Run picks one.
#pragma once

#include "cli/run.h"

namespace cli {

// Every command here gets an invocation whose option names and operand counts the parser has
// checked. Whether a needed option is there, and whether its value makes sense, is left to the
// command.
ExitCode ListStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode FindInStashes(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode DiffStashes(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode ImportIntoStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode MoveInStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode RemoveFromStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode ArrangeStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode ClearStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode UndoStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode RedoStash(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode ShowStashHistory(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode RestoreStashBackup(const Invocation& invocation, const Context& context, Streams& streams);
// Opens for reading, yet a missing database.txt in the data folder is still created by the open.
ExitCode ListDatabase(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode AddToDatabase(const Invocation& invocation, const Context& context, Streams& streams);
// Changes one entry per call, the first whose name equals --name exactly; options not given leave
// their fields alone.
ExitCode EditDatabaseEntry(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode MergeIntoDatabase(const Invocation& invocation, const Context& context, Streams& streams);
// The parser does not know that --out is required, so the command itself answers a missing one
// with ExitCode::Usage.
ExitCode ExportFromDatabase(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode DedupeDatabase(const Invocation& invocation, const Context& context, Streams& streams);
// Undo and redo share one routine and return ExitCode::Refused when there is no step to take.
ExitCode UndoDatabase(const Invocation& invocation, const Context& context, Streams& streams);
ExitCode RedoDatabase(const Invocation& invocation, const Context& context, Streams& streams);

}  // namespace cli
