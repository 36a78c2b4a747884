#include "core/files/file_io.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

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

namespace {

// Memory for a read that is not cleared first: every byte of it is read into before it counts.
class UnclearedBuffer {
public:
    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    // Keeps the bytes there are; new ones are whatever the memory held.
    void resize(std::size_t size) {
        if (size > capacity_) {
            // Only a file longer than its size said grows: by half again, as a vector would.
            const std::size_t capacity = std::max(size, capacity_ + capacity_ / 2);
            std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
            bytes_ = std::move(grown);
            capacity_ = capacity;
        }
        size_ = size;
    }
    std::unique_ptr<char[]> Take() { return std::move(bytes_); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

FileError TooLarge() { return FileError{FileErrorKind::TooLarge, {}, FileErrorCause::TooLarge}; }

// Why a read could not open the file, as ReadWholeFile tells it.
FileError OpenRefusal(ReadHandle::Refusal refusal, const std::error_code& error) {
    switch (refusal) {
        case ReadHandle::Refusal::NotFound: return FileError{FileErrorKind::NotFound, {}, FileErrorCause::NoSuchFile};
        case ReadHandle::Refusal::NotAFile: return FileError{FileErrorKind::NotAFile, {}, FileErrorCause::NotAFile};
        case ReadHandle::Refusal::LookFailed:
        case ReadHandle::Refusal::OpenFailed: return FileError{FileErrorKind::OpenFailed, error.message(), CauseOf(error)};
        case ReadHandle::Refusal::None: break;
    }
    return {};
}

FileError ReadFailed(const std::error_code& error) { return FileError{FileErrorKind::ReadFailed, error.message(), CauseOf(error)}; }

// Opens the regular file at path and hands it to read, or says why not: nothing there, not a
// regular file, a failure, or longer than maxBytes by the length it says. That length is only
// a hint: the file may grow while it is read, or report 0 (/proc).
template <typename Read>
FileError WithFileToRead(const fs::path& path, std::uint64_t maxBytes, Read&& read) {
    ReadHandle::Refusal refusal;
    std::error_code ec;
    ReadHandle file = ReadHandle::OpenRegular(path, refusal, ec);
    if (refusal != ReadHandle::Refusal::None) return OpenRefusal(refusal, ec);
    if (file.SizeHint() > maxBytes) return TooLarge();
    return read(file);
}

// Reads the whole regular file at path into bytes (a buffer with data(), size() and resize()
// that keeps what it holds), as ReadWholeFile describes.
template <typename Buffer>
FileError ReadInto(const fs::path& path, std::uint64_t maxBytes, Buffer& bytes) {
    return WithFileToRead(path, maxBytes, [&](ReadHandle& file) -> FileError {
        // The buffer takes one byte more than the file said, so that the read that fills its
        // length also tells its end; only a file longer than it said grows the buffer.
        const std::uint64_t hint = file.SizeHint();
        bytes.resize(static_cast<std::size_t>(hint) + 1);
        std::size_t filled = 0;
        std::error_code ec;
        for (;;) {
            if (filled == bytes.size()) bytes.resize(filled + std::min<std::size_t>(filled, 1u << 20) + 4096);
            const std::size_t room = bytes.size() - filled;
            const std::size_t got = file.Read(reinterpret_cast<char*>(bytes.data()) + filled, room, ec);
            if (ec) return ReadFailed(ec);
            if (got == 0) break;
            filled += got;
            if (filled > maxBytes) return TooLarge();
            // Stopped short right at the length the file had: its end, with no further call to say so.
            if (got < room && filled == hint) break;
        }
        bytes.resize(filled);
        return {};
    });
}

}  // namespace

ReadResult ReadWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    ReadResult result;
    if ((result.Error = ReadInto(path, maxBytes, result.Bytes))) result.Bytes = {};
    return result;
}

TextReadResult ReadWholeText(const fs::path& path, std::uint64_t maxBytes) {
    TextReadResult result;
    UnclearedBuffer buffer;
    if ((result.Error = ReadInto(path, maxBytes, buffer))) return result;
    result.Size = buffer.size();
    result.Bytes = buffer.Take();
    return result;
}

FileError ReadInPieces(const fs::path& path, std::uint64_t maxBytes, const std::function<void(std::uint64_t)>& onSize,
                       const std::function<void(std::string_view)>& onPiece) {
    return WithFileToRead(path, maxBytes, [&](ReadHandle& file) -> FileError {
        const std::uint64_t hint = file.SizeHint();
        onSize(hint);
        // Small enough to stay in the processor's cache and to come from memory already in use.
        constexpr std::size_t kPieceSize = 64 * 1024;
        const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(kPieceSize);
        std::uint64_t read = 0;
        std::error_code ec;
        for (;;) {
            const std::size_t got = file.Read(piece.get(), kPieceSize, ec);
            if (ec) return ReadFailed(ec);
            if (got == 0) return {};
            read += got;
            if (read > maxBytes) return TooLarge();
            onPiece(std::string_view(piece.get(), got));
            // Stopped short right at the length the file had: its end, with no further call to say so.
            if (got < kPieceSize && read == hint) return {};
        }
    });
}

namespace {

FileError Fail(FileErrorKind kind, const std::error_code& error) { return FileError{kind, error.message(), CauseOf(error)}; }

// Short and of one length, so that any name the file system takes for the file leaves room for
// the temporary one beside it; the leading dot hides it from a plain listing.
fs::path TemporaryName() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".qx7-";
    for (int i = 0; i < 6; ++i) name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name + ".tmp";
}

// The file a write goes to: path itself, or the file a symbolic link at path names. A file that
// exists must open for writing, as a read-only file is never replaced.
struct WriteTarget {
    FileError Error;
    fs::path Path;
    bool Exists = false;
};

enum class Links { Follow, Refuse };

FileError LinkRefused() { return FileError{FileErrorKind::NotAFile, "a link", FileErrorCause::IsLink}; }

WriteTarget TargetOf(const fs::path& path, Links links = Links::Follow) {
    std::error_code ec;
    if (links == Links::Refuse && IsLinkAt(path, ec)) return {LinkRefused(), {}, false};
    if (ec) return {Fail(FileErrorKind::OpenFailed, ec), {}, false};
    if (FileError error = CheckRegularFile(path)) {
        if (error.Kind == FileErrorKind::NotFound) return {{}, path, false};
        return {std::move(error), {}, false};
    }
    fs::path target = links == Links::Follow && fs::is_symlink(fs::symlink_status(path, ec)) ? fs::canonical(path, ec) : path;
    if (ec) return {Fail(FileErrorKind::OpenFailed, ec), {}, false};
    WriteHandle probe = links == Links::Follow ? WriteHandle::OpenExisting(target, ec) : WriteHandle::OpenExistingNotLink(target, ec);
    if (links == Links::Refuse && IsLinkRefusal(ec)) return {LinkRefused(), {}, false};
    if (ec) return {Fail(FileErrorKind::WriteFailed, ec), {}, false};
    return {{}, std::move(target), true};
}

std::function<void(const fs::path&)>& BeforeRename() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}

