/*
 * Wraps the system calls that whole-file reads and atomic replacement rest on, once for Windows
 * and once for POSIX, plus a console and a GB18030 helper. A write goes through a WriteHandle:
 * create or open, optionally Reserve, then WriteAll, Truncate where an old file may be longer,
 * Sync, and Close; a finished file then takes its final name by RenameReplacing,
 * RenameNotReplacing or SwapIn, with SyncFolder after. Failures come back as error codes, from
 * system_category on Windows and generic_category elsewhere, and the Is... functions that sort
 * codes test that category as well as the number. The handles close themselves, and both branches
 * must keep the same results for the shared code at the end.
 */
#include "core/files/platform.h"

#include <algorithm>
#include <limits>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <climits>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace core::files {

#ifdef _WIN32

void UseUtf8Console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

namespace {

// The UTF-16 text of bytes in the code page, or nothing when they are not valid there.
std::optional<std::wstring> Decode(UINT codePage, std::string_view bytes) {
    // Keeps the cast to int below from overflowing, since the Windows call counts in int; longer
    // input reads as invalid.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX / 2)) return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    // The first call, given no buffer, only measures. MB_ERR_INVALID_CHARS makes a malformed
    // sequence fail here with 0 instead of turning into a replacement character, so the second
    // call converts input already known to be valid.
    const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
    return text;
}

}  // namespace

constexpr UINT kGb18030 = 54936;

bool SystemHasFourByteGb18030() { return IsValidCodePage(kGb18030); }

std::optional<std::string> SystemDecodeGb18030(std::string_view bytes) {
    // Where the system lacks GB18030 (Wine), its two-byte part, which is GBK (code page 936),
    // still reads; a four-byte sequence then reads as nothing and its line is kept as it is.
    constexpr UINT kGbk = 936;
    // Must come before Decode: MultiByteToWideChar fails on a length of 0, so an empty line would
    // otherwise be reported as undecodable.
    if (bytes.empty()) return std::string();
    const std::optional<std::wstring> text = Decode(SystemHasFourByteGb18030() ? kGb18030 : kGbk, bytes);
    if (!text) return std::nullopt;
    const int wide = static_cast<int>(text->size());
    // Goes by way of UTF-16, as Windows converts between code pages only through it, and again
    // measures before converting. The two bytes C4 E3 become one UTF-16 unit (U+4F60) and then the
    // three UTF-8 bytes E4 BD A0, so neither length can be taken from the one before.
    const int utf8 = WideCharToMultiByte(CP_UTF8, 0, text->data(), wide, nullptr, 0, nullptr, nullptr);
    if (utf8 <= 0) return std::nullopt;
    std::string result(static_cast<std::size_t>(utf8), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text->data(), wide, result.data(), utf8, nullptr, nullptr);
    return result;
}

namespace {

// Call it directly after the failed call: another system call in between, even a successful
// CloseHandle, may change what GetLastError returns.
std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// More than a DWORD can count, written and read in pieces.
constexpr std::size_t kLargestCall = 1u << 30;

// Volume serial number and file index together name a file whatever path leads to it, so two hard
// links give the same identity. A link at path is followed, as FILE_FLAG_OPEN_REPARSE_POINT is not
// asked for. Nothing is returned exactly when error is set.
std::optional<FileIdentity> Identify(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // No access rights asked: enough to read the file's information, even of a file open
    // elsewhere; FILE_FLAG_BACKUP_SEMANTICS opens folders too.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL ok = GetFileInformationByHandle(file, &information);
    // The code is taken before CloseHandle, which could overwrite it.
    if (!ok) error = LastError();
    CloseHandle(file);
    if (!ok) return std::nullopt;
    // Windows hands out the index in two 32-bit halves; high 1 and low 2 join to 4294967298.
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
                        information.nNumberOfLinks};
}

// CreateFileW reports failure as INVALID_HANDLE_VALUE, while WriteHandle marks "nothing open" with
// null. Without this step Close would take a failed open for a real handle.
void* Opened(HANDLE file) { return file == INVALID_HANDLE_VALUE ? nullptr : file; }

}  // namespace

