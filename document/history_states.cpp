#include "document/history_states.h"

#include <algorithm>
#include <map>
#include <set>

#include "document/step_summary.h"

namespace document {

namespace {

using core::backup::BackupInfo;
using core::backup::HistoryEntry;
using BackupsByName = std::map<std::string, const BackupInfo*, std::less<>>;

const BackupInfo* Kept(const BackupsByName& backups, const std::string& name) {
    const auto found = name.empty() ? backups.end() : backups.find(name);
    return found == backups.end() ? nullptr : found->second;
}

QString LineOf(const HistoryEntry& step) { return StepLine(step.Label, step.Summary); }

HistoryState StateIn(const BackupInfo& backup, QString text) { return {std::move(text), backup.Name, backup.Time, false, true}; }

// The steps' states that a backup still holds, newest first. An undone state was last the file's
// just before its own step was undone, the nearest one the latest; an earlier state, just before
// the step after it.
std::vector<HistoryState> RecordedStates(const core::backup::History& history, const BackupsByName& backups) {
    const std::vector<HistoryEntry>& entries = history.Entries;
    std::vector<HistoryState> states;
    if (entries.empty()) return states;
    const std::size_t cursor = std::min(history.Cursor, entries.size() - 1);
    for (std::size_t i = cursor + 1; i < entries.size(); ++i) {
        if (const BackupInfo* backup = Kept(backups, entries[i].Backup)) {
            states.push_back(StateIn(*backup, QStringLiteral("撤销 ") + LineOf(entries[i]) + QStringLiteral(" 之前")));
        }
    }
    for (std::size_t i = cursor; i-- > 0;) {
        if (const BackupInfo* backup = Kept(backups, entries[i].Backup)) {
            states.push_back(StateIn(*backup, LineOf(entries[i + 1]) + QStringLiteral(" 之前")));
        }
    }
    return states;
}

// The backups no step names, newest first.
std::vector<HistoryState> UnrecordedStates(const core::backup::History& history, const std::vector<BackupInfo>& backups) {
    std::set<std::string, std::less<>> named;
    for (const HistoryEntry& entry : history.Entries) named.insert(entry.Backup);
    std::vector<HistoryState> states;
    for (const BackupInfo& backup : backups) {
        if (!named.contains(backup.Name)) states.push_back({kUnrecordedState, backup.Name, backup.Time, false, false});
    }
    std::ranges::sort(states, std::ranges::greater{}, [](const HistoryState& state) { return *state.Time; });
    return states;
}

}  // namespace

std::vector<HistoryState> HistoryStates(const core::backup::History& history, const std::vector<BackupInfo>& backups) {
    BackupsByName byName;
    for (const BackupInfo& backup : backups) byName.emplace(backup.Name, &backup);

    HistoryState current{kCurrentState, {}, std::nullopt, true, true};
    if (history.Cursor < history.Entries.size()) {
        if (const BackupInfo* backup = Kept(byName, history.Entries[history.Cursor].Backup)) {
            current.Backup = backup->Name;
            current.Time = backup->Time;
        }
    }
    const std::vector<HistoryState> recorded = RecordedStates(history, byName);
    const std::vector<HistoryState> unrecorded = UnrecordedStates(history, backups);

    // The history's order stays; a backup it does not name goes before the first of its states
    // that is older.
    std::vector<HistoryState> states{std::move(current)};
    states.reserve(1 + recorded.size() + unrecorded.size());
    auto other = unrecorded.begin();
    for (const HistoryState& state : recorded) {
        for (; other != unrecorded.end() && *other->Time > *state.Time; ++other) states.push_back(*other);
        states.push_back(state);
    }
    states.insert(states.end(), other, unrecorded.end());
    return states;
}

}  // namespace document
