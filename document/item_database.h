// The item database while the tool runs: database.txt held as its lines (entries, other lines
// and undecodable lines, each in place) together with the text last read from or written to
// the file. Every change is saved at once by rereading the file and writing a three-way merge
// of that text, this list and the file as it is now, so that another copy of the tool or a text
// editor loses nothing. The save holds database.txt.lock (shared with every program of the
// tool) from the read to the replace, and replaces only the bytes it merged: a program that
// appends without the lock meanwhile makes it merge again. A watcher brings outside changes
// into the list as they happen.
#pragma once

#include <QFile>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/database_history.h"
#include "core/database/database_file.h"
#include "core/database/database_lines.h"
#include "core/database/shared_text.h"
#include "core/database/text_change.h"
#include "core/files/file_io.h"
#include "core/files/platform.h"

namespace document {

// What the start-up found, for the messages the window shows.
struct DatabaseOpening {
    core::files::FileError CannotCreate;  // no file, and none could be made: the list starts empty
    core::files::FileError CannotRead;    // the list starts empty; the first save moves the file aside
    core::files::FileError CannotWrite;   // the file cannot be written: nothing of this run will be saved
    int Gb18030Lines = 0;
    int UndecodableLines = 0;
    bool NotText = false;  // UTF-16 or the like: the list starts empty, saves wait for a text file
    core::DatabaseRecovery Recovery;  // what became of a save that a kill stopped half-way
};

// Why a save wrote nothing, or what it left when a write over the file's own bytes failed.
enum class SaveProblem {
    None,
    FileError,         // the file could not be read or written; it is as it was
    Locked,            // another program held the lock too long
    ChangedMeanwhile,  // other programs kept changing the file between the read and the replace
    NotText,           // the file no longer reads as lines (UTF-16, ...)
    NoOldCopy,         // an in-place write could not keep the old bytes first; nothing written
    PutBack,           // an in-place write failed half-way; the old bytes are back
    MayBeDamaged,      // ... and could not be put back: OldCopy holds them
    NotSynced,         // written, but the system could not confirm it reached the disk
    NoHistory,         // an undo or a redo whose move the history could not record; nothing written
};

// A file error with what the save did about it. The FileError part is set for every problem,
// so that a caller that only asks whether the save failed reads it right.
struct SaveError : core::files::FileError {
    SaveProblem Problem = SaveProblem::None;
    std::filesystem::path OldCopy;  // for MayBeDamaged
    // Set when the change was written but its step could not be recorded in the database's
    // history (the backups folder cannot be written, a full disk): an undo cannot take it back.
    // The change itself is saved (a save that only says this reads as one that worked).
    core::files::FileError HistoryNotRecorded;
};

// The start-up's reading of the file, apart from the question it may ask and the watcher, so
// that it can run on another thread while the window is built.
// What tells, without reading it, that a file is still as it was: its identity, size and time
// of last change. Only a hint: a program can change a file within the clock's tick and keep its
// size, so a save that trusts it still compares the file before replacing it.
struct FileStamp {
    std::optional<core::files::FileIdentity> Identity;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Modified;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct DatabaseReading {
    DatabaseOpening Opening;
    std::optional<FileStamp> Stamp;  // of the file as read
    bool Read = false;          // the file was there and could be read
    core::SharedText Bytes;     // what it held
    bool LfLineEnds = false;    // core::HasLfLineEnds of a text that reads as lines
    core::DatabaseLines Lines;  // cut with the line ends each part was written with
};

// The names of the database's changes in its history.
namespace database_steps {
inline constexpr char kAdd[] = "添加";
inline constexpr char kEdit[] = "编辑";
inline constexpr char kRemove[] = "删除";
inline constexpr char kMerge[] = "合并";
inline constexpr char kRemoveDuplicates[] = "删除重复";
}  // namespace database_steps

// Why an undo or a redo wrote nothing though the history had a step.
enum class StepRefusal {
    None,
    ChangeNotFound,  // the merge with the file as it is now would not hold the step's change
};

// What became of an undo or a redo.
struct StepOutcome {
    SaveError Error;
    bool Taken = false;  // false with no error and no refusal: nothing to take back or bring back
    std::string Label;   // the change taken back or brought back (or refused)
    StepRefusal Refusal = StepRefusal::None;  // nothing written, the history's cursor where it was
    bool ChangedNothing = false;  // taken, but the file already was as the step leaves it
};

// What became of an edit.
struct ReplaceOutcome {
    SaveError Error;
    bool AppendedInstead = false;  // the file's line had changed or gone: after went in as a new entry
};

class ItemDatabase final : public QObject {
    Q_OBJECT
public:
    // The tool's database.txt in appDir.
    explicit ItemDatabase(std::filesystem::path appDir, QObject* parent = nullptr);
    // A database file of any name.
    struct File {
        std::filesystem::path Path;
    };
    explicit ItemDatabase(File file, QObject* parent = nullptr);

