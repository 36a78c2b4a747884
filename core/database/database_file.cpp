#include "core/database/database_file.h"

#include <string_view>

#include "core/files/app_dir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

fs::path WithSuffix(fs::path path, std::string_view suffix) { return path += suffix; }

}  // namespace

fs::path DatabasePath(const fs::path& appDir) { return appDir / "database.txt"; }

fs::path DatabaseBadCopyPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".bad"); }

fs::path DatabaseBackupPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".bak"); }

fs::path DatabaseOldCopyPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".old"); }

namespace {

// path, else path.1, path.2, ...: the first name nothing stands at.
fs::path FreeName(const fs::path& path) {
    fs::path name = path;
    files::FileError error;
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
    if (!copy.empty()) fs::remove(copy, ec);
    return !ec;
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
        files::FileError error = KeepOldBytes(databaseFile, options.OldBytes, options.SpareOldCopy, copy);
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
    if (!RemoveCopy(copy) && result.Result == DatabaseWrite::Outcome::Written) {
        // A copy left behind would make the next start put the old bytes back over this save:
        // it holds the new ones instead, which that start takes as nothing to finish.
        files::FileError error = files::ReplaceOwnFile(copy, AsBytes(text));
        if (error && !result.Error) result.Error = std::move(error);
    }
    return result;
}

DatabaseRecovery RecoverInterruptedWrite(const fs::path& databaseFile, const fs::path& spareOldCopy) {
    DatabaseRecovery recovery;
    for (const fs::path& copy : {DatabaseOldCopyPath(databaseFile), spareOldCopy}) {
        if (copy.empty() || !files::FileExists(copy)) continue;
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
            if (files::FileError error = files::ReplaceFile(kept, now.Bytes)) return fail(std::move(error));
            if (files::FileError error = files::WriteInPlace(databaseFile, old.Bytes)) return fail(std::move(error));
            recovery.Result = DatabaseRecovery::Outcome::PutBack;
            recovery.KeptAt = std::move(kept);
        }
        RemoveCopy(copy);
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
        if (!back.Error) save.MovedAsideTo = back.MovedTo == path ? fs::path() : std::move(back.MovedTo);
    }
    return save;
}

}  // namespace core
