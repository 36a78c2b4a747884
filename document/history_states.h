// The states of a stash's history as both the history view and `qx7-stash history` list them,
// newest first: the state the file holds ("当前"), then every state a backup holds, each named by
// what happened after it, which is what a restore of it takes back ("删除 圆盾 (6,1) 之前").
#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/backup_store.h"
#include "core/backup/history.h"

namespace document {

inline const QString kCurrentState = QStringLiteral("当前");
// A backup no step of the history names: kept before the history began, or by a branch of
// undone steps that a later change dropped.
inline const QString kUnrecordedState = QStringLiteral("历史未记录的备份");

struct HistoryState {
    QString Text;        // kCurrentState, "删除 圆盾 (6,1) 之前", "撤销 导入2件 伊斯 之前", kUnrecordedState
    std::string Backup;  // the backup that holds the state; empty when only the file holds it
    std::optional<std::chrono::system_clock::time_point> Time;  // the backup's
    bool Current = false;
    bool Recorded = true;  // false for a backup the history does not name
    friend bool operator==(const HistoryState&, const HistoryState&) = default;
};

// history: as written, its cursor on the state the file holds (reconciled with the file);
// backups: every backup in the stash's folder, in any order. The states listed after the current
// one: those undone (whose redo is pending), the nearest first, each before the undo that took it
// back; then the earlier ones, each before the step that followed it. States whose backups are
// gone are left out; the backups the history does not name go in by their time.
std::vector<HistoryState> HistoryStates(const core::backup::History& history,
                                        const std::vector<core::backup::BackupInfo>& backups);

}  // namespace document
