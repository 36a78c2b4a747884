#include "document/item_database.h"

#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "core/backup/backup_paths.h"
#include "core/backup/database_history.h"
#include "core/backup/folder_lock.h"
#include "core/database/merge3.h"
#include "core/files/gb18030.h"
#include "core/files/qt_path.h"

namespace document {
namespace {

namespace fs = std::filesystem;
using core::files::FileError;
using core::files::FileErrorCause;
using core::files::FileErrorKind;

core::DatabaseLines Parse(core::SharedText text, core::LineEnds ends) {
    return core::ParseDatabaseLines(std::move(text), ends, core::files::DecodeGb18030);
}

// The file as it is now: its bytes, or that it is missing, or why it cannot be read.
struct Reading {
    FileError Error;
    bool Missing = false;
    core::SharedText Bytes;

    // The bytes as text, or nothing for a missing file (or one that could not be read).
    std::optional<std::string_view> Text() const {
        if (Missing || Error) return std::nullopt;
        return Bytes.View();
    }
};

std::optional<FileStamp> StampOf(const fs::path& path) {
    std::error_code sizeError, timeError;
    FileStamp stamp{core::files::IdentityOf(path), fs::file_size(path, sizeError), fs::last_write_time(path, timeError)};
    if (!stamp.Identity || sizeError || timeError) return std::nullopt;
    return stamp;
}

Reading ReadNow(const fs::path& path) {
    core::files::TextReadResult read = core::files::ReadWholeText(path, core::kDatabaseReadLimit);
    const bool missing = read.Error.Kind == FileErrorKind::NotFound;
    return {missing ? FileError{} : std::move(read.Error), missing, core::SharedText(std::move(read.Bytes), read.Size)};
}

// True when the file at path holds exactly expected (nothing: it is missing). Where the system
// lets a file be replaced while it is open, the file is left open in held, so that what another
// program appends to it after this check can still be read once it is replaced.
bool Holds(const fs::path& path, std::optional<std::string_view> expected, std::unique_ptr<QFile>& held) {
    auto file = std::make_unique<QFile>(core::files::ToQString(path));
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return !expected && !core::files::FileExists(path);
    if (!expected || file->size() != static_cast<qint64>(expected->size())) return false;
    // Compared a piece at a time: a buffer of the file's size would cost more than the read.
    std::array<char, 64 * 1024> piece;
    std::size_t at = 0;
    for (qint64 got; (got = file->read(piece.data(), piece.size())) != 0; at += static_cast<std::size_t>(got)) {
        if (got < 0 || static_cast<std::size_t>(got) > expected->size() - at ||
            std::string_view(piece.data(), static_cast<std::size_t>(got)) != expected->substr(at, static_cast<std::size_t>(got))) {
            return false;
        }
    }
    if (at != expected->size()) return false;
#ifdef _WIN32
    (void)held;  // Windows refuses to replace a file that is open without delete sharing, as QFile opens it
#else
    held = std::move(file);
#endif
    return true;
}

bool SameView(std::string_view a, std::string_view b) { return a.data() == b.data() && a.size() == b.size(); }

// a == b, told at once for two views of the same bytes.
bool SameBytes(std::string_view a, std::string_view b) { return SameView(a, b) || a == b; }

std::vector<std::string_view> LineBytes(const core::DatabaseLines& lines) {
    std::vector<std::string_view> bytes;
    bytes.reserve(lines.Lines.size());
    for (const core::DatabaseLine& line : lines.Lines) bytes.push_back(line.Bytes);
    return bytes;
}

StepOutcome Refused(SaveError error) {
    StepOutcome outcome;
    outcome.Error = std::move(error);
    return outcome;
}

SaveError Failed(SaveProblem problem, FileError error) {
    SaveError failed;
    static_cast<FileError&>(failed) = std::move(error);
    failed.Problem = problem;
    return failed;
}

// Taken around every read that must not see another program's save half-way, and around
// every save. A folder that refuses to create the lock file (read-only, no permission) gives
// no lock at all: those reads and saves go on without it, since refusing them would make
// such a database unusable, and a save there still replaces only the bytes it merged.
class DatabaseLock {
public:
    DatabaseLock(const fs::path& databaseFile, int timeoutMs) : lock_(ItemDatabase::LockPath(databaseFile), timeoutMs) {}
    bool HeldElsewhere() const { return lock_.HeldElsewhere(); }

private:
    core::backup::FolderLock lock_;
};

}  // namespace

fs::path ItemDatabase::LockPath(const fs::path& databaseFile) {
    fs::path lock = databaseFile;
    return lock += ".lock";
}

ItemDatabase::ItemDatabase(fs::path appDir, QObject* parent) : ItemDatabase(File{core::DatabasePath(appDir)}, parent) {}

ItemDatabase::ItemDatabase(File file, QObject* parent) : QObject(parent), path_(std::move(file.Path)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ItemDatabase::TakeOutsideChanges);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ItemDatabase::OnFileChanged);
}