    // Creates the file with its seed entry when missing and reads it. readLfAsLines is asked
    // when some of the file's lines end in a lone LF (core::HasLfLineEnds): true, or no
    // question, reads every text of this run with the line ends it was written with (and saves
    // write CR LF); false reads them as database.txt is defined, where only CR LF ends a line.
    // Reading: for a program that only reads the entries and ends: no check that the file can be
    // written, no watcher.
    enum class Use { Editing, Reading };
    DatabaseOpening Open(const std::function<bool()>& readLfAsLines, Use use = Use::Editing);
    // Open in two steps: the reading, on any thread, then the rest on the database's own.
    static DatabaseReading ReadForOpen(const std::filesystem::path& databaseFile, const std::filesystem::path& spareOldCopy,
                                       Use use = Use::Editing);
    DatabaseOpening FinishOpen(DatabaseReading reading, const std::function<bool()>& readLfAsLines, Use use = Use::Editing);
    // The copy of the old bytes in the per-user data folder, for a file whose folder takes no new name.
    std::filesystem::path SpareOldCopy() const;

    std::vector<core::DatabaseEntry> Entries() const { return lines_.Entries(); }
    // The same entries as views into the text read, as the window's list keeps them.
    core::EntryTable Table() const { return lines_.Table(); }
    // What Open() found.
    const DatabaseOpening& Opened() const { return opened_; }
    const std::filesystem::path& Path() const { return path_; }

    // Each change is kept in the list even when its save fails; the error says why, and the
    // next save writes it. Each written change is a step of the database's history, named label.
    SaveError Add(const core::DatabaseEntry& entry, std::string_view label = database_steps::kAdd);
    SaveError Remove(int entryIndex);
    // Several at once, in one save: entries appended in order; entryIndices into Entries(), in
    // any order, an index given twice removed once, one past the end ignored.
    SaveError AddMany(std::span<const core::DatabaseEntry> entries, std::string_view label = database_steps::kAdd);
    SaveError RemoveMany(std::span<const int> entryIndices, std::string_view label = database_steps::kRemove);
    // Replaces entry entryIndex (an index into Entries()), which the user saw as before, by after:
    // the same line in the file, every other line as a save writes it, through the merging save.
    // The edit is the three-way case of its one line: before is the base, after ours, the
    // file's line now theirs. When the file's line no longer reads as before (another program
    // changed or removed it since this list last read it), the other change is kept and after
    // is appended as a new entry instead; so too when entryIndex no longer holds before here.
    ReplaceOutcome Replace(int entryIndex, const core::DatabaseEntry& before, const core::DatabaseEntry& after);

    // Rereads the file, merges and writes when the merge differs from what the file holds.
    SaveError Save();

    // Takes back the newest change of the history (made by any program of the tool), or brings
    // back the last one taken back: the inverse change (or the change) merged into the file as it
    // is now, through the same save, so that a change another program made since stays.
    StepOutcome Undo();
    StepOutcome Redo();
    core::backup::DatabaseUndoState UndoState() const;

    // Entries added since the last successful save.
    int UnsavedNewEntries() const { return unsavedNewEntries_; }

    // How long the watcher waits for a burst of changes to end before reading the file.
    static constexpr int kSettleMilliseconds = 100;
    // How long a save waits for another program's save to end.
    static constexpr int kLockTimeoutMilliseconds = 10000;
    // How often a save merges again when the file changed between its read and its replace.
    static constexpr int kSaveAttempts = 50;

