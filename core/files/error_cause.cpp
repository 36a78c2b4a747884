// Sorting the system's error codes into the causes the tool explains to the user.
#include "core/files/error_cause.h"

#include <QStorageInfo>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/files/qt_path.h"

namespace core::files {

// Turns a code of either category into a cause; no error and a code that matches nothing both give
// Unknown, which LastSystemCause and WriteCause take as the cue to try their next source.
FileErrorCause CauseOf(const std::error_code& error) {
    if (!error) return FileErrorCause::Unknown;
#ifdef _WIN32
    // Raw numbers mean something only within their category: 5 is ERROR_ACCESS_DENIED here but EIO
    // as an errno value. Codes not listed go on to the portable comparisons below.
    if (error.category() == std::system_category()) {
        switch (error.value()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND: return FileErrorCause::NoSuchFile;
            case ERROR_ACCESS_DENIED: return FileErrorCause::NoPermission;
            case ERROR_WRITE_PROTECT: return FileErrorCause::ReadOnlyFileSystem;
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL: return FileErrorCause::DiskFull;
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
            case ERROR_USER_MAPPED_FILE: return FileErrorCause::InUse;
            case ERROR_FILE_TOO_LARGE: return FileErrorCause::TooLarge;
            default: break;
        }
    }
#endif
    if (error == std::errc::no_such_file_or_directory) return FileErrorCause::NoSuchFile;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return FileErrorCause::NoPermission;
    }
    if (error == std::errc::read_only_file_system) return FileErrorCause::ReadOnlyFileSystem;
    if (error == std::errc::no_space_on_device) return FileErrorCause::DiskFull;
#ifdef EDQUOT
    // std::errc has no name for an exceeded quota, so the number itself is compared, along with
    // its category.
    if (error.value() == EDQUOT && error.category() == std::generic_category()) return FileErrorCause::DiskFull;
#endif
    if (error == std::errc::device_or_resource_busy || error == std::errc::text_file_busy) return FileErrorCause::InUse;
    if (error == std::errc::is_a_directory) return FileErrorCause::NotAFile;
    if (error == std::errc::file_too_large) return FileErrorCause::TooLarge;
    return FileErrorCause::Unknown;
}

// Successful calls need not reset these codes, so without this an old failure could be reported as
// the cause of a new one.
void ClearSystemError() {
    errno = 0;
#ifdef _WIN32
    SetLastError(0);
#endif
}

FileErrorCause LastSystemCause() {
#ifdef _WIN32
    // The Windows code is tried first; when it is zero or maps to Unknown, errno decides.
    if (const DWORD code = GetLastError(); code != 0) {
        const FileErrorCause cause = CauseOf(std::error_code(static_cast<int>(code), std::system_category()));
        if (cause != FileErrorCause::Unknown) return cause;
    }
#endif
    // An errno still 0 after ClearSystemError makes a false error_code, hence Unknown.
    return CauseOf(std::error_code(errno, std::generic_category()));
}

FileErrorCause WriteCause(const std::filesystem::path& folder) {
    // Taken before the volume is queried, as those calls may overwrite the system's codes.
    FileErrorCause cause = LastSystemCause();
    if (cause != FileErrorCause::Unknown) return cause;
    // The system's code was lost on the way through Qt; the volume itself still tells.
    const QStorageInfo volume(ToQString(folder));
    if (volume.isValid() && volume.isReady()) {
        if (volume.isReadOnly()) return FileErrorCause::ReadOnlyFileSystem;
        if (volume.bytesAvailable() == 0) return FileErrorCause::DiskFull;
    }
    return FileErrorCause::Unknown;
}

}  // namespace core::files