fs::path ItemDatabase::SpareOldCopy() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty()) return {};
    const std::string name = core::backup::BackupFolderName(path_) + ".old";
    return core::files::ToPath(folder) / fs::path(std::u8string(name.begin(), name.end()));
}

DatabaseReading ItemDatabase::ReadForOpen(const fs::path& databaseFile, const fs::path& spareOldCopy, Use use) {
    DatabaseReading reading;
    DatabaseOpening& opening = reading.Opening;
    if ((opening.CannotCreate = core::EnsureDatabaseFile(databaseFile))) return reading;
    Reading read;
    {
        const DatabaseLock lock(databaseFile, kLockTimeoutMilliseconds);
        if (!lock.HeldElsewhere()) opening.Recovery = core::RecoverInterruptedWrite(databaseFile, spareOldCopy);
        read = ReadNow(databaseFile);
        reading.Stamp = StampOf(databaseFile);
    }
    if (read.Error || read.Missing) {
        opening.CannotRead = read.Missing ? FileError{FileErrorKind::NotFound, {}, FileErrorCause::NoSuchFile} : std::move(read.Error);
        return reading;
    }
    reading.Bytes = std::move(read.Bytes);
    reading.Read = true;
    // An empty base: once the file reads as lines again, everything in it counts as added.
    opening.NotText = !core::ReadsAsLines(reading.Bytes.View());
    if (!opening.NotText) {
        reading.LfLineEnds = core::HasLfLineEnds(reading.Bytes.View());
        reading.Lines = Parse(reading.Bytes, core::LineEnds::AsWritten);
    }
    if (use == Use::Editing) opening.CannotWrite = core::files::CheckWritable(databaseFile);
    return reading;
}

DatabaseOpening ItemDatabase::Open(const std::function<bool()>& readLfAsLines, Use use) {
    return FinishOpen(ReadForOpen(path_, SpareOldCopy(), use), readLfAsLines, use);
}

DatabaseOpening ItemDatabase::FinishOpen(DatabaseReading reading, const std::function<bool()>& readLfAsLines, Use use) {
    opened_ = std::move(reading.Opening);
    use_ = use;
    if (opened_.CannotCreate) return opened_;
    if (!reading.Read) {
        moveAsideFirst_ = true;
        return opened_;
    }
    startUpBytes_ = reading.Bytes;
    if (!opened_.NotText) {
        stamp_ = reading.Stamp;
        SetBase(std::move(reading.Bytes));
        lines_ = std::move(reading.Lines);
        if (reading.LfLineEnds && readLfAsLines && !readLfAsLines()) {
            lineEnds_ = core::LineEnds::CrLf;
            lines_ = Parse(base_, lineEnds_);
        }
    }
    opened_.Gb18030Lines = lines_.Gb18030Lines;
    opened_.UndecodableLines = lines_.UndecodableLines;
    if (use == Use::Editing) Watch();
    return opened_;
}

void ItemDatabase::SetBase(core::SharedText text, std::optional<std::vector<std::string_view>> lines) {
    base_ = std::move(text);
    baseLines_ = std::move(lines);
}

const std::vector<std::string_view>& ItemDatabase::BaseLines() {
    if (!baseLines_) baseLines_ = core::SplitDatabaseLines(base_.View(), lineEnds_);
    return *baseLines_;
}

std::vector<std::string_view> ItemDatabase::LinesLike(std::string_view text, const core::TextChange& change) {
    return core::SplitChangedText(base_.View(), BaseLines(), text, change, lineEnds_);
}

