#include "core/database/database_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/files/app_dir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Extends the file name itself, where operator/ would start a new component: "database.txt" and
// ".bad" give "database.txt.bad".
fs::path WithSuffix(fs::path path, std::string_view suffix) { return path += suffix; }

}  // namespace

fs::path DatabasePath(const fs::path& appDir) { return appDir / "database.txt"; }

fs::path DatabaseBadCopyPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".bad"); }

fs::path DatabaseBackupPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".bak"); }

fs::path DatabaseOldCopyPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".old"); }

fs::path DatabaseNewCopyPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".new"); }

namespace {

// path, else path.1, path.2, ...: the first name nothing stands at.
fs::path FreeName(const fs::path& path) {
    fs::path name = path;
    files::FileError error;
    // Each number is added to path, not to the name tried before: with path and path.1 taken the
    // result is path.2, not path.1.2.
    for (int n = 1; files::AnythingAt(name, error) && n < 1000; ++n) name = WithSuffix(path, "." + std::to_string(n));
    return name;
}

// Makes old durable in a copy beside the file, else at spare; copy says where.
files::FileError KeepOldBytes(const fs::path& databaseFile, std::string_view old, const fs::path& spare, fs::path& copy) {
    copy = DatabaseOldCopyPath(databaseFile);
    files::FileError error = files::ReplaceOwnFile(copy, AsBytes(old));
    if (!error || spare.empty()) return error;
    // A copy renamed into place whose folder then failed to sync must not stay: the next run
    // would take it for a save cut short and put these old bytes back over the new ones.
    std::error_code ec;
    fs::remove(copy, ec);
    fs::create_directories(spare.parent_path(), ec);
    if (!files::ReplaceOwnFile(spare, AsBytes(old))) {
        copy = spare;
        return {};
    }
    copy.clear();
    return error;  // the reason beside the file, where the user looks
}

// False when a copy is still there.
bool RemoveCopy(const fs::path& copy) {
    std::error_code ec;
    // Removing a file that is not there sets no error, so a missing copy and an empty path both
    // count as removed.
    if (!copy.empty()) fs::remove(copy, ec);
    return !ec;
}

// The copy of the bytes an in-place write is writing sits beside the copy of the old ones:
// database.txt.new beside database.txt.old, the same in the per-user data folder.
fs::path NewCopyBeside(fs::path oldCopy) { return oldCopy.replace_extension(".new"); }

// Made before the copy of the old bytes, so that a kill while the file is still untouched
// leaves it with no copy to put back. Only a help to the recovery, which without it keeps the
// old bytes alone: a copy that cannot be written is left out, and none from an earlier save
// may stand in for it. Beside the file, else where the old bytes go when the folder refuses.
void KeepNewBytes(const fs::path& databaseFile, std::string_view text, const fs::path& spare) {
    for (const fs::path& copy : {DatabaseNewCopyPath(databaseFile), spare.empty() ? fs::path() : NewCopyBeside(spare)}) {
        if (copy.empty()) continue;
        if (!files::ReplaceOwnFile(copy, AsBytes(text))) return;
        RemoveCopy(copy);
    }
}

void RemoveNewCopies(const fs::path& databaseFile, const fs::path& spare) {
    RemoveCopy(DatabaseNewCopyPath(databaseFile));
    if (!spare.empty()) RemoveCopy(NewCopyBeside(spare));
}

// The copies of a write in place, the one of the old bytes first: a copy of the new bytes
// left alone by a kill is of no use and goes at the next run, while a copy of the old bytes
// alone would make that run put them back over lines appended since. False when the copy of
// the old bytes is still there.
bool RemoveCopies(const fs::path& oldCopy) {
    const bool removed = RemoveCopy(oldCopy);
    if (!oldCopy.empty()) RemoveCopy(NewCopyBeside(oldCopy));
    return removed;
}

}  // namespace

