// The tool's only access to the file system. Reads take a whole file; writes replace a whole
// file atomically (a temporary file beside it, committed by rename), so a crash or a full disk
// never leaves a half-written file. Failures come back as values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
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

// Replaces the whole content of the file at path with bytes, creating it when missing.
// On any failure the old file is untouched.
FileError ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

struct WriteResult {
    FileError Error;
    bool InPlace = false;  // the file's own bytes were overwritten
};

// For files that must stay where and what they are: replaces the file as ReplaceFile does
// when it can. It writes over the file's own bytes instead (flushed and checked the same way)
// when the file has more than one hard link, so that every link sees the change, and when the
// file's folder refuses the temporary file or the rename while the file itself is writable.
// A write that runs out of disk space is not retried in place. An in-place write that fails or is killed can
// leave the file cut short or mixed: the caller keeps a copy of the old bytes first.
WriteResult ReplaceFileOrWriteInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Nothing when the regular file at path can be opened for writing (its content untouched).
FileError CheckWritable(const std::filesystem::path& path);

// The folder a file lies in; the current folder for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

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
