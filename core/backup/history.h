// The history of a stash file's states, kept beside its backups: a list of states, oldest
// first, and a cursor on the state the file holds. Every state but the cursor's is held by a
// backup; so is the cursor's, once the tool wrote it (histories written before, and a state
// another program left that no program of the tool has seen yet, have only the file).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_paths.h"
#include "core/backup/state_hash.h"
#include "core/files/file_io.h"

namespace core::backup {

struct HistoryEntry {
    std::string Hash;    // of the state's bytes, in either form of state_hash.h
    std::string Backup;  // the backup that holds them; empty while only the file does
    std::string Label;   // what made this state ("清空", "导入", ...)
    std::string Summary; // one line on what the step changed, written with it; empty in old histories
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

struct History {
    std::vector<HistoryEntry> Entries;
    std::size_t Cursor = 0;  // an index into Entries when there are any
    friend bool operator==(const History&, const History&) = default;
};

inline constexpr char kHistoryFileName[] = "history.txt";

std::string FormatHistory(const History& history);

// A history text as far as it reads. A file cut short or with a damaged byte keeps every
// state whose line still reads: a history is never lost whole for one bad line.
struct ParsedHistory {
    History Readable;
    bool Damaged = false;     // some line did not read, or the text does not end in a line end
    bool CursorLost = false;  // the cursor's line (or the state it named) did not read: the
                              // cursor is on the last state, until one that knows the file's
                              // state puts it there (PlaceCursorOn)
};
ParsedHistory ReadHistoryText(std::string_view text);

// The readable part of the history in text (ReadHistoryText). Reads the earlier forms too: the
// first, whose states are bare SHA-1 digests, and the second, whose states have no summary. A
// form this version does not know reads as an empty history.
History ParseHistory(std::string_view text);

// Puts the cursor on the newest state current is (the one a damaged cursor line stood for),
// else on the last state.
void PlaceCursorOn(History& history, const StateHasher& current);

// The history of the stash, without the states whose backups are gone (pruned or removed by
// hand): those can no longer be reached.
History LoadHistory(const StashPaths& paths);

// The history as written, its backups not looked at: enough for a question about the cursor's
// state, whose entry LoadHistory keeps whatever else it drops.
History ReadHistoryAsWritten(const StashPaths& paths);

// Whether the backup that holds entry's state is still there.
bool Reachable(const StashPaths& paths, const HistoryEntry& entry);

inline constexpr char kDamagedHistoryFileName[] = "history.txt.damaged";

struct SetAsideHistory {
    files::FileError Error;
    std::string Name;  // the file the history was copied to now; empty when nothing was to be
};

// Copies a history.txt that does not read whole (ReadHistoryText's Damaged) to
// history.txt.damaged, or to history.txt.damaged.1, .2, ... when that name holds other bytes,
// unless one of them holds these bytes already. The history file itself stays as it is.
SetAsideHistory SetAsideDamagedHistory(const StashPaths& paths);

// Writes the history atomically. A history.txt that does not read whole is set aside first
// (SetAsideDamagedHistory) and never written over: when it cannot be, nothing is written.
files::FileError SaveHistory(const StashPaths& paths, const History& history);

inline constexpr char kOutsideLabel[] = "outside";

// Makes the cursor stand for the state the file holds (current). Any other state than the
// cursor's was made by a program that does not use this path: it becomes a step of its own after
// the cursor's ("outside", no backup yet), and the cursor's state goes when only the file held
// it. When that state is the one before the cursor's and only the file held the cursor's, the
// cursor's step was recorded by a change cut short before it reached the file: the cursor just
// steps back. When it is the one after the cursor's (a redo that reached the file before the
// history followed), the cursor steps on and keeps what follows. A state met recorded in the
// old form takes the current one. summary: the outside step's, when the caller knows it.
void Reconcile(History& history, const StateHasher& current, std::string_view summary = {});

}  // namespace core::backup