    // database.txt.lock beside the file.
    static std::filesystem::path LockPath(const std::filesystem::path& databaseFile);

signals:
    // Another program changed the file and Entries() now holds the merged list.
    void changedOutside();

private:
    void Watch();
    void OnFileChanged();
    void TakeOutsideChanges();
    // lines_ = Merge3(base, lines_, now), and now the base: lines of this list are taken over as
    // they are, lines from the file are read as the start-up reads them. Returns the change from
    // the base before to now.
    core::TextChange MergeIn(const core::SharedText& now);
    // Merge3(base, this list, now), or with ListSide::Theirs Merge3(base, now, this list): the
    // third side's lines come first where both changed one place.
    enum class ListSide { Ours, Theirs };
    core::DatabaseLines Merge(std::string_view base, const core::SharedText& now, ListSide listSide = ListSide::Ours);
    // The same for texts already cut into lines.
    core::DatabaseLines Merge(std::span<const std::string_view> base, const core::SharedText& now,
                              std::span<const std::string_view> nowLines, ListSide listSide = ListSide::Ours);
    // The lines of text, cut from those of base_ where the two are the same; change is
    // ChangeBetween(base_, text).
    std::vector<std::string_view> LinesLike(std::string_view text, const core::TextChange& change);
    // base_ and its lines, cut when first asked for.
    void SetBase(core::SharedText text, std::optional<std::vector<std::string_view>> lines = std::nullopt);
    const std::vector<std::string_view>& BaseLines();
    SaveError SaveLocked();
    // Takes into the list what was appended to the file the last save replaced, after that save
    // had read it, and lets go of that file; true when there was something.
    bool TakeLateLines();
    SaveError SaveMovingAside();
    StepOutcome TakeStep(core::backup::StepDirection direction);
    // What a save does while its file is written and synced, when the processor would only wait
    // for the disk: the step recorded in the history (its patches stored and named, or the
    // cursor moved for an undo or a redo), which the replace waits for, and the written text
    // cut into lines.
    struct BesideTheWrite {
        std::optional<core::backup::DatabaseChangeRecording> Recording;  // none for an undo, a redo or no change
        core::files::FileError HistoryError;  // the step or the cursor's move is not recorded
        std::string WrittenHash;              // StateHash of what is written, when recorded
        std::vector<std::string_view> WrittenLines;
    };
    // Begun for the change from before (base_'s bytes) to written; knownToBefore, the change
    // from lastWritten_ to before, where known.
    std::future<BesideTheWrite> BeginBesideTheWrite(std::string_view before, const core::SharedText& written,
                                                    const std::optional<core::TextChange>& knownToBefore);
    // Takes out of the history again what the work beside a write that did not happen recorded.
    void WithdrawStep(BesideTheWrite& work);
    // Moves the history's cursor for an undo or a redo whose change the file already holds.
    core::files::FileError MoveCursorWithoutWrite();
    const core::backup::StashPaths& HistoryPaths() const;
    // Puts the pending edit into lines_, once: at its line when that came through every merge
    // since, else at the end.
    void ApplyEdit();
    // Takes an applied edit out again, for a save that merges anew because the file changed
    // before its replace: the file's line decides afresh.
    void UndoEdit();

    std::filesystem::path path_;
    DatabaseOpening opened_;
    core::LineEnds lineEnds_ = core::LineEnds::AsWritten;
    core::DatabaseLines lines_;
    core::SharedText base_;                          // the file's bytes as last read or written
    std::optional<std::vector<std::string_view>> baseLines_;  // SplitDatabaseLines(base_, lineEnds_)
    core::SharedText lastWritten_;                   // as last written: mostly the history's newest state
    std::string lastWrittenHash_;                    // its state hash, when the history recorded it
    std::optional<core::SharedText> startUpBytes_;   // for database.txt.bak, until the first write
    std::optional<FileStamp> stamp_;                 // of the file when it held base_
    // The file the last save replaced, held open until the watcher's next look: a program that
    // opened it just before the replace may still append to it (never on Windows, where an open
    // file is not replaced).
    std::unique_ptr<QFile> replaced_;
    // An edit waiting for the save's merge: the index in lines_ of the line it replaces, which
    // each merge moves to where that line went (none once the file changed or removed it).
    struct PendingEdit {
        std::optional<std::size_t> Line;
        core::DatabaseEntry After;
        bool Applied = false;
        bool AppendedInstead = false;
        std::string Replaced;  // the bytes of the line it replaced, while applied in place

    };
    std::optional<PendingEdit> edit_;
    bool moveAsideFirst_ = false;               // the file could not be read at start-up
    int unsavedNewEntries_ = 0;
    Use use_ = Use::Editing;
    std::string stepLabel_;                                 // of the change the running save writes
    std::optional<core::backup::DatabaseStep> stepTaken_;  // the undo or redo the running save writes
    mutable std::optional<core::backup::StashPaths> historyPaths_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

}  // namespace document