void RunBeforeRenameHook(const fs::path& path) {
    if (BeforeRename()) BeforeRename()(path);
}

// Where an atomic replacement stopped. Folder: the temporary file could not be created or
// could not take the file's place, the file untouched; Content: the bytes could not be written
// or synced; Changed: StillExpected said no, or the swap brought out another program's save and
// put it back; Unsynced: the file is replaced but its folder could not be synced.
enum class ReplaceStage { Done, Folder, Content, Changed, Unsynced };

struct Replacement {
    ReplaceStage Stage = ReplaceStage::Done;
    FileError Error;
    std::error_code Code;  // the system's own, for the decision to write in place
    std::vector<std::vector<std::uint8_t>> SwappedOut{};
};

FileError Changed() { return FileError{FileErrorKind::ChangedMeanwhile, {}, FileErrorCause::Unknown}; }

// Each swap of a file into place brings out the one that stood there; it must be the one that
// was expected there. Another program's save found instead goes back into place by the next
// swap, which in turn must bring out what the last one put in; a save made in between that too
// goes back the same way, up to this many swaps in all.
constexpr int kMostSwaps = 4;

// Swaps the new file at temporary in for target (which holds replaced, as far as the caller
// knows) and checks what came out: replaced, removed; anything else is put back as above and
// handed back, the file left as that program wrote it. Nothing is ever removed that is not known
// to be replaced or the new bytes. Unsupported (the volume cannot swap): nothing moved.
struct SwapResult {
    bool Unsupported = false;
    Replacement Outcome;
};

