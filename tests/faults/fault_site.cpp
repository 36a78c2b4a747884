/*
 * Puts a file on a small tmpfs under one chosen fault, then reads back what a writer left there.
 * The order is Create, Write, Apply: Apply acts on a file that already stands in the folder, and a
 * Write after it would meet the fault itself. What Apply mounts is remembered in boundFile_ and
 * writableFile_, which the destructor and BytesThroughOtherLink rely on. PathState::Of gives the
 * state found and UntouchedAfter the state expected, in one comparable form.
 */
#include "fault_site.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>

#include "core/files/qt_path.h"

namespace testing_support {

namespace fs = std::filesystem;
using core::files::ToQString;

namespace {

// Every filler's name starts so: the disk's one, and the inodes' many.
const std::string kFillerPrefix = ".filler";
// Enough for the file, a data folder with its backups, and a writer's temporary file.
constexpr int kInodes = 128;

// No shell is involved, so paths with spaces need no quoting. A program that cannot start,
// crashes, exits nonzero or takes over 30 seconds gives false.
bool Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes as much of bytes as the disk takes, in one unbuffered write.
bool WriteUnbuffered(QFile& file, const QByteArray& bytes) { return file.write(bytes) == bytes.size(); }

}  // namespace

// The import test uses these as parameterized test names, which googletest limits to letters,
// digits and underscores.
const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::ReadOnlyFile: return "read_only_file";
        case Fault::ReadOnlyFolder: return "read_only_folder";
        case Fault::Removed: return "removed";
        case Fault::TurnedIntoFolder: return "turned_into_folder";
        case Fault::DiskFull: return "disk_full";
        case Fault::ReadOnlyFolderWritableFile: return "read_only_folder_writable_file";
        case Fault::HardLinked: return "hard_linked";
        case Fault::InodesFull: return "inodes_full";
        case Fault::DiskFullHardLinked: return "disk_full_hard_linked";
        case Fault::InodesFullHardLinked: return "inodes_full_hard_linked";
    }
    return "?";
}

// Must agree with the cases in Apply that call Link. The bind mount of ReadOnlyFolderWritableFile
// is a second path but not a second link.
bool HasSecondLink(Fault fault) {
    return fault == Fault::HardLinked || fault == Fault::DiskFullHardLinked || fault == Fault::InodesFullHardLinked;
}

PathState PathState::Of(const fs::path& path) {
    std::error_code ec;
    // Links are not followed, so a symbolic link counts as Other even when it leads to a regular
    // file.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return {Missing, {}};
    // A folder with anything in it is Other, so a temporary file left inside it breaks equality
    // with EmptyFolder.
    if (status.type() == fs::file_type::directory) return {fs::is_empty(path, ec) ? EmptyFolder : Other, {}};
    if (status.type() == fs::file_type::regular) return {File, ReadBytes(path)};
    return {Other, {}};
}

PathState UntouchedAfter(Fault fault, std::span<const std::uint8_t> bytesBefore) {
    switch (fault) {
        case Fault::Removed: return {PathState::Missing, {}};
        case Fault::TurnedIntoFolder: return {PathState::EmptyFolder, {}};
        default: return {PathState::File, {bytesBefore.begin(), bytesBefore.end()}};
    }
}

std::unique_ptr<FaultSite> FaultSite::Create(std::string& whyNot) {
    std::optional<TmpfsMount> mount = TmpfsMount::Create(whyNot, "256k", kInodes);
    if (!mount) return nullptr;
    return std::unique_ptr<FaultSite>(new FaultSite(std::move(*mount)));
}

// This body runs before the members are destroyed, so the bind is gone before writableFile_ and
// mount_ are.
FaultSite::~FaultSite() {
    // The tmpfs cannot be unmounted while the file's own mount sits inside it.
    if (!boundFile_.empty()) Run("umount", {ToQString(boundFile_)});
}

fs::path FaultSite::Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    // The u8string makes the name read as UTF-8 whatever the locale.
    const fs::path file = Folder() / fs::path(std::u8string(name.begin(), name.end()));
    QFile out(ToQString(file));
    if (out.open(QIODevice::WriteOnly)) out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file;
}

