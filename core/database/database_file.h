// database.txt in the tool's folder (or a database file named by the user): created with the
// seed entry when missing, read at
// start-up, written whole at every save, its start-up content kept as database.txt.bak at the
// first save of a run. A file that cannot be read is never overwritten unseen: the save first
// moves it aside when asked to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

// database.txt.old: while a save writes over the file's own bytes (a second hard link, a folder
// that refuses new names), the bytes it writes over, durable before the write begins.
std::filesystem::path DatabaseOldCopyPath(const std::filesystem::path& databaseFile);

// database.txt.new: beside database.txt.old while a save writes in place, the bytes it writes;
// after a kill it tells what the save had written from what another program appended since.
std::filesystem::path DatabaseNewCopyPath(const std::filesystem::path& databaseFile);

struct DatabaseWriteOptions {
    // database.txt.bak is first replaced by these bytes (the first save of a run).
    std::optional<std::string_view> BackupFirst;
    // What the file holds now, as the caller read it and merged: the bytes an in-place write
    // must be able to put back.
    std::string_view OldBytes;
    // Right before the file is replaced or written over: false writes nothing (ChangedMeanwhile).
    std::function<bool()> StillExpected;
    // Where the old bytes go when no copy can be made beside the file (a folder that refuses
    // new names): a file in the per-user data folder. Empty: nowhere else.
    std::filesystem::path SpareOldCopy;
};

struct DatabaseWrite {
    enum class Outcome {
        Written,       // the file holds the text; with Error set, its folder could not be synced
        Untouched,     // nothing was written; Error says why
        NoOldCopy,     // the write had to go in place, but the old bytes could not be kept first
        PutBack,       // the in-place write failed half-way and the old bytes were written back
        MayBeDamaged,  // ... and could not be written back: OldCopy holds them
    };
    Outcome Result = Outcome::Untouched;
    files::FileError Error;
    bool InPlace = false;
    std::filesystem::path OldCopy;  // for MayBeDamaged
};

// Writes text as the whole of database.txt with files::ReplaceFileOrWriteInPlace, so a file
// with other hard links or in a folder that refuses new names is written in place. With
// BackupFirst, database.txt.bak is first replaced atomically by those bytes; when that fails
// nothing more is written, unless the folder takes no new file at all (then the backup
// cannot exist and the save goes ahead without it). An in-place write begins only once
// OldBytes are durable in database.txt.old (or SpareOldCopy), which is removed when the write
// is done or the old bytes are back; a copy left behind tells RecoverInterruptedWrite that a
// kill stopped the write. The text being written goes first to database.txt.new (beside the
// copy of the old bytes, wherever that went), for RecoverInterruptedWrite.
DatabaseWrite WriteDatabaseFile(const std::filesystem::path& databaseFile, std::string_view text,
                                const DatabaseWriteOptions& options);

struct DatabaseRecovery {
    enum class Outcome {
        Nothing,   // no copy was left, or the file holds its bytes
        PutBack,   // the file holds the old bytes again; what it held went to KeptAt
        Failed,    // the old bytes could not be put back: OldCopy still holds them
    };
    Outcome Result = Outcome::Nothing;
    std::filesystem::path KeptAt;
    int LateLines = 0;  // lines appended after the kill, kept after the old bytes
    std::filesystem::path OldCopy;
    files::FileError Error;
};

// Finishes an in-place save that a kill or a power cut stopped, found by the copy it left
// (database.txt.old, else spareOldCopy). The write may have ended or not: when the file holds
// other bytes than the copy, they are kept in database.txt.interrupted (or .interrupted.1, ...)
// beside the copy, and the old bytes are written back in place, so that the file is again as
// it was before that save and nothing it held is lost. Lines another program appended after
// the kill (told by the copy of what the save was writing, database.txt.new) stay in the file,
// after the old bytes. Call it holding the database's lock.
DatabaseRecovery RecoverInterruptedWrite(const std::filesystem::path& databaseFile,
                                         const std::filesystem::path& spareOldCopy);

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