SwapResult SwapChecked(const fs::path& temporary, const fs::path& target, std::span<const std::uint8_t> bytes,
                       std::span<const std::uint8_t> replaced) {
    const fs::path folder = FolderOf(target);
    fs::path goingIn = temporary;
    fs::path spare = folder / TemporaryName();  // used on Windows, where the file that comes out takes another name
    // What goes in and what must come out: the caller's bytes, and after a save of another
    // program's came out, that save (held by swappedOut, whose room is made at once so that the
    // views stay valid).
    std::span<const std::uint8_t> goesIn = bytes;
    std::span<const std::uint8_t> expectedOut = replaced;
    std::vector<std::vector<std::uint8_t>> swappedOut;
    swappedOut.reserve(kMostSwaps);
    const auto stop = [&](ReplaceStage stage, FileError error, std::error_code code = {}) {
        return SwapResult{false, {stage, std::move(error), code, std::move(swappedOut)}};
    };
    for (int swap = 0; swap < kMostSwaps; ++swap) {
        if (swap > 0) RunBeforeRenameHook(target);
        fs::path cameOut;
        if (std::error_code ec = SwapIn(goingIn, target, spare, cameOut)) {
            if (swap == 0 && IsSwapUnsupported(ec)) return {true, {}};
            // The first swap failed: nothing moved. A later one: what came out last stays at its
            // temporary name, its bytes handed back.
            if (swap == 0) RemoveFile(goingIn);
            return stop(ReplaceStage::Folder, Fail(FileErrorKind::CommitFailed, ec), ec);
        }
        ReadResult out = ReadWholeFile(cameOut);
        if (out.Error) {
            // What came out cannot be told: it stays where it is, never removed.
            return stop(ReplaceStage::Unsynced, FileError{FileErrorKind::CommitFailed, out.Error.Detail, out.Error.Cause});
        }
        if (std::ranges::equal(out.Bytes, expectedOut)) {
            RemoveFile(cameOut);
            if (std::error_code ec = SyncFolder(folder)) return stop(ReplaceStage::Unsynced, Fail(FileErrorKind::CommitFailed, ec), ec);
            return swap == 0 ? stop(ReplaceStage::Done, {}) : stop(ReplaceStage::Changed, Changed());
        }
        // Another program's save: back into place with the next swap, which must bring out what
        // this one put in.
        swappedOut.push_back(std::move(out.Bytes));
        expectedOut = std::exchange(goesIn, swappedOut.back());
        if (cameOut != goingIn) spare = goingIn;
        goingIn = cameOut;
    }
    return stop(ReplaceStage::Unsynced, FileError{FileErrorKind::CommitFailed, "the file kept changing", FileErrorCause::InUse});
}

Replacement ReplaceAtomically(const WriteTarget& target, std::span<const std::uint8_t> bytes,
                              const std::function<bool()>& stillExpected,
                              const std::vector<std::uint8_t>* replaced = nullptr) {
    const fs::path folder = FolderOf(target.Path);
    std::error_code ec;
    fs::path temporary;
    WriteHandle file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / TemporaryName();
        file = WriteHandle::CreateNew(temporary, target.Exists ? &target.Path : nullptr, ec);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) return {ReplaceStage::Folder, Fail(FileErrorKind::WriteFailed, ec), ec, {}};
    const auto discard = [&](ReplaceStage stage, FileErrorKind kind, const std::error_code& why) {
        file.Close();
        RemoveFile(temporary);
        return Replacement{stage, Fail(kind, why), why, {}};
    };
    if ((ec = file.WriteAll(bytes)) || (ec = file.Sync()) || (ec = file.Close())) {
        return discard(ReplaceStage::Content, FileErrorKind::WriteFailed, ec);
    }
    if (stillExpected && !stillExpected()) {
        RemoveFile(temporary);
        return {ReplaceStage::Changed, Changed(), {}, {}};
    }
    RunBeforeRenameHook(target.Path);
    if (replaced && target.Exists) {
        SwapResult swapped = SwapChecked(temporary, target.Path, bytes, *replaced);
        if (!swapped.Unsupported) return std::move(swapped.Outcome);
    }
    if ((ec = RenameReplacing(temporary, target.Path))) return discard(ReplaceStage::Folder, FileErrorKind::CommitFailed, ec);
    if ((ec = SyncFolder(folder))) return {ReplaceStage::Unsynced, Fail(FileErrorKind::CommitFailed, ec), ec, {}};
    return {};
}