bool FaultSite::Apply(Fault fault, const fs::path& file, std::string& whyNot) {
    std::error_code ec;
    switch (fault) {
        case Fault::ReadOnlyFile:
            // The folder stays writable: only the file itself refuses writes.
            if (Run("mount", {"--bind", ToQString(file), ToQString(file)})) {
                // Recorded between the two mounts, so the destructor also undoes the bind when the
                // remount fails.
                boundFile_ = file;
                if (Run("mount", {"-o", "remount,bind,ro", ToQString(file)})) return true;
            }
            whyNot = "cannot mount the file read-only over itself";
            return false;
        case Fault::ReadOnlyFolder:
            if (mount_->MakeReadOnly()) return true;
            whyNot = "cannot remount the tmpfs read-only";
            return false;
        case Fault::Removed:
            if (fs::remove(file, ec)) return true;
            whyNot = "cannot remove the file";
            return false;
        case Fault::TurnedIntoFolder:
            // The file must go first, as a folder cannot take a name still in use.
            if (fs::remove(file, ec) && fs::create_directory(file, ec)) return true;
            whyNot = "cannot put a folder in the file's place";
            return false;
        case Fault::DiskFull: return FillDisk(whyNot);
        case Fault::ReadOnlyFolderWritableFile: {
            // A copy on a writable file system takes the file's place; then the folder turns read-only.
            writableFile_ = std::make_unique<ScratchDir>();
            // Copied before the bind, while the path still shows the tmpfs's own file.
            // BytesThroughOtherLink looks for the same name, "bound".
            const fs::path copy = writableFile_->Write("bound", ReadBytes(file));
            if (Run("mount", {"--bind", ToQString(copy), ToQString(file)})) {
                boundFile_ = file;
                if (mount_->MakeReadOnly()) return true;
            }
            whyNot = "cannot bind a writable file over the file of a read-only tmpfs";
            return false;
        }
        case Fault::HardLinked: return Link(file, whyNot);
        case Fault::InodesFull: return FillInodes(whyNot);
        // Linked while the tmpfs still has room: a further link on tmpfs takes from the inode
        // limit too, so after FillInodes it would fail.
        case Fault::DiskFullHardLinked: return Link(file, whyNot) && FillDisk(whyNot);
        case Fault::InodesFullHardLinked: return Link(file, whyNot) && FillInodes(whyNot);
    }
    return false;
}

bool FaultSite::Link(const fs::path& file, std::string& whyNot) const {
    std::error_code ec;
    fs::create_hard_link(file, Folder() / kHardLinkName, ec);
    if (!ec) return true;
    whyNot = "cannot make a second hard link";
    return false;
}

bool FaultSite::FillInodes(std::string& whyNot) const {
    if (!mount_->FillInodes(kFillerPrefix + "-")) {
        whyNot = "cannot use up the tmpfs's inodes";
        return false;
    }
    // Bytes still fit: a write to an existing file grows it.
    QFile filler(ToQString(Folder() / (kFillerPrefix + "-0")));
    // Reuses a filler because creating a new file would need an inode.
    if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteUnbuffered(filler, "x")) return true;
    whyNot = "the tmpfs with no inodes left takes no bytes either";
    return false;
}

bool FaultSite::FillDisk(std::string& whyNot) const {
    QFile filler(ToQString(Folder() / kFillerPrefix));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        whyNot = "cannot create the filler file";
        return false;
    }
    // Ever smaller pieces until not even one byte fits.
    for (qsizetype piece = 64 * 1024; piece > 0;) {
        // A short write counts as failed, though the bytes it managed stay. A size is repeated
        // until it fails, then halved: 65536, 32768, down to 1, and 1 / 2 = 0 ends the loop.
        if (!WriteUnbuffered(filler, QByteArray(piece, 'F'))) piece /= 2;
    }
    filler.close();
    QFile probe(ToQString(Folder() / ".probe"));
    const bool oneMoreByteFits = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) == 1;
    // Names() skips only names starting with the filler prefix, so a probe left here would look
    // like a writer's leftover.
    probe.remove();
    if (oneMoreByteFits) whyNot = "the tmpfs still takes new bytes";
    return !oneMoreByteFits;
}

// Reads the data by a path the writer was not given, which shows whether it wrote in place: a
// replaced file would leave the old bytes here. With neither a link nor a copy, it falls back to
// the file.
std::vector<std::uint8_t> FaultSite::BytesThroughOtherLink(const fs::path& file) const {
    if (fs::exists(Folder() / kHardLinkName)) return ReadBytes(Folder() / kHardLinkName);
    if (writableFile_) return ReadBytes(writableFile_->Path() / "bound");
    return ReadBytes(file);
}

std::vector<fs::path> FaultSite::Names() const {
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
        const fs::path name = entry.path().filename();
        // The prefix covers both ".filler" and the numbered ".filler-0" kind.
        if (!name.string().starts_with(kFillerPrefix)) names.push_back(name);
    }
    // Directory order is unspecified; sorting lets tests compare whole lists, with "second link"
    // before "stash.qxs".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
