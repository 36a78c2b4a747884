// qx7-stash db undo, db redo: the item database's history, the one the window walks, each step
// merged into the file as it is now through the database's own save.
#include "cli/command_support.h"
#include "cli/commands.h"
#include "document/messages.h"
#include "document/step_summary.h"

namespace cli {
namespace {

ExitCode TakeStep(const Invocation& invocation, const Context& context, Streams& streams, bool undo) {
    const auto database = OpenDatabaseEntries(invocation, context, streams, true);
    if (!database) return ExitCode::FileError;
    const document::StepOutcome outcome = undo ? database->Undo() : database->Redo();
    // Written but not confirmed on disk is said too, as every database command says it.
    if (outcome.Error) return DatabaseSaved(streams, *database, outcome.Error);
    const QString label = document::LabelShown(outcome.Label);
    const QString notTaken = document::messages::DatabaseStepNotTaken(undo, label, outcome);
    if (outcome.Refusal != document::StepRefusal::None) return Fail(streams, ExitCode::Refused, notTaken);
    if (!notTaken.isEmpty()) {
        streams.Err += notTaken.toStdString() + '\n';
        return ExitCode::Ok;
    }
    if (!outcome.Taken) {
        const QString none = undo ? QStringLiteral("没有可以撤销的修改：%1") : QStringLiteral("没有可以重做的修改：%1");
        return Fail(streams, ExitCode::Refused, none.arg(Shown(database->Path())));
    }
    const QString done = undo ? QStringLiteral("已撤销：%1") : QStringLiteral("已重做：%1");
    streams.Err += done.arg(label).toStdString() + '\n';
    return ExitCode::Ok;
}

}  // namespace

ExitCode UndoDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    return TakeStep(invocation, context, streams, true);
}

ExitCode RedoDatabase(const Invocation& invocation, const Context& context, Streams& streams) {
    return TakeStep(invocation, context, streams, false);
}

}  // namespace cli
