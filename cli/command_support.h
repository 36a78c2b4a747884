// What the commands of qx7-stash share: paths from the command line, messages on standard
// error, and the stash and the database opened as the tool opens them.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/run.h"
#include "core/grid/grid_layout.h"
#include "core/stash/stash_file.h"
#include "document/item_database.h"
#include "document/stash_document.h"

namespace cli {

// A path given on the command line (UTF-8).
std::filesystem::path PathOf(const std::string& argument);
// A path as a message shows it.
QString Shown(const std::filesystem::path& path);

// Appends message and a line end to standard error and gives back code.
ExitCode Fail(Streams& streams, ExitCode code, const QString& message);

// Why a stash file whose scan ended in outcome (not Loaded) was not loaded, as the window says
// it, with the detail a script's user needs to tell the outcomes apart.
QString WhyNotLoaded(core::ScanOutcome outcome, int headerCount, std::uint64_t foundCount, const std::filesystem::path& path);

// The stash FILE, read, its history's summaries naming records through the database when it
// reads; nothing (after the message) when the stash is missing or unreadable.
std::unique_ptr<document::StashDocument> OpenStash(const Invocation& invocation, const Context& context,
                                                   Streams& streams);

// The database of --db, or database.txt of the data folder (created with its seed entry when
// missing, as the tool does at start-up). A --db file must exist. Nothing (after the message)
// when it cannot be read, or when forWriting and it cannot be written.
std::unique_ptr<document::ItemDatabase> OpenDatabase(const Invocation& invocation, const Context& context,
                                                     Streams& streams, bool forWriting);

// The database opened as OpenDatabase opens it, for the database commands: having said what
// start-up found that they cannot go on with (a file that is no text) or should know (a save
// a kill stopped).
std::unique_ptr<document::ItemDatabase> OpenDatabaseEntries(const Invocation& invocation, const Context& context,
                                                            Streams& streams, bool forWriting);

// What a database command ends with after its save: Ok when saved (saying on standard error
// when its step missed the history), NotDurable when written but not confirmed on disk (a
// script must not write it again), FileError when nothing was written, each with its message.
ExitCode DatabaseSaved(Streams& streams, const document::ItemDatabase& database, const document::SaveError& error);

// The grid layout of a loaded stash's records, named through entries as the window names them.
core::GridLayout LayoutOf(const core::StashSnapshot& stash, const core::EntryTable& entries);

}  // namespace cli