DatabaseWrite WriteDatabaseFile(const fs::path& databaseFile, std::string_view text, const DatabaseWriteOptions& options) {
    DatabaseWrite result;
    if (options.BackupFirst) {
        files::FileError backup = files::ReplaceOwnFile(DatabaseBackupPath(databaseFile), AsBytes(*options.BackupFirst));
        if (backup && files::CanCreateFilesIn(files::FolderOf(databaseFile))) {
            result.Error = std::move(backup);
            return result;
        }
    }
    fs::path copy;
    bool noCopy = false;
    files::ReplaceChecks checks;
    checks.StillExpected = options.StillExpected;
    checks.BeforeInPlace = [&] {
        KeepNewBytes(databaseFile, text, options.SpareOldCopy);
        files::FileError error = KeepOldBytes(databaseFile, options.OldBytes, options.SpareOldCopy, copy);
        if (error) {
            // The copy of the new bytes may have taken the room the old ones need, which come
            // first: without it a kill's recovery keeps the old bytes alone.
            RemoveNewCopies(databaseFile, options.SpareOldCopy);
            error = KeepOldBytes(databaseFile, options.OldBytes, options.SpareOldCopy, copy);
        }
        noCopy = static_cast<bool>(error);
        return error;
    };
    files::WriteResult write = files::ReplaceFileOrWriteInPlace(databaseFile, AsBytes(text), checks);
    result.Error = std::move(write.Error);
    result.InPlace = write.InPlace;
    if (!result.Error || (write.Touched && !write.InPlace)) {
        result.Result = DatabaseWrite::Outcome::Written;
    } else if (noCopy) {
        result.Result = DatabaseWrite::Outcome::NoOldCopy;
    } else if (!write.Touched) {
        result.Result = DatabaseWrite::Outcome::Untouched;
    } else if (!files::WriteInPlace(databaseFile, AsBytes(options.OldBytes))) {
        result.Result = DatabaseWrite::Outcome::PutBack;
    } else {
        result.Result = DatabaseWrite::Outcome::MayBeDamaged;
        result.OldCopy = copy;
        return result;  // the copy stays: it holds the only whole old bytes
    }
    if (!RemoveCopies(copy) && result.Result == DatabaseWrite::Outcome::Written) {
        // A copy left behind would make the next start put the old bytes back over this save:
        // it holds the new ones instead, which that start takes as nothing to finish.
        files::FileError error = files::ReplaceOwnFile(copy, AsBytes(text));
        if (error && !result.Error) result.Error = std::move(error);
    }
    return result;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string_view AsText(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// What another program appended to the file after a write in place of written over old was
// stopped, when file is one of the states that write passes through followed by appended
// bytes: written's first k bytes over old (the rest of old after them), or written whole and
// cut to its length. Nothing when the file is no such state (rewritten since, say).
std::optional<std::string_view> AppendedAfterTheWrite(std::string_view old, std::string_view written, std::string_view file) {
    std::size_t k = 0;
    while (k < file.size() && k < written.size() && file[k] == written[k]) ++k;
    const std::string_view rest = file.substr(k);
    if (k < old.size() && rest.starts_with(old.substr(k))) return file.substr(old.size());
    if (k >= old.size() || k == written.size()) return rest;
    return std::nullopt;
}

// The file's lines, each with its line end, that are in neither of the others: each copy of a
// line beyond as many as either of them holds.
std::string LinesInNeither(std::string_view file, std::string_view old, std::string_view written) {
    const auto lines = [](std::string_view text) {
        std::vector<std::string_view> cut;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
            cut.push_back(text.substr(0, end));
            text.remove_prefix(end);
        }
        return cut;
    };
    std::unordered_map<std::string_view, std::ptrdiff_t> inOld, allowed;
    for (const std::string_view line : lines(old)) ++inOld[line];
    for (const std::string_view line : lines(written)) ++allowed[line];
    for (const auto& [line, count] : inOld) allowed[line] = std::max(allowed[line], count);
    std::string kept;
    for (const std::string_view line : lines(file)) {
        if (std::ptrdiff_t& left = allowed[line]; left > 0) {
            --left;
        } else {
            kept += line;
        }
    }
    return kept;
}

// old with the lines of file appended after a stopped write of written; lines counts them.
Bytes OldWithLateLines(const Bytes& old, const Bytes& written, const Bytes& file, int& lines) {
    const std::optional<std::string_view> appended = AppendedAfterTheWrite(AsText(old), AsText(written), AsText(file));
    const std::string late = appended ? std::string(*appended) : LinesInNeither(AsText(file), AsText(old), AsText(written));
    lines = static_cast<int>(std::ranges::count(late, '\n') + (!late.empty() && !late.ends_with('\n')));
    Bytes result = old;
    if (late.empty()) return result;
    if (!result.empty() && result.back() != '\n') result.insert(result.end(), {'\r', '\n'});
    result.insert(result.end(), late.begin(), late.end());
    return result;
}

}  // namespace

