// qx7-stash diff: what differs between two states of a stash, record by record: added,
// removed, moved to another cell or changed, each named through the database as the list names
// it. Nothing is written, and no history is recorded.
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/stash_history.h"
#include "core/compare/stash_compare.h"
#include "core/files/file_io.h"
#include "core/identify/template_index.h"
#include "core/stash/stash_snapshot.h"
#include "document/messages.h"

namespace cli {
namespace {

struct LoadedStash {
    core::SnapshotPtr Stash;  // none when the file could not be read or does not load
    ExitCode Failure = ExitCode::Ok;
};

// The stash file at path, read whole and scanned, refused as list refuses it.
LoadedStash ReadLoaded(const std::filesystem::path& path, Streams& streams) {
    core::files::ReadResult read = core::files::ReadWholeFile(path);
    if (read.Error) {
        return {nullptr, Fail(streams, ExitCode::FileError, document::messages::CannotReadStash(Shown(path), read.Error))};
    }
    core::SnapshotPtr stash = core::MakeSnapshot(std::move(read.Bytes));
    const core::ScanResult& scan = stash->Scan;
    if (scan.Outcome != core::ScanOutcome::Loaded) {
        return {nullptr, Fail(streams, ExitCode::NotLoadable,
                              WhyNotLoaded(scan.Outcome, scan.HeaderCount, scan.FoundCount, path))};
    }
    return {std::move(stash), ExitCode::Ok};
}

core::ScannedStash ViewOf(const core::StashSnapshot& stash) { return {stash.Bytes, stash.Scan.Items}; }

// ---- text: one line a record ----

void AppendCell(std::string& out, const core::ComparedRecord& record) {
    AppendNumber(out, record.X);
    out += ',';
    AppendNumber(out, record.Y);
    out += '\t';
}

// kind, the record's cell, the cell it went to (a move) and its name.
void AppendLine(std::string& out, std::string_view kind, const core::ComparedRecord& record,
                const core::ComparedRecord* movedTo = nullptr) {
    out += kind;
    out += '\t';
    AppendCell(out, record);
    if (movedTo) AppendCell(out, *movedTo);
    out += record.Name;
    out += '\n';
}

void WriteText(const core::StashDifference& difference, Streams& streams) {
    std::string& out = streams.Out;
    for (const core::ComparedRecord& record : difference.Added) {
        AppendLine(out, "added", record);
        streams.FlushWhenLarge();
    }
    for (const core::ComparedRecord& record : difference.Removed) {
        AppendLine(out, "removed", record);
        streams.FlushWhenLarge();
    }
    for (const core::MovedRecord& moved : difference.Moved) {
        AppendLine(out, "moved", moved.From, &moved.To);
        streams.FlushWhenLarge();
    }
    for (const core::ChangedRecord& changed : difference.Changed) {
        AppendLine(out, "changed", changed.Before);
        streams.FlushWhenLarge();
    }
}

// ---- JSON: one object of four arrays ----

void AppendJsonRecord(std::string& out, const core::ComparedRecord& record) {
    out += "{\"x\": " + std::to_string(record.X) + ", \"y\": " + std::to_string(record.Y) + ", \"name\": ";
    AppendJsonString(out, record.Name);
    out += ", \"record\": " + std::to_string(record.Record) + '}';
}

// {"first": {...}, "second": {...}}
void AppendJsonPair(std::string& out, std::string_view first, const core::ComparedRecord& a, std::string_view second,
                    const core::ComparedRecord& b) {
    out += "{\"" + std::string(first) + "\": ";
    AppendJsonRecord(out, a);
    out += ", \"" + std::string(second) + "\": ";
    AppendJsonRecord(out, b);
    out += '}';
}

// "key": [ ... ], each element written by appendOne.
template <typename List, typename AppendOne>
void AppendJsonArray(Streams& streams, std::string_view key, const List& list, AppendOne appendOne) {
    std::string& out = streams.Out;
    out += '"';
    out += key;
    out += "\": [";
    for (std::size_t i = 0; i < list.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        appendOne(out, list[i]);
        streams.FlushWhenLarge();
    }
    out += list.empty() ? "]" : "\n]";
}

void WriteJson(const core::StashDifference& difference, Streams& streams) {
    streams.Out += '{';
    AppendJsonArray(streams, "added", difference.Added, AppendJsonRecord);
    streams.Out += ", ";
    AppendJsonArray(streams, "removed", difference.Removed, AppendJsonRecord);
    streams.Out += ", ";
    AppendJsonArray(streams, "moved", difference.Moved, [](std::string& out, const core::MovedRecord& moved) {
        AppendJsonPair(out, "from", moved.From, "to", moved.To);
    });
    streams.Out += ", ";
    AppendJsonArray(streams, "changed", difference.Changed, [](std::string& out, const core::ChangedRecord& changed) {
        AppendJsonPair(out, "before", changed.Before, "after", changed.After);
    });
    streams.Out += "}\n";
}

}  // namespace

ExitCode DiffStashes(const Invocation& invocation, const Context& context, Streams& streams) {
    // With --backup, the backup of the one file given is a and the file itself b.
    std::filesystem::path first = PathOf(invocation.Operands.at(0));
    std::filesystem::path second;
    if (const std::string* backup = invocation.Value("--backup")) {
        second = first;
        std::optional<std::filesystem::path> found = BackupOfStash(first, *backup, context, streams);
        if (!found) return ExitCode::Refused;
        first = std::move(*found);
    } else {
        second = PathOf(invocation.Operands.at(1));
    }
    const LoadedStash a = ReadLoaded(first, streams);
    if (!a.Stash) return a.Failure;
    const LoadedStash b = ReadLoaded(second, streams);
    if (!b.Stash) return b.Failure;
    const auto database = OpenDatabase(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;

    const core::EntryTable entries = database->Table();
    const core::TemplateIndex index = core::TemplateIndex::Build(entries);
    const core::StashDifference difference = core::CompareStashes(ViewOf(*a.Stash), ViewOf(*b.Stash), index, entries);
    if (invocation.Flags.contains("--json")) {
        WriteJson(difference, streams);
    } else {
        WriteText(difference, streams);
    }
    return ExitCode::Ok;
}

}  // namespace cli
