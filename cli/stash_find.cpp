// qx7-stash find: the database entries and the records of stash files that match a text, as
// the window's search boxes match them. Nothing is written, and no history is recorded.
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/entry_text.h"
#include "cli/json_text.h"
#include "core/files/file_io.h"
#include "core/search/item_search.h"
#include "core/stash/stash_snapshot.h"
#include "document/messages.h"

namespace cli {
namespace {

// Where the matches go: tab-separated lines, or the two arrays of one JSON object.
class FindOutput {
public:
    FindOutput(std::string& out, bool json) : out_(out), json_(json) {
        if (json_) out_ += "{\"entries\": [";
    }

    void Entry(const core::EntryView& entry) {
        if (!json_) return AppendEntryLine(out_, entry);
        Separate();
        AppendJsonEntry(out_, entry);
    }

    void RecordsFollow() {
        if (json_) out_ += first_ ? "], \"records\": [" : "\n], \"records\": [";
        first_ = true;
    }

    // file, cell, offset and name (none for a record no entry names)
    void Record(const std::string& file, const core::StashItem& item, std::optional<std::string_view> name) {
        if (json_) {
            Separate();
            out_ += "{\"file\": ";
            AppendJsonString(out_, file);
            out_ += ", \"x\": ";
            AppendNumber(out_, item.X);
            out_ += ", \"y\": ";
            AppendNumber(out_, item.Y);
            out_ += ", \"offset\": ";
            AppendNumber(out_, static_cast<std::int64_t>(item.Offset));
            out_ += ", \"name\": ";
            AppendJsonStringOrNull(out_, name);
            out_ += '}';
            return;
        }
        out_ += file;
        for (const std::int64_t number : {std::int64_t{item.X}, std::int64_t{item.Y}, static_cast<std::int64_t>(item.Offset)}) {
            out_ += '\t';
            AppendNumber(out_, number);
        }
        out_ += '\t';
        out_ += name.value_or("");
        out_ += '\n';
    }

    void End() {
        if (json_) out_ += first_ ? "]}\n" : "\n]}\n";
    }

private:
    void Separate() {
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
    }

    std::string& out_;
    bool json_;
    bool first_ = true;
};

// The matching records of one stash file; the exit code of its failure, after the message.
ExitCode FindInFile(const std::string& file, const core::SearchQuery& query, const core::EntryTable& entries,
                    FindOutput& output, Streams& streams) {
    const std::filesystem::path path = PathOf(file);
    core::files::ReadResult read = core::files::ReadWholeFile(path);
    if (read.Error) return Fail(streams, ExitCode::FileError, document::messages::CannotReadStash(Shown(path), read.Error));
    const core::SnapshotPtr stash = core::MakeSnapshot(std::move(read.Bytes));
    if (stash->Scan.Outcome != core::ScanOutcome::Loaded) {
        return Fail(streams, ExitCode::NotLoadable,
                    QStringLiteral("格式错误：%1\n这不是可以载入的共享仓库文件，未在其中查找。").arg(Shown(path)));
    }
    const core::GridLayout layout = LayoutOf(*stash, entries);
    const std::vector<std::uint8_t> matches =
        core::SearchIndex::ForRecords(stash->Bytes, stash->Scan.Items, layout, entries).Match(query);
    for (std::size_t r = 0; r < matches.size(); ++r) {
        if (!matches[r]) continue;
        const std::optional<std::size_t> entry = layout.EntryOf(r);
        output.Record(file, stash->Scan.Items[r], entry ? std::optional(entries[*entry].Name) : std::nullopt);
        streams.FlushWhenLarge();
    }
    return ExitCode::Ok;
}

}  // namespace

ExitCode FindInStashes(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto database = OpenDatabase(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;
    const core::EntryTable entries = database->Table();
    const core::SearchQuery query = core::PrepareQuery(invocation.Operands.front());

    FindOutput output(streams.Out, invocation.Flags.contains("--json"));
    const std::vector<std::uint8_t> matches = core::SearchIndex::ForEntries(entries).Match(query);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i]) output.Entry(entries[i]);
    }
    output.RecordsFollow();
    // Every file is searched; the first failure gives the exit code.
    ExitCode result = ExitCode::Ok;
    for (std::size_t f = 1; f < invocation.Operands.size(); ++f) {
        const ExitCode code = FindInFile(invocation.Operands[f], query, entries, output, streams);
        if (result == ExitCode::Ok) result = code;
    }
    output.End();
    return result;
}

}  // namespace cli
