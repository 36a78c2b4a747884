/*
 * Decides whether a move replaces the step made just before it, and carries that out on the
 * history. RememberStep leaves one record for each backup folder, in memory that ends with the
 * process, and AmendsLastStep checks the next move against it. FoldedBackup has to be asked before
 * AmendCursorStep, which changes the entry it reads.
 */
#include "core/backup/step_merge.h"

#include <map>
#include <mutex>

namespace core::backup {

namespace fs = std::filesystem;

namespace {

struct MadeStep {
    std::string Key;
    std::chrono::system_clock::time_point Time;
    std::string Made;
};

// By backup folder: moves are merged within one program, the window, which makes them.
struct Memory {
    std::mutex Lock;
    std::map<fs::path, MadeStep> Steps;
};

Memory& StepsMade() {
    static Memory memory;
    return memory;
}

}  // namespace

bool AmendsLastStep(const fs::path& backupFolder, const History& history, std::string_view label, const StepMerge& merge) {
    // The step needs a state before it to undo to, and no later state that a redo could reach.
    if (merge.Key.empty() || history.Cursor == 0 || history.Cursor + 1 != history.Entries.size()) return false;
    const HistoryEntry& cursor = history.Entries[history.Cursor];
    Memory& memory = StepsMade();
    const std::lock_guard lock(memory.Lock);
    const auto found = memory.Steps.find(backupFolder);
    if (found == memory.Steps.end()) return false;
    const MadeStep& last = found->second;
    const auto since = merge.Time - last.Time;
    // A clock set back gives a negative span, which does not merge.
    return last.Key == merge.Key && since >= std::chrono::seconds(0) && since <= kStepMergeWindow && cursor.Hash == last.Made &&
           cursor.Label == label;
}

void RememberStep(const fs::path& backupFolder, const StepMerge& merge, std::string made) {
    Memory& memory = StepsMade();
    const std::lock_guard lock(memory.Lock);
    memory.Steps[backupFolder] = {merge.Key, merge.Time, std::move(made)};
}

std::string FoldedBackup(const History& history) {
    const std::string& backup = history.Entries[history.Cursor].Backup;
    if (backup.empty()) return {};
    for (std::size_t i = 0; i < history.Entries.size(); ++i) {
        if (i != history.Cursor && history.Entries[i].Backup == backup) return {};
    }
    return backup;
}

void AmendCursorStep(History& history, HistoryEntry step) {
    // With entries A, B and a move back to A, B goes and the cursor returns to A. pop_back takes
    // the cursor's entry only while that is the last, as AmendsLastStep requires.
    if (history.Cursor > 0 && history.Entries[history.Cursor - 1].Hash == step.Hash) {
        history.Entries.pop_back();
        --history.Cursor;
        return;
    }
    history.Entries[history.Cursor] = std::move(step);
}

}  // namespace core::backup