core::TextChange ItemDatabase::MergeIn(const core::SharedText& now) {
    const core::TextChange change = core::ChangeBetween(base_.View(), now.View());
    std::vector<std::string_view> nowLines = LinesLike(now.View(), change);
    lines_ = Merge(BaseLines(), now, nowLines);
    SetBase(now, std::move(nowLines));
    return change;
}

core::DatabaseLines ItemDatabase::Merge(std::string_view baseText, const core::SharedText& now, ListSide listSide) {
    return Merge(core::SplitDatabaseLines(baseText, lineEnds_), now, core::SplitDatabaseLines(now.View(), lineEnds_), listSide);
}

core::DatabaseLines ItemDatabase::Merge(std::span<const std::string_view> base, const core::SharedText& now,
                                        std::span<const std::string_view> text, ListSide listSide) {
    std::vector<std::string_view> list;
    list.reserve(lines_.Lines.size());
    for (const core::DatabaseLine& line : lines_.Lines) list.push_back(line.Bytes);

    core::DatabaseLines merged;
    merged.Texts = lines_.Texts;
    merged.Texts.push_back(now);
    merged.Lines.reserve(std::max(list.size(), text.size()) + 64);  // room for a few more adds
    // Merge3Lines keeps the lines of its third side first where both changed one place.
    const bool listIsOurs = listSide == ListSide::Ours;
    const auto listSideOfMerge = listIsOurs ? core::MergedLine::Side::Ours : core::MergedLine::Side::Theirs;
    // The edited line still holds before here: it comes through only where the file kept it.
    std::optional<std::size_t> editedLine;
    const auto mergedLines = listIsOurs ? core::Merge3Lines(base, list, text) : core::Merge3Lines(base, text, list);
    for (const core::MergedLine& line : mergedLines) {
        if (line.From != listSideOfMerge) {
            core::AppendDatabaseLine(text[line.Index], core::files::DecodeGb18030, merged);
        } else {
            if (edit_ && !edit_->Applied && edit_->Line == line.Index) editedLine = merged.Lines.size();
            merged.Lines.push_back(lines_.Lines[line.Index]);
        }
    }
    if (edit_ && !edit_->Applied) edit_->Line = editedLine;
    return merged;
}

SaveError ItemDatabase::Add(const core::DatabaseEntry& entry, std::string_view label) {
    stepLabel_ = label;
    core::AppendEntryLine(entry, lines_);
    ++unsavedNewEntries_;
    return Save();
}

SaveError ItemDatabase::Remove(int entryIndex) {
    int seen = -1;
    for (auto line = lines_.Lines.begin(); line != lines_.Lines.end(); ++line) {
        if (line->LineKind == core::DatabaseLine::Kind::Entry && ++seen == entryIndex) {
            lines_.Lines.erase(line);
            stepLabel_ = database_steps::kRemove;
            return Save();
        }
    }
    return {};
}

SaveError ItemDatabase::AddMany(std::span<const core::DatabaseEntry> entries, std::string_view label) {
    if (entries.empty()) return {};
    stepLabel_ = label;
    for (const core::DatabaseEntry& entry : entries) core::AppendEntryLine(entry, lines_);
    unsavedNewEntries_ += static_cast<int>(entries.size());
    return Save();
}

SaveError ItemDatabase::RemoveMany(std::span<const int> entryIndices, std::string_view label) {
    std::vector<bool> removed;
    for (const int index : entryIndices) {
        if (index < 0) continue;
        if (static_cast<std::size_t>(index) >= removed.size()) removed.resize(static_cast<std::size_t>(index) + 1);
        removed[static_cast<std::size_t>(index)] = true;
    }
    std::size_t seen = 0;
    const std::size_t erased = std::erase_if(lines_.Lines, [&](const core::DatabaseLine& line) {
        if (line.LineKind != core::DatabaseLine::Kind::Entry) return false;
        const std::size_t index = seen++;
        return index < removed.size() && removed[index];
    });
    if (erased == 0) return {};
    stepLabel_ = label;
    return Save();
}

