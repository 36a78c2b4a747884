// The tool's only access to the file system. Reads take a whole file; writes replace a whole
// file atomically (a synced temporary file beside it, committed by rename, the folder synced
// after), so a crash, a power cut or a full disk never leaves a half-written file. Failures
// come back as values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace core::files {

enum class FileErrorKind {
    None,
    NotFound,      // nothing at the path
    NotAFile,      // a folder, a device, a pipe or a socket
    TooLarge,      // more bytes than the caller allows
    OpenFailed,    // exists but cannot be opened (permissions, locks)
    ReadFailed,
    WriteFailed,   // the temporary file could not be created or written (read-only, disk full)
    CommitFailed,  // the finished temporary file could not replace the old one
    ChangedMeanwhile,  // a StillExpected check said no, or a swap brought out another program's
                       // save, or WriteNewFile found a file at its path; nothing was written
};

// Why the system refused, in the categories a user can act on; shown in the user's language,
// never in the system's own words.
enum class FileErrorCause {
    Unknown,
    NoSuchFile,
    NoPermission,
    ReadOnlyFileSystem,
    DiskFull,
    InUse,        // locked or held by another program
    NotAFile,
    TooLarge,
    IsLink,       // a link stands where the tool keeps a file of its own, and is never written through
};

struct FileError {
    FileErrorKind Kind = FileErrorKind::None;
    std::string Detail;  // the system's own words, for tests and debugging only
    FileErrorCause Cause = FileErrorCause::Unknown;

    explicit operator bool() const { return Kind != FileErrorKind::None; }
};

// The cause behind an error code of the standard library (errno values, or Windows error
// codes on Windows).
FileErrorCause CauseOf(const std::error_code& error);

struct ReadResult {
    FileError Error;
    std::vector<std::uint8_t> Bytes;
};

// Generous against any real stash (a full one is a few MiB), small enough that an endless
// or huge file is refused instead of exhausting memory.
inline constexpr std::uint64_t kDefaultReadLimit = 64ull * 1024 * 1024;

// Reads the whole regular file at path. Refuses anything that is not a regular file before
// opening it (so a pipe can never block), and stops once more than maxBytes have come.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes = kDefaultReadLimit);

struct TextReadResult {
    FileError Error;
    std::unique_ptr<char[]> Bytes;  // Size bytes, the file's whole content
    std::size_t Size = 0;
};

// The same read into memory that is not cleared first, for a text kept as read (the item
// database): the file's bytes are copied once, straight into the memory that holds them.
TextReadResult ReadWholeText(const std::filesystem::path& path, std::uint64_t maxBytes = kDefaultReadLimit);

// Reads the whole regular file at path, as ReadWholeFile checks and limits it, a piece at a
// time through one small buffer, for a caller that keeps only what it makes of the bytes:
// onSize gets the size the file says it has (a hint), then onPiece each piece in order. On an
// error, what the pieces gave so far is not the file.
FileError ReadInPieces(const std::filesystem::path& path, std::uint64_t maxBytes, const std::function<void(std::uint64_t)>& onSize,
                       const std::function<void(std::string_view)>& onPiece);

// Replaces the whole content of the file at path with bytes, creating it when missing. A file
// that exists must open for writing (a read-only file is never replaced); a symbolic link is
// followed and its target replaced. stillExpected, when given, runs once the new bytes are
// complete and synced in the temporary file, right before the rename: false replaces nothing
// (ChangedMeanwhile). On any failure the old file is untouched and no temporary file is left,
// with one exception: when the folder cannot be synced after the rename (an I/O error), the new
// bytes are in place but may not survive a power cut, and CommitFailed says so.
FileError ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      const std::function<bool()>& stillExpected = {});