// CREATE_NEW fails when the name is taken, with a code IsAlreadyExists recognises, so an existing
// file is never opened or emptied here. Other programs may read, rename or delete the file while
// it is open but not write to it. The model path goes unused on Windows.
WriteHandle WriteHandle::CreateNew(const std::filesystem::path& path, const std::filesystem::path*,
                                   std::error_code& error) {
    // The new file takes the folder's inherited permissions, as every new file there does.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? LastError() : std::error_code();
    return WriteHandle(Opened(file));
}

// Opens without emptying the file, so opening and closing leaves its bytes as they were. Writing
// starts at offset 0, and an old tail stays until Truncate cuts it.
WriteHandle WriteHandle::OpenExisting(const std::filesystem::path& path, std::error_code& error) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file == INVALID_HANDLE_VALUE ? LastError() : std::error_code();
    return WriteHandle(Opened(file));
}

// Sets disk space aside before any byte is overwritten, without changing the file's length. With
// 300 bytes in the file and a size of 500, an allocation of 500 is asked for; with 500 in the file
// and a size of 300 it returns early. Only a full disk or a failed size query counts as an error.
std::error_code WriteHandle::Reserve(std::uint64_t size) {
    LARGE_INTEGER current;
    if (!GetFileSizeEx(handle_, &current)) return LastError();
    // A smaller allocation than the file's length would cut the file.
    if (size <= static_cast<std::uint64_t>(current.QuadPart)) return {};
    FILE_ALLOCATION_INFO allocation;
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(handle_, FileAllocationInfo, &allocation, sizeof allocation)) return {};
    const DWORD code = GetLastError();
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return {static_cast<int>(code), std::system_category()};
    return {};  // a volume that cannot reserve: the writes themselves tell
}

std::error_code WriteHandle::WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // The cap keeps the count within a DWORD: 3 GiB goes out as three calls of 1 GiB when each
        // is taken whole.
        const DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kLargestCall));
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) return LastError();
        // A call that succeeds but takes nothing would keep the loop running forever, so it counts
        // as a write fault.
        if (written == 0) return {ERROR_WRITE_FAULT, std::system_category()};
        bytes = bytes.subspan(written);
    }
    return {};
}

// SetEndOfFile cuts at the current position, so the pointer has to move first. It stays at size
// afterwards, unlike with ftruncate, which leaves the offset alone; a WriteAll that follows would
// continue from there.
std::error_code WriteHandle::Truncate(std::uint64_t size) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) return LastError();
    return {};
}

std::error_code WriteHandle::Sync() { return FlushFileBuffers(handle_) ? std::error_code() : LastError(); }

std::error_code WriteHandle::Close() {
    // Closing an empty or already closed handle succeeds. The member is cleared before the result
    // is known, so a failed close is not tried again by the destructor.
    if (handle_ == nullptr) return {};
    const BOOL ok = CloseHandle(std::exchange(handle_, nullptr));
    return ok ? std::error_code() : LastError();
}