ReplaceOutcome ItemDatabase::Replace(int entryIndex, const core::DatabaseEntry& before, const core::DatabaseEntry& after) {
    std::optional<std::size_t> line;
    int seen = -1;
    for (std::size_t i = 0; i < lines_.Lines.size(); ++i) {
        if (lines_.Lines[i].LineKind == core::DatabaseLine::Kind::Entry && ++seen == entryIndex) {
            if (lines_.Lines[i].Entry() == before) line = i;
            break;
        }
    }
    // The save's merge decides where after goes; a save that fails before merging leaves the
    // edit where this list has it, for the next save.
    stepLabel_ = database_steps::kEdit;
    edit_.emplace();
    edit_->Line = line;
    edit_->After = after;
    ReplaceOutcome outcome;
    outcome.Error = Save();
    ApplyEdit();
    outcome.AppendedInstead = std::exchange(edit_, std::nullopt)->AppendedInstead;
    return outcome;
}

void ItemDatabase::ApplyEdit() {
    if (!edit_ || edit_->Applied) return;
    edit_->Applied = true;
    core::AppendEntryLine(edit_->After, lines_);
    if (edit_->Line) {
        edit_->Replaced = lines_.Lines[*edit_->Line].Bytes;
        lines_.Lines[*edit_->Line] = lines_.Lines.back();
        lines_.Lines.pop_back();
    } else {
        edit_->AppendedInstead = true;
        ++unsavedNewEntries_;
    }
}

void ItemDatabase::UndoEdit() {
    if (!edit_ || !edit_->Applied) return;
    edit_->Applied = false;
    if (edit_->AppendedInstead) {
        // No merge came between: the appended line is still the last.
        lines_.Lines.pop_back();
        edit_->AppendedInstead = false;
        --unsavedNewEntries_;
        return;
    }
    lines_.Append(core::DatabaseLine::Kind::Entry, edit_->Replaced);
    lines_.Lines[*edit_->Line] = lines_.Lines.back();
    lines_.Lines.pop_back();
}

SaveError ItemDatabase::Save() {
    const DatabaseLock lock(path_, kLockTimeoutMilliseconds);
    if (lock.HeldElsewhere()) {
        return Failed(SaveProblem::Locked, FileError{FileErrorKind::OpenFailed, "locked", FileErrorCause::InUse});
    }
    // Another program's save that a kill stopped in place is finished before this one reads.
    core::RecoverInterruptedWrite(path_, SpareOldCopy());
    if (moveAsideFirst_) ApplyEdit();
    SaveError result = moveAsideFirst_ ? SaveMovingAside() : SaveLocked();
    // A change whose save failed keeps its name until a save writes it: a later change's, under
    // that one's name, or a save with no change of its own (the one at exit), under its own.
    if (!result) stepLabel_.clear();
    return result;
}

StepOutcome ItemDatabase::Undo() { return TakeStep(core::backup::StepDirection::Back); }

StepOutcome ItemDatabase::Redo() { return TakeStep(core::backup::StepDirection::Forward); }

core::backup::DatabaseUndoState ItemDatabase::UndoState() const {
    if (use_ == Use::Reading || moveAsideFirst_ || opened_.CannotCreate) return {};
    return core::backup::DatabaseUndoStateOf(HistoryPaths());
}

const core::backup::StashPaths& ItemDatabase::HistoryPaths() const {
    if (!historyPaths_) historyPaths_ = core::backup::DatabaseHistoryPaths(path_);
    return *historyPaths_;
}

