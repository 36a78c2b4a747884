#include "core/database/database_file.h"

#include <string_view>

#include "core/files/app_dir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

fs::path WithSuffix(fs::path path, std::string_view suffix) { return path += suffix; }

}  // namespace

fs::path DatabasePath(const fs::path& appDir) { return appDir / "database.txt"; }

fs::path DatabaseBadCopyPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".bad"); }

fs::path DatabaseBackupPath(const fs::path& databaseFile) { return WithSuffix(databaseFile, ".bak"); }

files::WriteResult WriteDatabaseFile(const fs::path& databaseFile, std::string_view text,
                                     std::optional<std::string_view> backupFirst) {
    if (backupFirst) {
        files::FileError backup = files::ReplaceFile(DatabaseBackupPath(databaseFile), AsBytes(*backupFirst));
        if (backup && files::CanCreateFilesIn(files::FolderOf(databaseFile))) return {std::move(backup), false};
    }
    return files::ReplaceFileOrWriteInPlace(databaseFile, AsBytes(text));
}

files::FileError EnsureDatabaseFile(const fs::path& databaseFile) {
    const fs::path& path = databaseFile;
    files::FileError error;
    if (files::AnythingAt(path, error)) return error;
    return files::ReplaceFile(path, AsBytes(kSeedDatabaseText));
}

DatabaseLoad LoadDatabase(const fs::path& databaseFile) {
    DatabaseLoad load;
    files::ReadResult read = files::ReadWholeFile(databaseFile, kDatabaseReadLimit);
    if (read.Error) {
        load.Problem = DatabaseLoadProblem::CannotRead;
        load.Error = std::move(read.Error);
        return load;
    }
    std::string_view text = AsText(read.Bytes);
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (!IsValidUtf8(text)) {
        load.Problem = DatabaseLoadProblem::NotUtf8;
        return load;
    }
    load.Document = ParseDatabaseDocument(text);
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