DatabaseRecovery RecoverInterruptedWrite(const fs::path& databaseFile, const fs::path& spareOldCopy) {
    DatabaseRecovery recovery;
    for (const fs::path& copy : {DatabaseOldCopyPath(databaseFile), spareOldCopy}) {
        if (copy.empty()) continue;
        if (!files::FileExists(copy)) {
            // A kill between the two copies: the file was not touched yet.
            RemoveCopy(NewCopyBeside(copy));
            continue;
        }
        const auto fail = [&](files::FileError error) {
            recovery.Result = DatabaseRecovery::Outcome::Failed;
            recovery.OldCopy = copy;
            recovery.Error = std::move(error);
            return recovery;
        };
        files::ReadResult old = files::ReadWholeFile(copy, kDatabaseReadLimit);
        if (old.Error) return fail(std::move(old.Error));
        files::ReadResult now = files::ReadWholeFile(databaseFile, kDatabaseReadLimit);
        if (now.Error.Kind == files::FileErrorKind::NotFound) {
            if (files::FileError error = files::ReplaceFile(databaseFile, old.Bytes)) return fail(std::move(error));
            recovery.Result = DatabaseRecovery::Outcome::PutBack;
        } else if (now.Error) {
            return fail(std::move(now.Error));
        } else if (now.Bytes != old.Bytes) {
            fs::path kept = copy;
            kept = FreeName(kept.replace_extension(".interrupted"));
            if (files::FileError error = files::ReplaceOwnFile(kept, now.Bytes)) return fail(std::move(error));
            // Without the copy of what the save was writing, what came after it cannot be told
            // from it: the old bytes alone, the rest in the kept file.
            const files::ReadResult written = files::ReadWholeFile(NewCopyBeside(copy), kDatabaseReadLimit);
            int lateLines = 0;
            const Bytes back = written.Error ? old.Bytes : OldWithLateLines(old.Bytes, written.Bytes, now.Bytes, lateLines);
            if (files::FileError error = files::WriteInPlace(databaseFile, back)) return fail(std::move(error));
            recovery.Result = DatabaseRecovery::Outcome::PutBack;
            recovery.KeptAt = std::move(kept);
            recovery.LateLines = lateLines;
        }
        RemoveCopies(copy);
    }
    return recovery;
}

files::FileError EnsureDatabaseFile(const fs::path& databaseFile) {
    const fs::path& path = databaseFile;
    files::FileError error;
    if (files::AnythingAt(path, error)) return error;
    return files::ReplaceFile(path, AsBytes(kSeedDatabaseText));
}

// The file is read through a small buffer and its lines cut as they come, in place of a buffer
// for the whole text: fresh memory costs a page fault every 4 KiB, and the lines are cut while
// their bytes are still in the processor's cache.
DatabaseLoad LoadDatabase(const fs::path& databaseFile) {
    DatabaseLoad load;
    DatabaseTextReader reader;
    files::FileError error = files::ReadInPieces(
        databaseFile, kDatabaseReadLimit, [&reader](std::uint64_t size) { reader.ExpectSize(size); },
        [&reader](std::string_view piece) { reader.Add(piece); });
    if (error) {
        load.Problem = DatabaseLoadProblem::CannotRead;
        load.Error = std::move(error);
        return load;
    }
    std::optional<DatabaseDocument> document = reader.Finish();
    if (!document) {
        load.Problem = DatabaseLoadProblem::NotUtf8;
        return load;
    }
    load.Document = std::move(*document);
    return load;
}

DatabaseSave SaveDatabase(const fs::path& databaseFile, std::span<const DatabaseEntry> entries,
                          std::span<const std::string> skippedLines, bool moveAsideFirst) {
    const fs::path& path = databaseFile;
    const std::string text = FormatDatabaseDocument(entries, skippedLines);
    DatabaseSave save;

    // Without moveAsideFirst nothing is looked up and the file is replaced directly.
    if (moveAsideFirst && files::AnythingAt(path, save.Error)) {
        if (save.Error) return save;
        files::MoveResult moved = files::MoveAside(path, DatabaseBadCopyPath(databaseFile));
        if (moved.Error) {
            save.Error = std::move(moved.Error);
            return save;
        }
        save.MovedAsideTo = std::move(moved.MovedTo);
    }

    save.Error = files::ReplaceFile(path, AsBytes(text));
    if (save.Error && !save.MovedAsideTo.empty()) {
        // Nothing was written (the replacement is atomic): put the old file back under its name.
        files::MoveResult back = files::MoveAside(save.MovedAsideTo, path);
        // MovedAsideTo becomes empty only when the file is back at path. If it landed under
        // another name, that name is reported; if the move back failed, the name it was moved
        // aside to stays.
        if (!back.Error) save.MovedAsideTo = back.MovedTo == path ? fs::path() : std::move(back.MovedTo);
    }
    return save;
}

}  // namespace core
