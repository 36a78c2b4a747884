// Moves of one selection in quick succession (a player nudging items with Alt+arrow, or dragging
// them again) are one step of the history: one backup, and one undo takes them all back. Each
// move amends the step the one before made, while the file still holds that step's state, so
// that the history keeps the state before the first move and the step names the last result.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/backup/history.h"

namespace core::backup {

// How long after a move the next one of the same selection still amends its step.
inline constexpr std::chrono::seconds kStepMergeWindow{3};

struct StepMerge {
    std::string Key;                             // what is moved (the selection); empty: never merged
    std::chrono::system_clock::time_point Time;  // when
    std::string AmendedSummary;                  // the step's summary from the state before the first
                                                 // move, used when this move amends the step
};

// True when a step labelled label, made by merge, amends history's cursor step: the step this
// program made last for the same stash with a StepMerge of the same key, at most kStepMergeWindow
// before, which is still the cursor's and the newest and names the state the file holds.
bool AmendsLastStep(const std::filesystem::path& backupFolder, const History& history, std::string_view label,
                    const StepMerge& merge);

// Remembers the step just made by merge, whose state hashes to made, for the next move.
void RememberStep(const std::filesystem::path& backupFolder, const StepMerge& merge, std::string made);

// The backup of the cursor's state, which a step that amends it folds away, when no other state
// of history names it; empty otherwise. Removed once the amending step is written, so that a
// run of moves leaves one backup, not one for each move that a history no longer names.
std::string FoldedBackup(const History& history);

// Makes the cursor's step the one given, in place of the one the earlier move made. A run of
// moves that ends where it began leaves no step at all.
void AmendCursorStep(History& history, HistoryEntry step);

}  // namespace core::backup