// For files of the tool's own (its data folder: histories, their keys, backups, copies of the
// database): ReplaceFile, but a symbolic link (on Windows also a junction) at path is refused
// (NotAFile, cause IsLink) instead of followed, so that a link put there never makes the tool
// write over a file elsewhere. A link made at path after the look is replaced itself, its
// target untouched.
FileError ReplaceOwnFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Writes bytes as a new file at path, through a synced temporary file as ReplaceFile does, but
// never replaces anything: a file (or link, or folder) at path, even one made there a moment
// before the rename, is left as it is and the result is ChangedMeanwhile, nothing written.
FileError WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

struct WriteResult {
    FileError Error;
    bool InPlace = false;  // the file's own bytes were written over (or an attempt began)
    // An in-place write failed after it began: the file may hold neither the old nor the new
    // bytes, the caller must put the old ones back (WriteInPlace). Also set, with InPlace false,
    // when the rename replaced the file but its folder could not be synced.
    bool Touched = false;
    // Saves of another program's that the swap of the new file into place brought out instead
    // of ReplaceChecks::Replaced, oldest first (see there); the newest is back in the file. Its
    // Error is ChangedMeanwhile then, unless putting them back failed.
    std::vector<std::vector<std::uint8_t>> SwappedOut{};
};

struct ReplaceChecks {
    // Called once the new bytes are written and synced in the temporary file, right before the
    // rename replaces the file; and right before an in-place write begins. False: nothing is
    // replaced (the temporary file is removed) and the result's Error.Kind is ChangedMeanwhile.
    std::function<bool()> StillExpected;
    // Called right before an in-place write begins (after StillExpected), so the caller can make
    // the old bytes durable elsewhere; an error stops the write with that error, the file untouched.
    std::function<FileError()> BeforeInPlace;
    // The bytes the file holds, as StillExpected made sure. Where the system swaps the new file
    // in and the old one out in one step (Linux, Windows), what comes out is compared with them:
    // a save of another program's in the moment after StillExpected comes out instead, goes back
    // into place at once, and is handed back in WriteResult::SwappedOut. Without it, or where the
    // volume cannot swap, the rename replaces whatever is there.
    const std::vector<std::uint8_t>* Replaced = nullptr;
};

// For files that must stay where and what they are: replaces the file as ReplaceFile does
// when it can. It writes over the file's own bytes instead (synced before it reports success)
// only when the file has more than one hard link, so that every link sees the change, or when
// the file's folder refuses the temporary file or the rename for lack of permission (a
// read-only folder) while the file itself opens for writing. Any other failure (a full disk,
// a name too long) fails with the file untouched. An in-place write reserves the new length
// first, so a full disk mostly stops it before it begins; one that fails later reports Touched,
// and one that is killed can leave the file cut short or mixed: the caller keeps a durable copy
// of the old bytes first (BeforeInPlace).
WriteResult ReplaceFileOrWriteInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                      const ReplaceChecks& checks = {});

// Overwrites the existing file's own bytes from offset 0, cuts it to bytes.size(), and syncs it
// before returning (used to put old bytes back after a failed in-place write). Refuses anything
// but an existing regular file.
FileError WriteInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Nothing when the regular file at path can be opened for writing (its content untouched).
FileError CheckWritable(const std::filesystem::path& path);

// The folder a file lies in; the current folder for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// For tests: runs right before a finished temporary file is renamed or swapped into place at the
// path it is given, and before each swap that puts another program's save back (another program
// writing that file in the last moment); an empty function clears it.
void SetBeforeRenameHook(std::function<void(const std::filesystem::path&)> hook);

// True when a regular file exists at path.
bool FileExists(const std::filesystem::path& path);

// True when anything at all stands at path (a file of any kind, a folder, a link, even a
// dangling one). When that cannot be told, error says why and the answer is true, so that
// a caller never writes over what it could not see.
bool AnythingAt(const std::filesystem::path& path, FileError& error);

// Moves the file at from to the first of to, to.1, to.2, ... that does not exist yet and
// returns the name it took; never overwrites an existing file.
struct MoveResult {
    FileError Error;
    std::filesystem::path MovedTo;
};
MoveResult MoveAside(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace core::files
