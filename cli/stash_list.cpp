// qx7-stash list: the scan of a stash file, as tab-separated text or as JSON, each record
// named through the database as the tool's list names it.
#include <string_view>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "core/identify/template_index.h"
#include "core/stash/stash_file.h"

namespace cli {
namespace {

std::string_view OutcomeName(core::ScanOutcome outcome) {
    switch (outcome) {
        case core::ScanOutcome::Loaded: return "Loaded";
        case core::ScanOutcome::BadMark: return "BadMark";
        case core::ScanOutcome::BadFirstRecord: return "BadFirstRecord";
        case core::ScanOutcome::CountMismatch: return "CountMismatch";
    }
    return "";
}

// The records a script gets: those the scan found, for the outcomes that have them.
std::span<const core::StashItem> ListedItems(const core::ScanResult& scan) {
    const bool found = scan.Outcome == core::ScanOutcome::Loaded || scan.Outcome == core::ScanOutcome::CountMismatch;
    return found ? std::span<const core::StashItem>(scan.Items) : std::span<const core::StashItem>();
}

// The record's template (MakeItemTemplate of its hex), written as its hex is.
void AppendTemplateHex(std::span<const std::uint8_t> record, std::string& out) {
    const std::size_t start = out.size();
    core::AppendHex(record, out);
    if (out.size() - start < 14) return;  // no record is this short; nothing to neutralise
    out[start + 10] = '0';
    out[start + 11] = '0';
    out[start + 13] = '8';
}

struct Naming {
    const core::TemplateIndex& Index;
    const std::vector<core::DatabaseEntry>& Entries;

    const core::DatabaseEntry* EntryOf(std::span<const std::uint8_t> record) const {
        const std::optional<std::size_t> found = Index.Find(record);
        return found ? &Entries[*found] : nullptr;
    }
};

void AppendText(const core::StashSnapshot& stash, const Naming& naming, Streams& streams) {
    std::string& out = streams.Out;
    const core::ScanResult& scan = stash.Scan;
    out += OutcomeName(scan.Outcome);
    out += '\t';
    if (scan.Outcome != core::ScanOutcome::BadMark) AppendNumber(out, scan.HeaderCount);
    out += '\t';
    AppendNumber(out, static_cast<std::int64_t>(scan.FoundCount));
    out += '\n';
    for (const core::StashItem& item : ListedItems(scan)) {
        const std::span<const std::uint8_t> record = core::ItemBytes(stash.Bytes, item);
        AppendNumber(out, item.X);
        out += '\t';
        AppendNumber(out, item.Y);
        out += '\t';
        AppendNumber(out, static_cast<std::int64_t>(item.Offset));
        out += '\t';
        AppendNumber(out, static_cast<std::int64_t>(item.Size));
        out += '\t';
        core::AppendHex(record, out);
        out += '\t';
        if (const core::DatabaseEntry* entry = naming.EntryOf(record)) out += entry->Name;
        out += '\n';
        streams.FlushWhenLarge();
    }
}

void AppendJson(const core::StashSnapshot& stash, const Naming& naming, Streams& streams) {
    std::string& out = streams.Out;
    const core::ScanResult& scan = stash.Scan;
    out += "{\"outcome\": \"";
    out += OutcomeName(scan.Outcome);
    out += "\", \"header_count\": ";
    if (scan.Outcome == core::ScanOutcome::BadMark) {
        out += "null";
    } else {
        AppendNumber(out, scan.HeaderCount);
    }
    out += ", \"found_count\": ";
    AppendNumber(out, static_cast<std::int64_t>(scan.FoundCount));
    out += ", \"records\": [";
    bool first = true;
    for (const core::StashItem& item : ListedItems(scan)) {
        const std::span<const std::uint8_t> record = core::ItemBytes(stash.Bytes, item);
        const core::DatabaseEntry* entry = naming.EntryOf(record);
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"x\": ";
        AppendNumber(out, item.X);
        out += ", \"y\": ";
        AppendNumber(out, item.Y);
        out += ", \"offset\": ";
        AppendNumber(out, static_cast<std::int64_t>(item.Offset));
        out += ", \"size\": ";
        AppendNumber(out, static_cast<std::int64_t>(item.Size));
        out += ", \"hex\": \"";
        core::AppendHex(record, out);
        out += "\", \"template\": \"";
        AppendTemplateHex(record, out);
        out += "\", \"name\": ";
        AppendJsonStringOrNull(out, entry ? std::optional<std::string_view>(entry->Name) : std::nullopt);
        out += ", \"footprint\": ";
        AppendJsonStringOrNull(out, entry ? std::optional<std::string_view>(entry->Size) : std::nullopt);
        out += '}';
        streams.FlushWhenLarge();
    }
    out += first ? "]}\n" : "\n]}\n";
}

// Why a file that is no loadable stash was not loaded, as the window says it, with the detail a
// script's user needs to tell the outcomes apart.
QString WhyNotLoaded(const core::ScanResult& scan, const std::filesystem::path& path) {
    const QString file = Shown(path);
    switch (scan.Outcome) {
        case core::ScanOutcome::Loaded: break;
        case core::ScanOutcome::BadMark:
            return QStringLiteral("格式错误：%1\n文件头不是“JM”，这不是共享仓库文件。").arg(file);
        case core::ScanOutcome::BadFirstRecord:
            return QStringLiteral("格式错误：%1\n文件头之后不是一件物品的开头。").arg(file);
        case core::ScanOutcome::CountMismatch:
            return QStringLiteral("格式错误：%1\n文件头记录有%2件物品，实际找到%3件。")
                .arg(file)
                .arg(scan.HeaderCount)
                .arg(static_cast<qulonglong>(scan.FoundCount));
    }
    return {};
}

}  // namespace

ExitCode ListStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    const auto database = OpenDatabase(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;

    const std::vector<core::DatabaseEntry> entries = database->Entries();
    const core::TemplateIndex index = core::TemplateIndex::Build(entries);
    const core::StashSnapshot& snapshot = *stash->Snapshot();
    if (invocation.Flags.contains("--json")) {
        AppendJson(snapshot, Naming{index, entries}, streams);
    } else {
        AppendText(snapshot, Naming{index, entries}, streams);
    }
    if (snapshot.Scan.Outcome == core::ScanOutcome::Loaded) return ExitCode::Ok;
    // What was found is printed all the same, for a script that wants to look closer.
    return Fail(streams, ExitCode::NotLoadable, WhyNotLoaded(snapshot.Scan, stash->Path()));
}

}  // namespace cli
