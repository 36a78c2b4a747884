// database.txt in the tool's folder (or a database file named by the user): created with the
// seed entry when missing, read at
// start-up, written whole at every save, its start-up content kept as database.txt.bak at the
// first save of a run. A file that cannot be read is never overwritten unseen: the save first
// moves it aside when asked to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/item_database.h"
#include "core/files/file_io.h"

namespace core {

// Far beyond any real collection (over a million entries), small enough that a runaway file
// is refused instead of exhausting memory.
inline constexpr std::uint64_t kDatabaseReadLimit = 256ull * 1024 * 1024;

// appDir / "database.txt"; an appDir ending in the separator gets no second one.
std::filesystem::path DatabasePath(const std::filesystem::path& appDir);

// The functions below take the database file's own path: DatabasePath(appDir) for the tool's.

// Where SaveDatabase moves an unreadable file: database.txt.bad (or .bad.1, .bad.2, ...).
std::filesystem::path DatabaseBadCopyPath(const std::filesystem::path& databaseFile);

// database.txt.bak: the file as it was when the tool started, kept at the first save of a run.
std::filesystem::path DatabaseBackupPath(const std::filesystem::path& databaseFile);

// Writes text as the whole of database.txt with files::ReplaceFileOrWriteInPlace, so a file
// with other hard links or in a folder that refuses new names is written in place. With
// backupFirst, database.txt.bak is first replaced atomically by those bytes; when that fails
// nothing more is written, unless the folder takes no new file at all (then the backup
// cannot exist and the save goes ahead without it).
files::WriteResult WriteDatabaseFile(const std::filesystem::path& databaseFile, std::string_view text,
                                     std::optional<std::string_view> backupFirst);

// Writes kSeedDatabaseText, without a line end, when nothing at all stands at DatabasePath.
// Anything there (an empty file, a folder) is left alone and gives no error.
files::FileError EnsureDatabaseFile(const std::filesystem::path& databaseFile);

enum class DatabaseLoadProblem { None, CannotRead, NotUtf8 };

struct DatabaseLoad {
    DatabaseDocument Document;  // empty unless Problem is None
    DatabaseLoadProblem Problem = DatabaseLoadProblem::None;
    files::FileError Error;     // the reason, for CannotRead
};

// Reads the whole file as UTF-8; a leading byte-order mark is skipped.
DatabaseLoad LoadDatabase(const std::filesystem::path& databaseFile);

struct DatabaseSave {
    files::FileError Error;
    std::filesystem::path MovedAsideTo;  // where the old file now is; empty when it was not moved
};

// Replaces the file with FormatDatabaseDocument(entries, skippedLines), atomically and without
// a byte-order mark. With moveAsideFirst (the load reported a problem) an existing file is first
// moved to DatabaseBadCopyPath, never overwriting an earlier copy. On any failure the old file
// stays where and as it was, and Error says why.
DatabaseSave SaveDatabase(const std::filesystem::path& databaseFile, std::span<const DatabaseEntry> entries,
                          std::span<const std::string> skippedLines, bool moveAsideFirst);

}  // namespace core
