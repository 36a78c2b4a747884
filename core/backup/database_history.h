// The history of the item database, kept beside the stashes' backups in a folder of its own and
// pruned with them. Unlike a stash's, every state here has its backup, the cursor's included:
// a step of the database is taken back by merging (the inverse change applied to the file as it
// is now, so that another program's change made since stays), and that needs both texts of the
// step. Every program of the tool records its changes here while it holds the database's lock,
// so the window and the command line walk one history.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/backup_paths.h"
#include "core/backup/history.h"
#include "core/database/text_change.h"
#include "core/files/file_io.h"

namespace core::backup {

// The paths of databaseFile's history: its backup folder under <folder of databaseFile>/backups.
StashPaths DatabaseHistoryPaths(const std::filesystem::path& databaseFile);

// Records a change about to be written to the database, from the text before to the text after,
// as a step named label; what could be redone is dropped. A before that is the state beside the
// cursor's (a change or a cursor move recorded before a write that never came) puts the cursor
// back there. A before that is neither (another program wrote the file meanwhile) becomes an
// outside step of its own first, so that taking back this step keeps that change. known: a text that may be the cursor's state (what the
// program last read or wrote), so that such a step is kept as a patch too. Called with the
// database's lock held.
files::FileError RecordDatabaseChange(const StashPaths& paths, std::string_view before, std::string_view after,
                                      std::string_view label, std::string_view known = {},
                                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// A change as the caller knows it already, so that no text is compared or hashed twice.
struct DatabaseChange {
    std::string_view Before;
    std::string_view After;
    std::string_view Known;                          // as for RecordDatabaseChange above
    std::string KnownHash;                           // StateHash(Known), or empty when not at hand
    std::optional<core::TextChange> KnownToBefore;  // ChangeBetween(Known, Before), when at hand
    std::optional<core::TextChange> BeforeToAfter;  // ChangeBetween(Before, After), when at hand
};

struct RecordedDatabaseChange {
    files::FileError Error;
    std::string AfterHash;  // StateHash(After), for the next change's KnownHash; empty when not hashed
};

// The same record.
RecordedDatabaseChange RecordDatabaseChange(const StashPaths& paths, const DatabaseChange& change, std::string_view label,
                                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// A change recorded in two parts, for a program that writes the database meanwhile: the patches
// of its new states are stored first, which the history does not name yet; then the history
// names them, before the database is replaced, so that a kill after the replace finds the
// change recorded. When the database does not take the change after all, Drop takes it out of
// the history again.
class DatabaseChangeRecording {
public:
    // Loads the history and stores the patches of the new states, unless one of them is kept
    // whole: whole copies prune the backups, so they and the patches beside them wait for
    // Finish. The change's texts must outlive the recording.
    DatabaseChangeRecording(StashPaths paths, DatabaseChange change, std::string_view label,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    // Stores what is left and writes the history: the change is recorded.
    RecordedDatabaseChange Finish();
    // The database did not take the change: the history, when Finish wrote it, stands on the
    // state the file still holds again, and the patches stored go. A history that cannot be
    // written back is put right by the next reading, which finds the file at the state before
    // the cursor's.
    void Drop();

private:
    struct NewState {
        std::string_view Text;
        std::optional<core::TextChange> Change;  // from the state before, for a patch
        bool Whole = false;
        HistoryEntry Entry;
    };
    void Plan(std::string_view text, std::optional<std::string_view> from, const std::optional<core::TextChange>& found,
              std::string hash, std::string_view label);
    bool StoreStates();

    StashPaths paths_;
    DatabaseChange change_;
    std::chrono::system_clock::time_point now_;
    History history_;
    bool keepCursorWhole_ = false;  // the cursor's state lost its file and is stored again
    std::vector<NewState> states_;
    bool stored_ = false;
    bool historyWritten_ = false;
    bool folderWasThere_ = false;  // else this recording makes it, and a drop takes it away
    bool backupsWereThere_ = false;
    std::vector<std::string> patches_;  // stored by this recording
    RecordedDatabaseChange recorded_;
};

// One step to take, back or forward: the change from From to To is applied to the database as it
// is now; afterwards the cursor stands on the state To.
struct DatabaseStep {
    std::string From;
    std::string To;
    HistoryEntry Reached;  // the state To, as the history records it
    std::string Label;     // of the step taken back, or brought back
    HistoryEntry Left;     // the state From, where the cursor stood
};

enum class StepDirection { Back, Forward };

// The step back (undo) or forward (redo) from the cursor; nothing when there is none, or when a
// backup it needs is gone or no longer holds the state recorded (a damaged copy is never merged).
std::optional<DatabaseStep> NextDatabaseStep(const StashPaths& paths, StepDirection direction);

// Puts the cursor on the state the step reached: before its merge is written, so that a kill
// after the replace finds the cursor where the file is (or when the file held it already).
files::FileError MoveDatabaseCursor(const StashPaths& paths, const DatabaseStep& step);

// Puts the cursor back on the state the step left, for a merge that was not written after all.
files::FileError MoveDatabaseCursorBack(const StashPaths& paths, const DatabaseStep& step);

// Before a step is taken from the file as it is (text): when the file holds the state beside
// the cursor's, a change or a cursor move was recorded for a write that never came (a kill or a
// failure between the two), and the cursor goes back to where the file is. Nothing happens
// for the cursor's own state or any other.
files::FileError SettleDatabaseCursor(const StashPaths& paths, std::string_view text);

struct DatabaseUndoState {
    bool CanUndo = false;
    bool CanRedo = false;
};

// Whether a step either way can be taken: the history has one and its backups are there.
DatabaseUndoState DatabaseUndoStateOf(const StashPaths& paths);

}  // namespace core::backup