// Writes over the file's own bytes: room for them first, so that a full disk mostly stops the
// write before it begins; then the bytes, the length, and a sync.
WriteResult Overwrite(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code ec;
    WriteHandle file = WriteHandle::OpenExisting(path, ec);
    if (!ec) ec = file.Reserve(bytes.size());
    if (ec) return {Fail(FileErrorKind::WriteFailed, ec), true, false};
    if ((ec = file.WriteAll(bytes)) || (ec = file.Truncate(bytes.size())) || (ec = file.Sync()) || (ec = file.Close())) {
        return {Fail(FileErrorKind::WriteFailed, ec), true, true};
    }
    return {{}, true, false};
}

WriteResult CheckedOverwrite(const fs::path& path, std::span<const std::uint8_t> bytes, const ReplaceChecks& checks) {
    if (checks.StillExpected && !checks.StillExpected()) return {Changed(), false, false};
    if (checks.BeforeInPlace) {
        if (FileError error = checks.BeforeInPlace()) return {std::move(error), false, false};
    }
    return Overwrite(path, bytes);
}

bool HasOtherLinks(const fs::path& path) {
    const std::optional<FileIdentity> identity = IdentityOf(path);
    return identity && identity->Links > 1;
}

}  // namespace

FileError ReplaceFile(const fs::path& path, std::span<const std::uint8_t> bytes,
                      const std::function<bool()>& stillExpected) {
    const WriteTarget target = TargetOf(path);
    if (target.Error) return target.Error;
    return ReplaceAtomically(target, bytes, stillExpected).Error;
}

FileError ReplaceOwnFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const WriteTarget target = TargetOf(path, Links::Refuse);
    if (target.Error) return target.Error;
    return ReplaceAtomically(target, bytes, {}).Error;
}

FileError WriteNewFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    FileError unseen;
    if (AnythingAt(path, unseen)) return unseen ? unseen : Changed();
    const fs::path folder = FolderOf(path);
    std::error_code ec;
    fs::path temporary;
    WriteHandle file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / TemporaryName();
        file = WriteHandle::CreateNew(temporary, nullptr, ec);
        if (ec != std::errc::file_exists) break;
    }
    if (ec) return Fail(FileErrorKind::WriteFailed, ec);
    const auto discard = [&](FileError error) {
        file.Close();
        RemoveFile(temporary);
        return error;
    };
    if ((ec = file.WriteAll(bytes)) || (ec = file.Sync()) || (ec = file.Close())) return discard(Fail(FileErrorKind::WriteFailed, ec));
    RunBeforeRenameHook(path);
    if ((ec = RenameNotReplacing(temporary, path))) {
        return discard(IsAlreadyExists(ec) ? Changed() : Fail(FileErrorKind::CommitFailed, ec));
    }
    if ((ec = SyncFolder(folder))) return Fail(FileErrorKind::CommitFailed, ec);
    return {};
}

WriteResult ReplaceFileOrWriteInPlace(const fs::path& path, std::span<const std::uint8_t> bytes,
                                      const ReplaceChecks& checks) {
    const WriteTarget target = TargetOf(path);
    if (target.Error) return {target.Error, false, false};
    if (target.Exists && HasOtherLinks(target.Path)) return CheckedOverwrite(target.Path, bytes, checks);

    Replacement replaced = ReplaceAtomically(target, bytes, checks.StillExpected, checks.Replaced);
    // Only a folder that refuses for lack of permission; a full disk or a name too long would
    // fail the same way in place, or worse, half-way. Never once a swap has moved anything.
    if (replaced.Stage == ReplaceStage::Folder && target.Exists && IsPermissionRefusal(replaced.Code) &&
        replaced.SwappedOut.empty()) {
        return CheckedOverwrite(target.Path, bytes, checks);
    }
    return {std::move(replaced.Error), false, replaced.Stage == ReplaceStage::Unsynced, std::move(replaced.SwappedOut)};
}

FileError WriteInPlace(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (FileError error = CheckRegularFile(path)) return error;
    return Overwrite(path, bytes).Error;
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

void SetBeforeRenameHook(std::function<void(const fs::path&)> hook) { BeforeRename() = std::move(hook); }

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