namespace {

// The form of path that reaches past MAX_PATH, as Qt gave it when it opened files: "\\?\" (or
// "\\?\UNC\") before the full path. A shorter path stays as it is.
std::wstring LongPathForm(const std::filesystem::path& path) {
    std::error_code ec;
    // The prefix switches off Windows' own path clean-up, so relative parts and "." or ".." must
    // be resolved before it is added.
    const std::wstring full = std::filesystem::absolute(path, ec).wstring();
    // Short paths, paths that already carry a prefix and paths that cannot be made absolute pass
    // through unchanged; for the last, the open that follows reports the trouble.
    if (ec || full.size() < MAX_PATH || full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return path.wstring();
    // A network path swaps its two leading backslashes for the prefix, so \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

// The outcome is in refusal; error adds the system's code where there is one, and stays clear for
// NotAFile. The type is checked through links, before the open.
ReadHandle ReadHandle::OpenRegular(const std::filesystem::path& path, Refusal& refusal, std::error_code& error) {
    refusal = Refusal::None;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before error, because status may set error for a missing path too, and that would
    // then read as LookFailed.
    if (status.type() == std::filesystem::file_type::not_found) {
        refusal = Refusal::NotFound;
        return {};
    }
    if (error || status.type() != std::filesystem::file_type::regular) {
        refusal = error ? Refusal::LookFailed : Refusal::NotAFile;
        return {};
    }
    // Shared as QFile shared it, so that a file another program holds open still reads.
    HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        refusal = Refusal::OpenFailed;
        return {};
    }
    LARGE_INTEGER size;
    // A failed size query does not refuse the file: the hint becomes 0 and the bytes come from
    // Read.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) size.QuadPart = 0;  // only a hint
    return ReadHandle(file, static_cast<std::uint64_t>(size.QuadPart));
}

ReadHandle::~ReadHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

// Returns 0 both at the end of the file and on failure, so error must be checked to tell them
// apart. It may give fewer bytes than asked for, and a request above 1 GiB is cut to that; the
// caller reads on until 0.
std::size_t ReadHandle::Read(void* into, std::size_t size, std::error_code& error) {
    error.clear();
    DWORD got = 0;
    if (!ReadFile(handle_, into, static_cast<DWORD>(std::min(size, kLargestCall)), &got, nullptr)) {
        error = LastError();
        return 0;
    }
    return got;
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
// which would not be atomic. The temporary file therefore has to lie on the target's volume.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return LastError();
}

namespace {

// Symbolic links and junctions. Other reparse points (OneDrive's files kept online, deduplicated
// files) are files of their own, written as any other.
bool IsLinkTag(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace

WriteHandle WriteHandle::OpenExistingNotLink(const std::filesystem::path& path, std::error_code& error) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of what it names, to look at it.
    HANDLE link = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE) {
        error = LastError();
        return {};
    }
    FILE_ATTRIBUTE_TAG_INFO information;
    const BOOL told = GetFileInformationByHandleEx(link, FileAttributeTagInfo, &information, sizeof information);
    // The code is read before CloseHandle can change it, and the handle is closed whether or not
    // the query worked.
    error = told ? std::error_code() : LastError();
    CloseHandle(link);
    if (!told) return {};
    if (IsLinkTag(information.FileAttributes, information.ReparseTag)) {
        // A code chosen here to stand for "this is a link"; IsLinkRefusal looks for the same one,
        // so the two must change together.
        error = std::error_code(ERROR_CANT_RESOLVE_FILENAME, std::system_category());
        return {};
    }
    return OpenExisting(path, error);
}

// With no MOVEFILE_REPLACE_EXISTING, an existing name at to makes the move fail, with a code that
// IsAlreadyExists recognises.
std::error_code RenameNotReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    return LastError();
}

// Puts from in place of to and keeps the old file, under the name returned in displaced: here that
// is spare, on Linux it is from. Callers must use displaced to find the old bytes, and only after
// success, as it is set before the swap is tried.
std::error_code SwapIn(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::filesystem::path& spare, std::filesystem::path& displaced) {
    displaced = spare;
    // The file being replaced comes first and its replacement second, the reverse of the rename
    // calls. The flag lets the swap go ahead when attributes or access rights of the old file
    // cannot be carried over.
    if (ReplaceFileW(to.c_str(), from.c_str(), spare.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return {};
    }
    // Saved before the move back below, which would overwrite it; the caller gets the reason the
    // swap failed.
    const std::error_code error = LastError();
    // The file at to went to spare but from could not take its name: it goes back, so that a
    // failure leaves both where they were.
    if (error.value() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(spare.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    return error;
}

bool IsSwapUnsupported(const std::error_code& error) {
    const auto code = static_cast<DWORD>(error.value());
    return error.category() == std::system_category() &&
           (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED || code == ERROR_CALL_NOT_IMPLEMENTED);
}

bool IsAlreadyExists(const std::error_code& error) {
    const auto code = static_cast<DWORD>(error.value());
    return error.category() == std::system_category() && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS);
}

bool IsLinkAt(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // The folder's own entry for the name, which tells a reparse point's tag without opening it
    // (no name the tool gives its files holds a wildcard).
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Nothing at the path is a plain "no" with error clear. Other failures also return false
        // but set error, so false means "not a link" only once error has been checked.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            error = std::error_code(static_cast<int>(code), std::system_category());
        }
        return false;
    }
    FindClose(search);
    // For a reparse point, FindFirstFileW puts the tag in dwReserved0; IsLinkTag checks the
    // attribute first, as the field means nothing without it.
    return IsLinkTag(entry.dwFileAttributes, entry.dwReserved0);
}

bool IsLinkRefusal(const std::error_code& error) {
    return error.category() == std::system_category() && error.value() == ERROR_CANT_RESOLVE_FILENAME;
}

// Reports success without doing anything, so that callers can run the same steps on both systems;
// the MoveFileExW renames above ask for write-through themselves.
std::error_code SyncFolder(const std::filesystem::path&) { return {}; }

std::error_code RemoveFile(const std::filesystem::path& path) {
    return DeleteFileW(path.c_str()) ? std::error_code() : LastError();
}

// A write-protected volume counts as a refusal for lack of permission, as EROFS does in the POSIX
// branch.
bool IsPermissionRefusal(const std::error_code& error) {
    const auto code = static_cast<DWORD>(error.value());
    return error.category() == std::system_category() && (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT);
}

#else

void UseUtf8Console() {}

// There is no system decoder to fall back on here, so DecodeGb18030 depends on Qt's converter;
// without it even plain ASCII bytes come back as nothing.
std::optional<std::string> SystemDecodeGb18030(std::string_view) { return std::nullopt; }

bool SystemHasFourByteGb18030() { return false; }

namespace {

// Reads errno, which the next library call may change, so use it directly after the failure. Its
// generic_category is what the POSIX Is... functions compare with.
std::error_code LastError() { return {errno, std::generic_category()}; }

// What one write or read call is given at most (Linux moves no more than about 2 GiB at once anyway).
constexpr std::size_t kLargestCall = 1u << 30;

// Device and inode number together name the file. stat follows links, so a symbolic link gives its
// target's identity and link count.
std::optional<FileIdentity> Identify(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        error = LastError();
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_nlink)};
}

