// qx7-stash arrange: the stash tidied as the window's tidy-up does it, records that overlap or
// reach past the grid's edge moved to free cells as one undo step, or only shown with --dry-run.
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/stash_changes.h"
#include "core/arrange/tidy_plan.h"
#include "document/messages.h"

namespace cli {
namespace {

namespace messages = document::messages;

// The record's offset, name and cell, each after a tab but the first.
void AppendRecord(std::string& out, const core::StashItem& item, const core::GridLayout& layout, std::size_t record,
                  const core::EntryTable& entries) {
    AppendNumber(out, static_cast<std::int64_t>(item.Offset));
    out += '\t';
    if (const std::optional<std::size_t> entry = layout.EntryOf(record)) out += entries[*entry].Name;
    for (const int coordinate : {item.X, item.Y}) {
        out += '\t';
        AppendNumber(out, coordinate);
    }
}

// Each move (offset, name, cell, new cell), then the records that stay for want of room and
// those off the grid, each line named by its kind.
void PrintPlan(const core::TidyPlan& plan, const core::StashSnapshot& stash, const core::GridLayout& layout,
               const core::EntryTable& entries, std::string& out) {
    for (const core::RecordMove& move : plan.Moves) {
        AppendRecord(out, stash.Scan.Items[move.Record], layout, move.Record, entries);
        for (const int coordinate : {move.X, move.Y}) {
            out += '\t';
            AppendNumber(out, coordinate);
        }
        out += '\n';
    }
    for (const auto& [kind, records] : {std::pair{"noroom\t", &plan.NoRoom}, std::pair{"offgrid\t", &plan.OffGrid}}) {
        for (const std::size_t record : *records) {
            out += kind;
            AppendRecord(out, stash.Scan.Items[record], layout, record, entries);
            out += '\n';
        }
    }
}

ExitCode RefuseArrange(Streams& streams, core::EditRefusal refusal) {
    return Fail(streams, ExitCode::Refused,
                messages::EditRefusalMessage(refusal).value_or(QString()) + QStringLiteral("\n未整理，文件保持不变。"));
}

QString StayingNote(const core::TidyPlan& plan) {
    if (plan.NoRoom.empty()) return {};
    return QStringLiteral("%1件物品没有空位，留在原处。").arg(plan.NoRoom.size());
}

}  // namespace

ExitCode ArrangeStash(const Invocation& invocation, const Context& context, Streams& streams) {
    const auto stash = OpenStash(invocation, context, streams);
    if (!stash) return ExitCode::FileError;
    const core::SnapshotPtr snapshot = stash->Snapshot();
    if (snapshot->Scan.Outcome != core::ScanOutcome::Loaded) {
        return RefuseUnloadable(streams, messages::kArrangeAction, stash->Path());
    }
    const auto database = OpenDatabase(invocation, context, streams, false);
    if (!database) return ExitCode::FileError;
    const core::EntryTable entries = database->Table();
    const core::GridLayout layout = LayoutOf(*snapshot, entries);
    const core::TidyPlan plan = core::PlanTidy(layout);

    if (invocation.Flags.contains("--dry-run")) {
        const core::EditResult built = core::MoveRecords(snapshot->Bytes, snapshot->Scan, plan.Moves);
        if (built.Refusal != core::EditRefusal::None) return RefuseArrange(streams, built.Refusal);
        PrintPlan(plan, *snapshot, layout, entries, streams.Out);
        return ExitCode::Ok;
    }
    if (plan.Empty()) {
        const QString note = StayingNote(plan);
        return Fail(streams, ExitCode::Ok,
                    QStringLiteral("无需整理：没有可以移动的物品，文件保持不变。") + (note.isEmpty() ? QString() : '\n' + note));
    }
    const document::EditOutcome outcome = stash->Arrange(plan.Moves);
    if (outcome.Refusal != core::EditRefusal::None) return RefuseArrange(streams, outcome.Refusal);
    const ExitCode written = ReportCommit(streams, messages::kArrangeAction, stash->Path(), outcome.Commit);
    if (written == ExitCode::Ok && !plan.NoRoom.empty()) Fail(streams, ExitCode::Ok, StayingNote(plan));
    return written;
}

}  // namespace cli
