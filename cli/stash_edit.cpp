// qx7-stash move and remove: records of the stash, named by their offsets as list prints them,
// moved to another cell or cut out as the window does, through the same write path; or only
// shown with --dry-run.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/stash_changes.h"
#include "core/edit/record_edit.h"
#include "document/messages.h"

namespace cli {
namespace {

namespace messages = document::messages;

// What the messages of one of the two commands say: "无法" + Action, as the window says it, and
// Undone on the line after a refusal.
struct EditWords {
    QString Action;
    QString Undone;
};

const EditWords& MoveWords() {
    static const EditWords words{messages::kMoveAction, QStringLiteral("未移动，文件保持不变。")};
    return words;
}

const EditWords& RemoveWords() {
    static const EditWords words{messages::kRemoveAction, QStringLiteral("未删除，文件保持不变。")};
    return words;
}

ExitCode Refuse(Streams& streams, const EditWords& words, const QString& why) {
    return Fail(streams, ExitCode::Refused, why + '\n' + words.Undone);
}

// An offset as given, and its value: a whole number, optionally negative. Numbers past the
// range of 64 bits are held at its ends; like a negative one, they name no record.
struct GivenNumber {
    std::string_view Text;
    std::int64_t Value;
};

std::optional<GivenNumber> ParseWhole(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (const char c : digits) {
        const int digit = c - '0';
        value = value > (kMost - digit) / 10 ? kMost : value * 10 + digit;
    }
    return GivenNumber{text, negative ? -value : value};
}

// "X,Y", each a whole number. A cell off the grid is for the edit to refuse, so that it is told
// apart from a typing error; values beyond int are held at its ends, off the grid all the same.
struct GivenCell {
    int X;
    int Y;
};

std::optional<GivenCell> ParseTo(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<GivenNumber> x = ParseWhole(text.substr(0, comma));
    const std::optional<GivenNumber> y = ParseWhole(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    const auto toInt = [](std::int64_t value) {
        return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    return GivenCell{toInt(x->Value), toInt(y->Value)};
}

// --offset: one number, or where several are allowed a comma-separated list of them.
std::optional<std::vector<GivenNumber>> ReadOffsets(const Invocation& invocation, Streams& streams, bool several,
                                                    ExitCode& failure) {
    const std::string* given = invocation.Value("--offset");
    if (!given) {
        failure = Fail(streams, ExitCode::Usage, QStringLiteral("缺少选项“--offset”。"));
        return std::nullopt;
    }
    std::vector<GivenNumber> offsets;
    std::string_view rest = *given;
    while (true) {
        const std::size_t comma = several ? rest.find(',') : std::string_view::npos;
        const std::optional<GivenNumber> offset = ParseWhole(rest.substr(0, comma));
        if (!offset) {
            failure = Fail(streams, ExitCode::Usage,
                           several ? QStringLiteral("“--offset”应为整数，多个偏移以逗号分隔。")
                                   : QStringLiteral("“--offset”应为一个整数。"));
            return std::nullopt;
        }
        offsets.push_back(*offset);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return offsets;
}

// The stash FILE, when it loads; nothing (after the message, with failure set) otherwise.
std::unique_ptr<document::StashDocument> OpenLoaded(const Invocation& invocation, const Context& context,
                                                    Streams& streams, const EditWords& words, ExitCode& failure) {
    auto stash = OpenStash(invocation, context, streams);
    if (!stash) {
        failure = ExitCode::FileError;
        return nullptr;
    }
    if (stash->Snapshot()->Scan.Outcome != core::ScanOutcome::Loaded) {
        failure = RefuseUnloadable(streams, words.Action, stash->Path());
        return nullptr;
    }
    return stash;
}

// The index of each offset's record in the scan; nothing (after the message) when an offset is
// not where a record of the file starts.
std::optional<std::vector<std::size_t>> FindRecords(const core::ScanResult& scan, const std::vector<GivenNumber>& offsets,
                                                    Streams& streams, const EditWords& words, ExitCode& failure) {
    std::vector<std::size_t> records;
    records.reserve(offsets.size());
    for (const GivenNumber& offset : offsets) {
        const auto found = std::ranges::lower_bound(scan.Items, static_cast<std::uint64_t>(std::max<std::int64_t>(offset.Value, 0)),
                                                    {}, &core::StashItem::Offset);
        if (offset.Value < 0 || found == scan.Items.end() || found->Offset != static_cast<std::uint64_t>(offset.Value)) {
            failure = Refuse(streams, words,
                             QStringLiteral("偏移%1处不是该文件中一件物品的开头（“list”列出每件物品的偏移）。")
                                 .arg(QString::fromUtf8(offset.Text.data(), static_cast<qsizetype>(offset.Text.size()))));
            return std::nullopt;
        }
        records.push_back(static_cast<std::size_t>(found - scan.Items.begin()));
    }
    return records;
}

// Why core::MoveRecords or core::RemoveRecords refused the edit, in the window's words.
ExitCode RefuseEdit(Streams& streams, const EditWords& words, core::EditRefusal refusal) {
    return Refuse(streams, words, messages::EditRefusalMessage(refusal).value_or(QString()));
}

void AppendTab(std::string& out, std::int64_t value) {
    out += '\t';
    AppendNumber(out, value);
}

}  // namespace

ExitCode MoveInStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const EditWords& words = MoveWords();
    ExitCode failure = ExitCode::Ok;
    const std::optional<std::vector<GivenNumber>> offsets = ReadOffsets(invocation, streams, false, failure);
    if (!offsets) return failure;
    const std::string* to = invocation.Value("--to");
    if (!to) return Fail(streams, ExitCode::Usage, QStringLiteral("缺少选项“--to”。"));
    const std::optional<GivenCell> cell = ParseTo(*to);
    if (!cell) return Fail(streams, ExitCode::Usage, QStringLiteral("“--to”应为X,Y，X和Y为整数。"));

    const auto stash = OpenLoaded(invocation, context, streams, words, failure);
    if (!stash) return failure;
    const core::SnapshotPtr snapshot = stash->Snapshot();
    const std::optional<std::vector<std::size_t>> records = FindRecords(snapshot->Scan, *offsets, streams, words, failure);
    if (!records) return failure;
    const core::StashItem& item = snapshot->Scan.Items[records->front()];
    const core::RecordMove moves[] = {{records->front(), cell->X, cell->Y}};

    if (invocation.Flags.contains("--dry-run")) {
        const core::EditResult built = core::MoveRecords(snapshot->Bytes, snapshot->Scan, moves);
        if (built.Refusal != core::EditRefusal::None) return RefuseEdit(streams, words, built.Refusal);
        // move, the cell it is at, its offset, the cell it would go to
        streams.Out += "move";
        AppendTab(streams.Out, item.X);
        AppendTab(streams.Out, item.Y);
        AppendTab(streams.Out, static_cast<std::int64_t>(item.Offset));
        AppendTab(streams.Out, cell->X);
        AppendTab(streams.Out, cell->Y);
        streams.Out += '\n';
        return ExitCode::Ok;
    }
    const document::EditOutcome outcome = stash->Move(moves);
    if (outcome.Refusal != core::EditRefusal::None) return RefuseEdit(streams, words, outcome.Refusal);
    return ReportCommit(streams, words.Action, stash->Path(), outcome.Commit);
}

ExitCode RemoveFromStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const EditWords& words = RemoveWords();
    ExitCode failure = ExitCode::Ok;
    const std::optional<std::vector<GivenNumber>> offsets = ReadOffsets(invocation, streams, true, failure);
    if (!offsets) return failure;

    const auto stash = OpenLoaded(invocation, context, streams, words, failure);
    if (!stash) return failure;
    const core::SnapshotPtr snapshot = stash->Snapshot();
    const std::optional<std::vector<std::size_t>> records = FindRecords(snapshot->Scan, *offsets, streams, words, failure);
    if (!records) return failure;

    if (invocation.Flags.contains("--dry-run")) {
        const core::EditResult built = core::RemoveRecords(snapshot->Bytes, snapshot->Scan, *records);
        if (built.Refusal != core::EditRefusal::None) return RefuseEdit(streams, words, built.Refusal);
        // Each record once, in file order: remove, its cell, offset, size and bytes.
        std::vector<std::size_t> listed = *records;
        std::ranges::sort(listed);
        listed.erase(std::ranges::unique(listed).begin(), listed.end());
        for (const std::size_t record : listed) {
            const core::StashItem& item = snapshot->Scan.Items[record];
            streams.Out += "remove";
            AppendTab(streams.Out, item.X);
            AppendTab(streams.Out, item.Y);
            AppendTab(streams.Out, static_cast<std::int64_t>(item.Offset));
            AppendTab(streams.Out, static_cast<std::int64_t>(item.Size));
            streams.Out += '\t';
            core::AppendHex(core::ItemBytes(snapshot->Bytes, item), streams.Out);
            streams.Out += '\n';
        }
        return ExitCode::Ok;
    }
    const document::EditOutcome outcome = stash->Remove(*records);
    if (outcome.Refusal != core::EditRefusal::None) return RefuseEdit(streams, words, outcome.Refusal);
    return ReportCommit(streams, words.Action, stash->Path(), outcome.Commit);
}

}  // namespace cli