// open(2), again when a signal interrupts it.
int Open(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    int fd;
    // O_CLOEXEC keeps the descriptor from passing to programs this process starts, and O_NOCTTY
    // keeps a terminal opened by path from becoming the controlling one.
    do fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

// O_EXCL makes the call fail with EEXIST when anything holds the name, even a dangling link. With
// a model that can be looked at, the new file takes over its permissions and, where allowed, its
// owner and group; otherwise it gets 0666 less the umask.
WriteHandle WriteHandle::CreateNew(const std::filesystem::path& path, const std::filesystem::path* model,
                                   std::error_code& error) {
    error.clear();
    struct stat modelStatus;
    const bool hasModel = model != nullptr && ::stat(model->c_str(), &modelStatus) == 0;
    const mode_t mode = hasModel ? (modelStatus.st_mode & 07777) : 0666;
    const int fd = Open(path, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) {
        error = LastError();
        return {};
    }
    if (hasModel) {
        // Best effort, as the file's content matters more: only root may hand a file to another
        // owner, and the mode is set after the owner since a change of owner may clear set-id bits.
        if (::fchown(fd, modelStatus.st_uid, modelStatus.st_gid) != 0) {
        }
        // Needed although open was given the same mode, since the umask takes bits away there: a
        // model of 0664 under umask 022 is created as 0644 and only this call brings back 0664.
        if (::fchmod(fd, mode) != 0) {
        }
    }
    return WriteHandle(fd);
}

WriteHandle WriteHandle::OpenExisting(const std::filesystem::path& path, std::error_code& error) {
    const int fd = Open(path, O_WRONLY);
    error = fd < 0 ? LastError() : std::error_code();
    return WriteHandle(fd);
}

// FALLOC_FL_KEEP_SIZE sets blocks aside without changing the length: a 100-byte file reserved to
// 300 still reads as 100 bytes. A full disk thus shows before old bytes are overwritten. A volume
// that cannot reserve counts as success, and the writes themselves then find any lack of space.
std::error_code WriteHandle::Reserve(std::uint64_t size) {
#ifdef __linux__
    if (size == 0) return {};
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return {EFBIG, std::generic_category()};
    int result;
    do result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result == 0 || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return {};  // cannot reserve here
    return LastError();
#else
    (void)size;
    return {};
#endif
}

std::error_code WriteHandle::WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), std::min(bytes.size(), kLargestCall));
        // An interrupted call has written nothing, so the same piece is tried again; a partial
        // write instead returns its count and the loop goes on behind it.
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return LastError();
        if (written == 0) return {EIO, std::generic_category()};
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code WriteHandle::Truncate(std::uint64_t size) {
    // Without this check a size too large for off_t would turn into a wrong, possibly negative,
    // length in the cast.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return {EFBIG, std::generic_category()};
    int result;
    do result = ::ftruncate(fd_, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code() : LastError();
}

// write may leave the bytes in the system's cache; fsync waits for the disk. It belongs before the
// rename, or a power cut could leave the new name on incomplete content.
std::error_code WriteHandle::Sync() {
    int result;
    do result = ::fsync(fd_);
    while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code() : LastError();
}

std::error_code WriteHandle::Close() {
    if (fd_ < 0) return {};
    // Linux closes the descriptor even when close reports EINTR: never close it twice.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 || errno == EINTR ? std::error_code() : LastError();
}

ReadHandle ReadHandle::OpenRegular(const std::filesystem::path& path, Refusal& refusal, std::error_code& error) {
    refusal = Refusal::None;
    error.clear();
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        error = LastError();
        // ENOTDIR counts as missing too: for a/b where a is a regular file, nothing can exist at
        // that path.
        refusal = errno == ENOENT || errno == ENOTDIR ? Refusal::NotFound : Refusal::LookFailed;
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        refusal = Refusal::NotAFile;
        return {};
    }
    // Opened only after the type check, since opening a pipe for reading would wait for a writer.
    const int fd = Open(path, O_RDONLY);
    if (fd < 0) {
        error = LastError();
        refusal = Refusal::OpenFailed;
        return {};
    }
    // The size is a hint: the file may grow or shrink while it is read, and some system files
    // report 0 yet have content.
    return ReadHandle(fd, status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0);
}

