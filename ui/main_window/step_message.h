// The box after an undo or a redo names the step it took back or brought back, from the
// summary the history keeps with it: "已撤销：删除 圆盾 (6,1)。共有9件物品".
#pragma once

#include <QString>

#include "core/backup/history.h"

namespace ui {

enum class StepTaken { Undone, Redone };

// after: the history once the step was taken, its cursor on the state the file now holds;
// loadMessage: what the load of that state says. Only loadMessage when the history does not
// hold the step.
QString StepTakenMessage(StepTaken taken, const core::backup::History& after, const QString& loadMessage);

}  // namespace ui