StepOutcome ItemDatabase::TakeStep(core::backup::StepDirection direction) {
    // A file that could not be read at start-up has no history this list could follow.
    if (use_ == Use::Reading || moveAsideFirst_ || opened_.CannotCreate) return {};
    const DatabaseLock lock(path_, kLockTimeoutMilliseconds);
    if (lock.HeldElsewhere()) {
        return Refused(Failed(SaveProblem::Locked, FileError{FileErrorKind::OpenFailed, "locked", FileErrorCause::InUse}));
    }
    core::RecoverInterruptedWrite(path_, SpareOldCopy());
    // The list first takes in the file as it is now: a change another program recorded is taken
    // back from what that program wrote, not from what this list last saw.
    const Reading now = ReadNow(Path());
    if (now.Error) return Refused(Failed(SaveProblem::FileError, now.Error));
    const std::optional<std::string_view> text = now.Text();
    if (text && !core::ReadsAsLines(*text)) {
        return Refused(Failed(SaveProblem::NotText, FileError{FileErrorKind::ReadFailed, "not text", FileErrorCause::Unknown}));
    }
    // A step recorded for a write that never came is not taken back: the cursor goes to the file.
    if (text) core::backup::SettleDatabaseCursor(HistoryPaths(), *text);
    std::optional<core::backup::DatabaseStep> step = core::backup::NextDatabaseStep(HistoryPaths(), direction);
    if (!step) return {};
    bool tookOutside = false;
    if (text && !SameBytes(*text, base_.View())) {
        MergeIn(now.Bytes);
        stamp_ = StampOf(Path());
        tookOutside = true;
    }
    // The step's change merged with the list, whose lines keep their places where both changed
    // one: the list stands for the file.
    const std::vector<std::string_view> from = core::SplitDatabaseLines(step->From, lineEnds_);
    const core::SharedText to = core::SharedText::Adopt(std::string(step->To));
    const std::vector<std::string_view> toLines = core::SplitDatabaseLines(to.View(), lineEnds_);
    core::DatabaseLines merged = Merge(from, to, toLines, ListSide::Theirs);
    StepOutcome outcome;
    outcome.Label = step->Label;
    // A merge that lost the step's lines among the file's changes would write nothing of it and
    // still move the cursor: the next redo would then add its lines once more.
    const std::vector<std::string_view> listLines = LineBytes(lines_);
    const std::vector<std::string_view> mergedLines = LineBytes(merged);
    if (!core::HoldsChange(from, toLines, listLines, mergedLines)) {
        outcome.Refusal = StepRefusal::ChangeNotFound;
        if (tookOutside) emit changedOutside();
        return outcome;
    }
    outcome.ChangedNothing = std::ranges::equal(listLines, mergedLines);
    lines_ = std::move(merged);
    lines_.DropUnusedTexts();
    stepTaken_ = std::move(step);
    outcome.Error = SaveLocked();
    outcome.Taken = !outcome.Error || outcome.Error.Problem == SaveProblem::NotSynced;
    stepTaken_.reset();
    if (tookOutside) emit changedOutside();
    return outcome;
}

std::future<ItemDatabase::BesideTheWrite> ItemDatabase::BeginBesideTheWrite(std::string_view before, const core::SharedText& written,
                                                                            const std::optional<core::TextChange>& knownToBefore) {
    std::optional<core::backup::DatabaseChange> step;
    if (!stepTaken_ && !stepLabel_.empty()) step.emplace(before, written.View(), lastWritten_.View(), lastWrittenHash_, knownToBefore);
    // On a thread of its own; where none can be had, run at get(), which the replace waits for.
    // stepTaken_ stays until the save has that work.
    return std::async(std::launch::async | std::launch::deferred,
                      [step = std::move(step), taken = stepTaken_ ? &*stepTaken_ : nullptr, paths = HistoryPaths(), label = stepLabel_, base = base_.View(),
                       baseLines = std::span(BaseLines()), to = written.View(), ends = lineEnds_]() mutable {
        BesideTheWrite work;
        const core::TextChange change = core::ChangeBetween(base, to);
        // Each record is tried twice: a failure that passes (a moment's full disk, a network
        // share's hiccup) should not leave a step the history never sees.
        if (step) {
            step->BeforeToAfter = change;
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (work.Recording) work.Recording->Drop();
                work.Recording.emplace(paths, *step, label);
                const core::backup::RecordedDatabaseChange recorded = work.Recording->Finish();
                work.HistoryError = recorded.Error;
                work.WrittenHash = recorded.AfterHash;
                if (!recorded.Error) break;
            }
            if (work.HistoryError) {
                work.Recording->Drop();  // its patches, which no history names
                work.Recording.reset();
            }
        } else if (taken) {
            work.HistoryError = core::backup::MoveDatabaseCursor(paths, *taken);
            if (work.HistoryError) work.HistoryError = core::backup::MoveDatabaseCursor(paths, *taken);
        }
        work.WrittenLines = core::SplitChangedText(base, baseLines, to, change, ends);
        return work;
    });
}

void ItemDatabase::WithdrawStep(BesideTheWrite& work) {
    if (work.Recording) work.Recording->Drop();
    if (stepTaken_ && !work.HistoryError) core::backup::MoveDatabaseCursorBack(HistoryPaths(), *stepTaken_);
}

FileError ItemDatabase::MoveCursorWithoutWrite() {
    if (!stepTaken_) return {};
    const FileError error = core::backup::MoveDatabaseCursor(HistoryPaths(), *stepTaken_);
    stepTaken_.reset();
    return error;
}