ReadHandle::~ReadHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// Returns 0 at the end of the file and also on failure, where error is set. Signals are absorbed
// here, so EINTR does not reach the caller.
std::size_t ReadHandle::Read(void* into, std::size_t size, std::error_code& error) {
    error.clear();
    for (;;) {
        const ssize_t got = ::read(fd_, into, std::min(size, kLargestCall));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            error = LastError();
            return 0;
        }
    }
}

// rename replaces the name to in one step, so another program sees either the old file or the new
// one. A symbolic link at to is replaced itself, and a rename across file systems fails.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

WriteHandle WriteHandle::OpenExistingNotLink(const std::filesystem::path& path, std::error_code& error) {
    // O_NOFOLLOW makes the open itself fail with ELOOP when the last part of the path is a link,
    // so no separate look is needed; links among the folders before it are still followed.
    const int fd = Open(path, O_WRONLY | O_NOFOLLOW);
    error = fd < 0 ? LastError() : std::error_code();
    return WriteHandle(fd);
}

namespace {

#if defined(__linux__) && defined(RENAME_NOREPLACE)
constexpr bool kHasRenameFlags = true;
int RenameWithFlags(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}
constexpr unsigned kNoReplace = RENAME_NOREPLACE;
constexpr unsigned kExchange = RENAME_EXCHANGE;
#else
constexpr bool kHasRenameFlags = false;
int RenameWithFlags(const std::filesystem::path&, const std::filesystem::path&, unsigned) {
    errno = ENOSYS;
    return -1;
}
constexpr unsigned kNoReplace = 0;
constexpr unsigned kExchange = 0;
#endif

// The kernel or the volume lacks the flag asked of renameat2.
bool FlagUnsupported(int code) { return code == ENOSYS || code == EINVAL || code == EOPNOTSUPP; }

}  // namespace

