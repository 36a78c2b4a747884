// qx7-stash list: the scan of a stash file, as tab-separated text or as JSON, each record
// named through the database as the tool's list names it.
#include <array>
#include <string_view>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/stash_pieces.h"
#include "core/identify/template_index.h"
#include "core/stash/stash_file.h"
#include "document/messages.h"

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

// The record's template (MakeItemTemplate of its hex), from its hex already in out at hexStart:
// a copy of the text with the position neutralised, cheaper than encoding the bytes again.
void AppendTemplateOfHex(std::size_t hexStart, std::size_t hexSize, std::string& out) {
    const std::size_t start = out.size();
    out.append(out, hexStart, hexSize);
    if (hexSize < 14) return;  // no record is this short; nothing to neutralise
    out[start + 10] = '0';
    out[start + 11] = '0';
    out[start + 13] = '8';
}

class Naming {
public:
    Naming(const core::TemplateIndex& index, const core::EntryTable& entries) : index_(index), entries_(entries) {
        // An entry's template is as long as its data's bytes: records of other lengths need no
        // hash, which spares most of them when the database knows few items.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string_view data = entries[i].Data;
            if (data.size() % 2 != 0) continue;
            const std::size_t length = data.size() / 2;
            if (length >= lengths_.size()) lengths_.resize(length + 1);
            lengths_[length] = true;
        }
    }

    std::optional<core::EntryView> EntryOf(std::span<const std::uint8_t> record) const {
        if (record.size() >= lengths_.size() || !lengths_[record.size()]) return std::nullopt;
        const std::optional<std::size_t> found = index_.Find(record);
        return found ? std::optional(entries_[*found]) : std::nullopt;
    }

private:
    const core::TemplateIndex& index_;
    const core::EntryTable& entries_;
    std::vector<bool> lengths_;  // true at the byte length of some entry's data
};

void AppendTextHead(const StashWalk& walk, std::string& out) {
    out += OutcomeName(walk.Outcome);
    out += '\t';
    if (walk.Outcome != core::ScanOutcome::BadMark) AppendNumber(out, walk.HeaderCount);
    out += '\t';
    AppendNumber(out, static_cast<std::int64_t>(walk.FoundCount));
    out += '\n';
}

// The fields both formats share, each after its label: cell, offset, size and hex.
using PlaceLabels = std::array<std::string_view, 5>;
constexpr PlaceLabels kTextLabels = {"", "\t", "\t", "\t", "\t"};
constexpr PlaceLabels kJsonLabels = {"{\"x\": ", ", \"y\": ", ", \"offset\": ", ", \"size\": ", ", \"hex\": \""};

void AppendPlace(const core::StashItem& item, std::span<const std::uint8_t> record, const PlaceLabels& labels,
                 std::string& out) {
    const std::int64_t numbers[] = {item.X, item.Y, static_cast<std::int64_t>(item.Offset),
                                    static_cast<std::int64_t>(item.Size)};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        out += labels[i];
        AppendNumber(out, numbers[i]);
    }
    out += labels[4];
    core::AppendHex(record, out);
}

void AppendTextRecord(const core::StashItem& item, std::span<const std::uint8_t> record, const Naming& naming,
                      std::string& out) {
    AppendPlace(item, record, kTextLabels, out);
    out += '\t';
    if (const std::optional<core::EntryView> entry = naming.EntryOf(record)) out += entry->Name;
    out += '\n';
}

void AppendJsonHead(const StashWalk& walk, std::string& out) {
    out += "{\"outcome\": \"";
    out += OutcomeName(walk.Outcome);
    out += "\", \"header_count\": ";
    if (walk.Outcome == core::ScanOutcome::BadMark) {
        out += "null";
    } else {
        AppendNumber(out, walk.HeaderCount);
    }
    out += ", \"found_count\": ";
    AppendNumber(out, static_cast<std::int64_t>(walk.FoundCount));
    out += ", \"records\": [";
}

void AppendJsonRecord(const core::StashItem& item, std::span<const std::uint8_t> record, const Naming& naming,
                      bool first, std::string& out) {
    const std::optional<core::EntryView> entry = naming.EntryOf(record);
    out += first ? "\n" : ",\n";
    AppendPlace(item, record, kJsonLabels, out);
    const std::size_t hexSize = 2 * record.size();
    const std::size_t hexStart = out.size() - hexSize;
    out += "\", \"template\": \"";
    AppendTemplateOfHex(hexStart, hexSize, out);
    out += "\", \"name\": ";
    AppendJsonStringOrNull(out, entry ? std::optional<std::string_view>(entry->Name) : std::nullopt);
    out += ", \"footprint\": ";
    AppendJsonStringOrNull(out, entry ? std::optional<std::string_view>(entry->Size) : std::nullopt);
    out += '}';
}

}  // namespace

ExitCode ListStash(const Invocation& invocation, const Context& context, Streams& streams) {
    // The file is read a piece at a time, twice (see StashPieces): no copy of it is kept, and
    // unlike the window a listing records nothing in the history.
    const std::filesystem::path path = PathOf(invocation.Operands.at(0));
    core::files::FileError error;
    StashPieces stash = StashPieces::Open(path, error);
    if (error) return Fail(streams, ExitCode::FileError, document::messages::CannotReadStash(Shown(path), error));
    const auto database = OpenDatabase(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;

    const core::EntryTable entries = database->Table();
    const core::TemplateIndex index = core::TemplateIndex::Build(entries);
    const Naming naming(index, entries);
    const StashWalk& walk = stash.First();
    const bool json = invocation.Flags.contains("--json");
    std::string& out = streams.Out;
    if (json) {
        AppendJsonHead(walk, out);
    } else {
        AppendTextHead(walk, out);
    }
    // The records a script gets: those the scan found, for the outcomes that have them.
    bool readAsFirst = true;
    bool first = true;
    if (walk.Outcome == core::ScanOutcome::Loaded || walk.Outcome == core::ScanOutcome::CountMismatch) {
        readAsFirst = stash.WalkAgain([&](const core::StashItem& item, std::span<const std::uint8_t> record) {
            if (json) {
                AppendJsonRecord(item, record, naming, first, out);
            } else {
                AppendTextRecord(item, record, naming, out);
            }
            first = false;
            streams.FlushWhenLarge();
        });
    }
    if (json) out += first ? "]}\n" : "\n]}\n";
    if (!readAsFirst) {
        return Fail(streams, ExitCode::FileError,
                    QStringLiteral("无法读取文件：%1\n读取中途出错，或文件正被其他程序修改：上面列出的内容可能不完整或前后不一致，请再运行一次。")
                        .arg(Shown(path)));
    }
    if (walk.Outcome == core::ScanOutcome::Loaded) return ExitCode::Ok;
    // What was found is printed all the same, for a script that wants to look closer.
    return Fail(streams, ExitCode::NotLoadable, WhyNotLoaded(walk.Outcome, walk.HeaderCount, walk.FoundCount, path));
}

}  // namespace cli