SaveError ItemDatabase::SaveMovingAside() {
    // The unreadable file goes aside whole; the list holds only what this run added.
    const std::vector<core::DatabaseEntry> entries = lines_.Entries();
    const core::DatabaseSave saved = core::SaveDatabase(path_, entries, {}, true);
    if (saved.Error) return Failed(SaveProblem::FileError, saved.Error);
    moveAsideFirst_ = false;
    SetBase(core::SharedText::Adopt(core::FormatDatabaseText(entries)));
    unsavedNewEntries_ = 0;
    Watch();
    return {};
}

bool ItemDatabase::TakeLateLines() {
    const QByteArray late = replaced_ ? replaced_->readAll() : QByteArray();
    replaced_.reset();
    if (late.isEmpty()) return false;
    const core::SharedText withLate = core::SharedText::Adopt(std::string(base_.View()) + late.toStdString());
    lines_ = Merge(BaseLines(), withLate, LinesLike(withLate.View(), core::TextChange{base_.size(), 0, static_cast<std::size_t>(late.size())}));
    return true;
}

SaveError ItemDatabase::SaveLocked() {
    SaveError result;
    bool merged = TakeLateLines();
    for (int attempt = 1;; ++attempt) {
        // Mostly the file is as this list last left it, and its stamp says so without a read;
        // the check right before the replace compares it whole. When that check fails, the
        // next attempt reads the file.
        const bool unchanged = attempt == 1 && stamp_ && StampOf(Path()) == stamp_;
        const Reading now = unchanged ? Reading{{}, false, base_} : ReadNow(Path());
        if (now.Error) {
            result = Failed(SaveProblem::FileError, now.Error);
            break;
        }
        if (now.Text() && !core::ReadsAsLines(*now.Text())) {
            result = Failed(SaveProblem::NotText, FileError{FileErrorKind::ReadFailed, "not text", FileErrorCause::Unknown});
            break;
        }
        // A missing file reads as unchanged: the save writes the list anew.
        const core::SharedText current = now.Text() ? now.Bytes : base_;
        std::optional<core::TextChange> knownToCurrent;  // for the history's patch of the outside state
        if (!SameBytes(current.View(), base_.View())) {
            // Taken in at once, as the watcher does: a retry merges from here. Saves that keep
            // failing while the file changes must not keep every text they merged.
            const bool baseIsKnown = SameView(base_.View(), lastWritten_.View());
            const core::TextChange change = MergeIn(current);
            if (baseIsKnown) knownToCurrent = change;
            lines_.DropUnusedTexts();
            merged = true;
        }
        // After the merge with the file as it is now, and only once: a retry's merge treats the
        // edited line as any line of this list.
        ApplyEdit();
        const core::SharedText text = core::SharedText::Adopt(core::FormatDatabaseLines(lines_));
        if (text.View() == current.View()) {
            unsavedNewEntries_ = 0;
            // An undo whose change the file already holds.
            if (FileError error = MoveCursorWithoutWrite()) result = Failed(SaveProblem::NoHistory, std::move(error));
            break;
        }

        core::DatabaseWriteOptions options;
        if (startUpBytes_) options.BackupFirst = startUpBytes_->View();
        options.OldBytes = current.View();
        std::unique_ptr<QFile> replaced;
        // base_ holds the bytes of current: read, merged or unchanged.
        std::future<BesideTheWrite> beside = BeginBesideTheWrite(current.View(), text, knownToCurrent);
        std::optional<BesideTheWrite> besideWork;
        const auto finishBeside = [&] {
            if (!besideWork) besideWork = beside.get();
            return &*besideWork;
        };
        // The history records the step before the file is replaced: a kill after the replace
        // then finds it, and a kill before finds the file at the state before the cursor's. An
        // undo or a redo whose move cannot be recorded is not written, since the next undo would
        // take the same step again; a change is saved all the same, and said to be missing.
        bool historyRefused = false;
        options.StillExpected = [&] {
            if (finishBeside()->HistoryError && stepTaken_) {
                historyRefused = true;
                return false;
            }
            return Holds(Path(), now.Text(), replaced);
        };
        options.SpareOldCopy = SpareOldCopy();
        const core::DatabaseWrite write = core::WriteDatabaseFile(path_, text.View(), options);
        finishBeside();
        using Outcome = core::DatabaseWrite::Outcome;
        if (historyRefused) {
            result = Failed(SaveProblem::NoHistory, besideWork->HistoryError);
            break;
        }
        if (write.Result != Outcome::Written) WithdrawStep(*besideWork);
        if (write.Error.Kind == FileErrorKind::ChangedMeanwhile && attempt < kSaveAttempts) {
            // Someone writing without the lock is in the middle of it: give them a moment, unless
            // only the stamp was wrong.
            if (!unchanged) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt, 20)));
            UndoEdit();
            continue;
        }
        if (write.Result == Outcome::Written) {
            if (!stepTaken_) result.HistoryNotRecorded = besideWork->HistoryError;
            stepTaken_.reset();
            stepLabel_.clear();
            startUpBytes_.reset();
            SetBase(text, std::move(besideWork->WrittenLines));
            lastWritten_ = base_;
            lastWrittenHash_ = besideWork->HistoryError ? std::string() : std::move(besideWork->WrittenHash);
            // The lines now point into what was written, so the texts read before are freed.
            lines_.PointInto(base_);
            stamp_ = StampOf(Path());
            unsavedNewEntries_ = 0;
            if (write.InPlace) {
                Watch();
            } else {
                // The watch is on the replaced file, which may still be held open below.
                watcher_.removePath(core::files::ToQString(Path()));
                Watch();
            }
            if (write.Error) {
                FileError notRecorded = std::move(result.HistoryNotRecorded);
                result = Failed(SaveProblem::NotSynced, write.Error);
                result.HistoryNotRecorded = std::move(notRecorded);
            }
            // Lines appended to the replaced file after the check (its writer was quicker than the
            // rename) are not in the new file: merge them in and write again.
            const QByteArray late = replaced && !write.InPlace ? replaced->readAll() : QByteArray();
            if (!write.InPlace && replaced) {
                // Held a moment longer, for a writer even slower than that; then let go, since an
                // open replaced file keeps its disk busy.
                replaced_ = std::move(replaced);
                settle_.start();
            }
            if (!late.isEmpty() && attempt < kSaveAttempts) {
                lines_ = Merge(current.View(), core::SharedText::Adopt(std::string(current.View()) + late.toStdString()));
                merged = true;
                continue;
            }
            break;
        }
        const SaveProblem problem = write.Error.Kind == FileErrorKind::ChangedMeanwhile ? SaveProblem::ChangedMeanwhile
                                    : write.Result == Outcome::NoOldCopy                ? SaveProblem::NoOldCopy
                                    : write.Result == Outcome::PutBack                  ? SaveProblem::PutBack
                                    : write.Result == Outcome::MayBeDamaged             ? SaveProblem::MayBeDamaged
                                                                                        : SaveProblem::FileError;
        result = Failed(problem, write.Error);
        result.OldCopy = write.OldCopy;
        break;
    }
    // Shown even when the write failed: the list holds the merge either way.
    if (merged) emit changedOutside();
    return result;
}