std::error_code RenameNotReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // One atomic step where the flag is supported. Only an unsupported flag leads on to the link
    // below; a real failure such as EEXIST is returned at once.
    if (kHasRenameFlags) {
        if (RenameWithFlags(from, to, kNoReplace) == 0) return {};
        if (!FlagUnsupported(errno)) return LastError();
    }
    // A link never replaces an existing name either; the temporary name goes once it holds.
    if (::link(from.c_str(), to.c_str()) != 0) return LastError();
    ::unlink(from.c_str());
    return {};
}

std::error_code SwapIn(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::filesystem::path&, std::filesystem::path& displaced) {
    // An exchange leaves the old file under the temporary file's former name, so spare is not
    // needed here. Both names must exist for it to work.
    displaced = from;
    if (!kHasRenameFlags) return {ENOSYS, std::generic_category()};
    return RenameWithFlags(from, to, kExchange) == 0 ? std::error_code() : LastError();
}

// Tells "no swap possible here" from a swap that failed, so that a caller can turn to a plain
// rename for the first alone.
bool IsSwapUnsupported(const std::error_code& error) {
    return error.category() == std::generic_category() && FlagUnsupported(error.value());
}

bool IsAlreadyExists(const std::error_code& error) {
    return error.category() == std::generic_category() && error.value() == EEXIST;
}

bool IsLinkAt(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
        // A missing path is not a link and not an error; any other failure sets error, which the
        // caller must check before relying on false.
        if (errno != ENOENT && errno != ENOTDIR) error = LastError();
        return false;
    }
    return S_ISLNK(status.st_mode);
}

bool IsLinkRefusal(const std::error_code& error) {
    return error.category() == std::generic_category() && error.value() == ELOOP;
}

// Syncing a file does not make its name durable: the rename is an entry in the folder, which needs
// an fsync of its own. O_DIRECTORY makes the open fail on anything but a folder.
std::error_code SyncFolder(const std::filesystem::path& folder) {
    const int fd = Open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return LastError();
    int result;
    do result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    // EINVAL: a file system that cannot sync folders at all, so there is nothing to wait for.
    const std::error_code error = result == 0 || errno == EINVAL ? std::error_code() : LastError();
    ::close(fd);
    return error;
}

std::error_code RemoveFile(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : LastError();
}

// EROFS is included so that a read-only file system is treated like missing rights; a full disk
// (ENOSPC) is not among these codes.
bool IsPermissionRefusal(const std::error_code& error) {
    return error.category() == std::generic_category() &&
           (error.value() == EACCES || error.value() == EPERM || error.value() == EROFS);
}

#endif

// Drops the reason for a failure: a missing file and one that cannot be looked at both give
// nothing, so two empty results must not be taken for the same file.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    std::error_code ignored;
    return Identify(path, ignored);
}

std::uintmax_t HardLinkCount(const std::filesystem::path& path, std::error_code& error) {
    const std::optional<FileIdentity> identity = Identify(path, error);
    // On failure the answer is the largest uintmax_t, as with std::filesystem::hard_link_count. A
    // test for "more than one link" would pass on it, so check error first.
    return identity ? identity->Links : static_cast<std::uintmax_t>(-1);
}

WriteHandle::WriteHandle(WriteHandle&& other) noexcept { *this = std::move(other); }

WriteHandle& WriteHandle::operator=(WriteHandle&& other) noexcept {
    // Moving a handle onto itself must do nothing, or Close would shut the very file it is meant
    // to keep. Otherwise the file held so far is closed, its close error dropped, and other is
    // left empty so that just one object closes the handle.
    if (this != &other) {
        Close();
#ifdef _WIN32
        handle_ = std::exchange(other.handle_, nullptr);
#else
        fd_ = std::exchange(other.fd_, -1);
#endif
    }
    return *this;
}

// A destructor cannot report an error, so a caller that needs to know whether closing worked calls
// Close itself first; this second call then finds nothing open.
WriteHandle::~WriteHandle() { Close(); }

}  // namespace core::files
