#include "ui/main_window/step_message.h"

#include "document/step_summary.h"

namespace ui {

QString StepTakenMessage(StepTaken taken, const core::backup::History& after, const QString& loadMessage) {
    // An undo left the state the step made, the one after the cursor; a redo came to it.
    const std::size_t step = taken == StepTaken::Undone ? after.Cursor + 1 : after.Cursor;
    if (after.Entries.empty() || step >= after.Entries.size() || step == 0) return loadMessage;
    const core::backup::HistoryEntry& entry = after.Entries[step];
    const QString head = taken == StepTaken::Undone ? QStringLiteral("已撤销：") : QStringLiteral("已重做：");
    return head + document::StepLine(entry.Label, entry.Summary) + QStringLiteral("。") + loadMessage;
}

}  // namespace ui