void ItemDatabase::Watch() {
    const QString path = core::files::ToQString(Path());
    if (!watcher_.files().contains(path)) watcher_.addPath(path);
}

void ItemDatabase::OnFileChanged() {
    Watch();
    settle_.start();
}

void ItemDatabase::TakeOutsideChanges() {
    Watch();
    if (moveAsideFirst_) return;
    if (TakeLateLines()) {
        // Lines that reached only the replaced file are in no file yet: write them now, not at
        // some later change that may never come.
        emit changedOutside();
        Save();
    }
    Reading now;
    std::optional<FileStamp> stamp;
    {
        // Another program's save is under way: read what it leaves, not the file half-way.
        const DatabaseLock lock(path_, 0);
        if (lock.HeldElsewhere()) {
            settle_.start();
            return;
        }
        now = ReadNow(Path());
        stamp = StampOf(Path());
    }
    // Unreadable or not lines for the moment, or our own write: the list stays as it is.
    const std::optional<std::string_view> text = now.Text();
    if (!text || SameBytes(*text, base_.View()) || !core::ReadsAsLines(*text)) return;
    stamp_ = stamp;
    // The file now stands as the base: what this list holds beyond it goes with the next save.
    MergeIn(now.Bytes);
    // No save follows to point the lines into one text: free what the merge left unused.
    lines_.DropUnusedTexts();
    emit changedOutside();
}

}  // namespace document
