#include "core/files/file_io.h"

#include <QFile>
#include <QSaveFile>

#include "core/files/error_cause.h"
#include "core/files/platform.h"
#include "core/files/qt_path.h"

namespace core::files {
namespace {

namespace fs = std::filesystem;

FileError Fail(FileErrorKind kind, const QString& detail, FileErrorCause cause) {
    return FileError{kind, detail.toStdString(), cause};
}

// What stands at path, without following anything into a blocking open.
FileError CheckRegularFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return FileError{FileErrorKind::NotFound, {}, FileErrorCause::NoSuchFile};
    if (ec) return FileError{FileErrorKind::OpenFailed, ec.message(), CauseOf(ec)};
    if (status.type() != fs::file_type::regular) return FileError{FileErrorKind::NotAFile, {}, FileErrorCause::NotAFile};
    return {};
}

}  // namespace

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

ReadResult ReadWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    ReadResult result;
    if (FileError error = CheckRegularFile(path)) {
        result.Error = std::move(error);
        return result;
    }
    QFile file(ToQString(path));
    ClearSystemError();
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = Fail(FileErrorKind::OpenFailed, file.errorString(), LastSystemCause());
        return result;
    }
    // The size is only a hint: the file may grow while it is read, or report 0 (/proc). The
    // buffer takes exactly that size; only a file longer than it said grows the buffer.
    const qint64 hint = file.size();
    if (hint > 0 && static_cast<std::uint64_t>(hint) > maxBytes) {
        result.Error = FileError{FileErrorKind::TooLarge, {}, FileErrorCause::TooLarge};
        return result;
    }
    std::vector<std::uint8_t>& bytes = result.Bytes;
    bytes.resize(static_cast<std::size_t>(hint > 0 ? hint : 0));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // Full: a small read tells the end of the file from more data, without growing.
            char probe[4096];
            const qint64 got = file.read(probe, sizeof probe);
            if (got <= 0) {
                if (got < 0) result = {Fail(FileErrorKind::ReadFailed, file.errorString(), LastSystemCause()), {}};
                return result;
            }
            bytes.insert(bytes.end(), probe, probe + got);
            filled = bytes.size();
            bytes.resize(filled + (filled < (1u << 20) ? filled : (1u << 20)));
        } else {
            const qint64 got = file.read(reinterpret_cast<char*>(bytes.data() + filled),
                                         static_cast<qint64>(bytes.size() - filled));
            if (got < 0) return {Fail(FileErrorKind::ReadFailed, file.errorString(), LastSystemCause()), {}};
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled > maxBytes) return {FileError{FileErrorKind::TooLarge, {}, FileErrorCause::TooLarge}, {}};
    }
    bytes.resize(filled);
    return result;
}

namespace {

// Where an atomic replacement stopped. Folder: the temporary file could not be created or
// could not take the old file's place, so the folder refuses new names while the old file
// is untouched; Content: the bytes could not be written (a full disk).
enum class ReplaceStage { Done, Folder, Content };

ReplaceStage ReplaceAtomically(const fs::path& path, std::span<const std::uint8_t> bytes, FileError& error) {
    const fs::path folder = FolderOf(path);
    QSaveFile file(ToQString(path));
    ClearSystemError();
    if (!file.open(QIODevice::WriteOnly)) {
        error = Fail(FileErrorKind::WriteFailed, file.errorString(), WriteCause(folder));
        return ReplaceStage::Folder;
    }
    const auto size = static_cast<qint64>(bytes.size());
    // Small writes stay in QSaveFile's buffer, and commit() ignores a failed flush of it (a full
    // disk) and would put the truncated file in place; flushing here makes that failure show.
    const bool written = size == 0 || file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
    if (!written || !file.flush()) {
        error = Fail(FileErrorKind::WriteFailed, file.errorString(), WriteCause(folder));
        file.cancelWriting();
        return ReplaceStage::Content;
    }
    if (!file.commit()) {
        error = Fail(FileErrorKind::CommitFailed, file.errorString(), WriteCause(folder));
        return ReplaceStage::Folder;
    }
    return ReplaceStage::Done;
}

// Overwrites the file's own bytes from the start and cuts it to the new length, flushing and
// checking as the atomic path does.
FileError WriteInPlace(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path folder = FolderOf(path);
    QFile file(ToQString(path));
    ClearSystemError();
    const auto failed = [&] { return Fail(FileErrorKind::WriteFailed, file.errorString(), WriteCause(folder)); };
    if (!file.open(QIODevice::ReadWrite)) return failed();
    const auto size = static_cast<qint64>(bytes.size());
    const bool written = size == 0 || file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
    if (!written || !file.flush() || !file.resize(size)) return failed();
    file.close();
    if (file.error() != QFileDevice::NoError) return failed();
    return {};
}

bool HasOtherLinks(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t links = HardLinkCount(path, ec);
    return !ec && links > 1;
}

bool OpensForWriting(const fs::path& path) {
    QFile file(ToQString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Append);  // Append: nothing is cut
}

}  // namespace

FileError ReplaceFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (FileError error = CheckRegularFile(path); error && error.Kind != FileErrorKind::NotFound) {
        return error;
    }
    FileError error;
    ReplaceAtomically(path, bytes, error);
    return error;
}

WriteResult ReplaceFileOrWriteInPlace(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const FileError status = CheckRegularFile(path);
    if (status && status.Kind != FileErrorKind::NotFound) return {status, false};
    const bool exists = !status;
    if (exists && HasOtherLinks(path)) return {WriteInPlace(path, bytes), true};

    FileError error;
    if (ReplaceAtomically(path, bytes, error) != ReplaceStage::Folder || !exists || !OpensForWriting(path)) {
        return {error, false};
    }
    return {WriteInPlace(path, bytes), true};
}

FileError CheckWritable(const fs::path& path) {
    if (FileError error = CheckRegularFile(path)) return error;
    QFile file(ToQString(path));
    ClearSystemError();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return Fail(FileErrorKind::WriteFailed, file.errorString(), WriteCause(FolderOf(path)));
    }
    return {};
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool AnythingAt(const fs::path& path, FileError& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return false;
    if (ec) error = FileError{FileErrorKind::OpenFailed, ec.message(), CauseOf(ec)};
    return true;
}

MoveResult MoveAside(const fs::path& from, const fs::path& to) {
    QFile file(ToQString(from));
    for (int n = 0; n < 1000; ++n) {
        fs::path target = to;
        if (n > 0) target += "." + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        // QFile::rename never replaces an existing file.
        ClearSystemError();
        if (file.rename(ToQString(target))) return MoveResult{{}, target};
        const FileErrorCause cause = WriteCause(FolderOf(target));
        if (fs::exists(fs::symlink_status(target, ec))) continue;  // lost a race for the name
        return MoveResult{Fail(FileErrorKind::WriteFailed, file.errorString(), cause), {}};
    }
    return MoveResult{FileError{FileErrorKind::WriteFailed, "no free name", FileErrorCause::Unknown}, {}};
}

}  // namespace core::files
