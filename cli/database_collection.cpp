// qx7-stash db merge, db export, db dedupe: another player's entries brought in, entries
// written out for another player, and entries that repeat an earlier item removed. Every
// change goes through the database's merging save.
#include <span>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/entry_text.h"
#include "core/database/collection.h"
#include "document/messages.h"
#include "document/other_database.h"

namespace cli {
namespace {

namespace messages = document::messages;

// Each entry on a line of its own after prefix and a tab, as db list writes entries.
void AppendTaggedLines(std::string& out, std::string_view prefix, std::span<const core::DatabaseEntry> entries) {
    // With the prefix "add" each line reads "add", a tab, then the entry's own columns, so a
    // script can pick lines by their first column.
    for (const core::DatabaseEntry& entry : entries) {
        out += prefix;
        out += '\t';
        AppendEntryLine(out, ViewOf(entry));
    }
}

// A JSON array of the entries, one to a line, as db list --json writes them.
void AppendJsonEntries(std::string& out, std::span<const core::DatabaseEntry> entries) {
    // An empty span gives "[]". No line end follows the closing bracket, because the merge places
    // two of these arrays inside one object.
    out += '[';
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        AppendJsonEntry(out, ViewOf(entries[i]));
    }
    out += entries.empty() ? "]" : "\n]";
}

}  // namespace

ExitCode MergeIntoDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    const bool dryRun = invocation.Flags.contains("--dry-run");
    // Theirs first: a file that cannot be read leaves this database untouched, not even created.
    const std::filesystem::path otherPath = PathOf(invocation.Operands.at(0));
    const document::OtherDatabase other = document::ReadOtherDatabase(otherPath);
    if (other.Error || other.NotText) {
        return Fail(streams, ExitCode::FileError, messages::CannotReadOtherDatabase(Shown(otherPath), other));
    }
    const auto database = OpenDatabaseEntries(invocation, context, streams, !dryRun);
    if (!database) return ExitCode::FileError;
    const core::MergePlan plan = core::PlanMerge(database->Table(), other.Entries);

    std::string& out = streams.Out;
    if (invocation.Flags.contains("--json")) {
        out += "{\"added\": ";
        AppendJsonEntries(out, plan.Added);
        out += ", \"skipped\": ";
        AppendJsonEntries(out, plan.Skipped);
        out += "}\n";
    } else {
        AppendTaggedLines(out, "add", plan.Added);
        AppendTaggedLines(out, "skip", plan.Skipped);
    }
    Fail(streams, ExitCode::Ok,
         messages::MergeSummary(static_cast<int>(plan.Added.size()), static_cast<int>(plan.Skipped.size())));
    if (dryRun) return ExitCode::Ok;
    return DatabaseSaved(streams, *database, database->AddMany(plan.Added, document::database_steps::kMerge));
}

ExitCode ExportFromDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    const std::string* out = invocation.Value("--out");
    // Asked before the database is opened, since opening can create database.txt.
    if (!out) return Fail(streams, ExitCode::Usage, QStringLiteral("缺少选项“--out”。"));
    const auto database = OpenDatabaseEntries(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;
    std::vector<core::DatabaseEntry> entries = database->Entries();
    if (const std::string* name = invocation.Value("--name")) {
        // Keeps names that contain the text, byte for byte and with case: "Ring" keeps "Ring" and
        // "Gold Ring" but drops "ring". An empty text keeps everything, and no match leaves an
        // empty list that still goes to ExportEntries.
        std::erase_if(entries, [&](const core::DatabaseEntry& entry) { return entry.Name.find(*name) == std::string::npos; });
    }
    const std::filesystem::path file = PathOf(*out);
    const core::files::FileError error = document::ExportEntries(file, entries);
    // A target that already exists gives Refused, so a script can tell it from a write that
    // failed.
    const ExitCode code = !error                                ? ExitCode::Ok
                          : document::ExportTargetExists(error) ? ExitCode::Refused
                                                                : ExitCode::FileError;
    // Success is reported here too: ExportOutcome words both results from the error and the number
    // of entries.
    return Fail(streams, code, messages::ExportOutcome(Shown(file), static_cast<int>(entries.size()), error));
}

ExitCode DedupeDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    const bool dryRun = invocation.Flags.contains("--dry-run");
    const auto database = OpenDatabaseEntries(invocation, context, streams, !dryRun);
    if (!database) return ExitCode::FileError;
    const core::EntryTable table = database->Table();
    const std::vector<std::size_t> duplicates = core::DuplicateEntries(table);
    std::vector<int> indices;
    indices.reserve(duplicates.size());
    for (const std::size_t index : duplicates) {
        streams.Out += "remove\t";
        AppendEntryLine(streams.Out, table[index]);
        indices.push_back(static_cast<int>(index));
    }
    Fail(streams, ExitCode::Ok, messages::DuplicatesToRemove(static_cast<int>(duplicates.size())));
    if (dryRun) return ExitCode::Ok;
    return DatabaseSaved(streams, *database, database->RemoveMany(indices, document::database_steps::kRemoveDuplicates));
}

}  // namespace cli
