// The few things that neither Qt nor the standard library do the same on every platform the
// tool runs on. Everything else stays portable code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace core::files {

// Standard output and standard error carry UTF-8 that the terminal shows as such: on Windows
// the console's code page is set to UTF-8 (output redirected to a file is UTF-8 bytes anyway);
// elsewhere nothing is to be done.
void UseUtf8Console();

// The UTF-8 text of bytes in the GB18030 code page through the system (code page 54936 on
// Windows; where that is missing, as under Wine, its GBK part through code page 936); nothing
// when they are not valid there or the system has no such converter.
std::optional<std::string> SystemDecodeGb18030(std::string_view bytes);

// True when SystemDecodeGb18030 reads GB18030 whole, four-byte sequences included.
bool SystemHasFourByteGb18030();

// Which file a path names, as the system tells it: two paths name the same file exactly when
// their Device and Index match (a second hard link, a bind mount). Links is the number of names
// the file has.
struct FileIdentity {
    std::uint64_t Device = 0;  // st_dev; the volume serial number on Windows
    std::uint64_t Index = 0;   // st_ino; the file index on Windows
    std::uint64_t Links = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file or folder at path, following symbolic links; nothing when the
// system cannot tell (nothing there, no access).
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// How many names the file at path has. On Windows the standard library does not tell (it
// reports 1 for every file), so the system is asked directly.
std::uintmax_t HardLinkCount(const std::filesystem::path& path, std::error_code& error);

// A file open for writing through the system's own calls, so that every failure keeps the
// system's error code (errno values; Windows error codes on Windows). Closed when destroyed.
class WriteHandle {
public:
    // Creates the file at path, which must not exist yet (never opens an existing name). With
    // a model, the new file takes the model's permissions where the system has them.
    static WriteHandle CreateNew(const std::filesystem::path& path, const std::filesystem::path* model,
                                 std::error_code& error);
    // Opens the existing file at path for writing without cutting it.
    static WriteHandle OpenExisting(const std::filesystem::path& path, std::error_code& error);
    // The same, but never through a symbolic link (on Windows also a junction) at path itself:
    // one there fails the open, with IsLinkRefusal(error) true.
    static WriteHandle OpenExistingNotLink(const std::filesystem::path& path, std::error_code& error);

    WriteHandle() = default;
    WriteHandle(WriteHandle&& other) noexcept;
    WriteHandle& operator=(WriteHandle&& other) noexcept;
    WriteHandle(const WriteHandle&) = delete;
    WriteHandle& operator=(const WriteHandle&) = delete;
    ~WriteHandle();

    // Sets aside room for size bytes without changing the file's length, so that a full disk
    // shows before the first byte is written. Where the file system cannot, nothing happens.
    std::error_code Reserve(std::uint64_t size);
    // Writes all of bytes from the current position (the start, after opening).
    std::error_code WriteAll(std::span<const std::uint8_t> bytes);
    std::error_code Truncate(std::uint64_t size);
    // Makes the file's bytes and length durable (fsync; FlushFileBuffers).
    std::error_code Sync();
    std::error_code Close();

private:
#ifdef _WIN32
    explicit WriteHandle(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;  // a HANDLE; nullptr when closed
#else
    explicit WriteHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

// A regular file open for reading through the system's own calls, so that every failure keeps
// the system's error code. What stands at the path is looked at before anything is opened (a
// pipe would block, a device might act on being opened), and the same look tells the length.
// Closed when destroyed.
class ReadHandle {
public:
    // Why OpenRegular gave no file: nothing at the path, something else than a regular file, or
    // a failure (error says which) of the look at the path or of the open.
    enum class Refusal { None, NotFound, NotAFile, LookFailed, OpenFailed };

    static ReadHandle OpenRegular(const std::filesystem::path& path, Refusal& refusal, std::error_code& error);

    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    ~ReadHandle();

    // The file's length when it was looked at: only a hint, as the file may change meanwhile.
    std::uint64_t SizeHint() const { return size_; }
    // Reads up to size bytes from the current position: how many came, 0 at the end of the file.
    std::size_t Read(void* into, std::size_t size, std::error_code& error);

private:
    ReadHandle() = default;
#ifdef _WIN32
    ReadHandle(void* handle, std::uint64_t size) : handle_(handle), size_(size) {}
    void* handle_ = nullptr;  // a HANDLE; nullptr when none
#else
    ReadHandle(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
#endif
    std::uint64_t size_ = 0;
};

// Puts the file at from in the place of to, replacing it, in one step (rename; on Windows
// MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns once the move is on disk).
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts the file at from in the place of to, which must be free: never replaces what stands at
// to, even a file made there a moment before (renameat2 with RENAME_NOREPLACE, where the volume
// lacks it a hard link and the removal of from; MoveFileExW without MOVEFILE_REPLACE_EXISTING).
// Something there fails it with IsAlreadyExists(error) true, both files untouched.
std::error_code RenameNotReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts the file at from in the place of the existing file at to in one step, and tells where the
// file that stood at to went: displaced is from itself on Linux (renameat2 with RENAME_EXCHANGE
// swaps the two names), spare on Windows (ReplaceFileW keeps it there as its backup). The caller
// reads what was displaced to see whether it was the file it meant to replace. Where the system
// or the volume cannot, IsSwapUnsupported(error) is true and nothing moved.
std::error_code SwapIn(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::filesystem::path& spare, std::filesystem::path& displaced);

// True for SwapIn's error where the system or the volume has no such swap.
bool IsSwapUnsupported(const std::error_code& error);

// True when error says a file already stands at the name (EEXIST; ERROR_FILE_EXISTS,
// ERROR_ALREADY_EXISTS).
bool IsAlreadyExists(const std::error_code& error);

// True when a symbolic link (on Windows also a junction) stands at path itself, whatever it
// names; false when nothing or anything else does (on Windows, other reparse points too, such as
// OneDrive's files kept online). error says when the look failed.
bool IsLinkAt(const std::filesystem::path& path, std::error_code& error);

// True when error is the refusal of OpenExistingNotLink to open a link (ELOOP; on Windows the
// link it found, told as ERROR_CANT_RESOLVE_FILENAME).
bool IsLinkRefusal(const std::error_code& error);

// Makes the names in folder durable after a rename (fsync of the folder). Nothing to do on
// Windows, where the rename itself writes through.
std::error_code SyncFolder(const std::filesystem::path& folder);

std::error_code RemoveFile(const std::filesystem::path& path);

// True when error is a refusal for lack of permission or a read-only volume (EACCES, EPERM,
// EROFS; ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT), never for a full disk or a bad name.
bool IsPermissionRefusal(const std::error_code& error);

}  // namespace core::files
