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

const fs::path kFillerName = ".filler";

bool Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes as much of bytes as the disk takes, in one unbuffered write.
bool WriteUnbuffered(QFile& file, const QByteArray& bytes) { return file.write(bytes) == bytes.size(); }

}  // namespace

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::ReadOnlyFile: return "read_only_file";
        case Fault::ReadOnlyFolder: return "read_only_folder";
        case Fault::Removed: return "removed";
        case Fault::TurnedIntoFolder: return "turned_into_folder";
        case Fault::DiskFull: return "disk_full";
        case Fault::ReadOnlyFolderWritableFile: return "read_only_folder_writable_file";
        case Fault::HardLinked: return "hard_linked";
    }
    return "?";
}

PathState PathState::Of(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return {Missing, {}};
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
    std::optional<TmpfsMount> mount = TmpfsMount::Create(whyNot, "256k");
    if (!mount) return nullptr;
    return std::unique_ptr<FaultSite>(new FaultSite(std::move(*mount)));
}

FaultSite::~FaultSite() {
    // The tmpfs cannot be unmounted while the file's own mount sits inside it.
    if (!boundFile_.empty()) Run("umount", {ToQString(boundFile_)});
}

fs::path FaultSite::Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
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
            if (fs::remove(file, ec) && fs::create_directory(file, ec)) return true;
            whyNot = "cannot put a folder in the file's place";
            return false;
        case Fault::DiskFull: return FillDisk(whyNot);
        case Fault::ReadOnlyFolderWritableFile: {
            // A copy on a writable file system takes the file's place; then the folder turns read-only.
            writableFile_ = std::make_unique<ScratchDir>();
            const fs::path copy = writableFile_->Write("bound", ReadBytes(file));
            if (Run("mount", {"--bind", ToQString(copy), ToQString(file)})) {
                boundFile_ = file;
                if (mount_->MakeReadOnly()) return true;
            }
            whyNot = "cannot bind a writable file over the file of a read-only tmpfs";
            return false;
        }
        case Fault::HardLinked:
            fs::create_hard_link(file, Folder() / kHardLinkName, ec);
            if (!ec) return true;
            whyNot = "cannot make a second hard link";
            return false;
    }
    return false;
}

bool FaultSite::FillDisk(std::string& whyNot) const {
    QFile filler(ToQString(Folder() / kFillerName));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        whyNot = "cannot create the filler file";
        return false;
    }
    // Ever smaller pieces until not even one byte fits.
    for (qsizetype piece = 64 * 1024; piece > 0;) {
        if (!WriteUnbuffered(filler, QByteArray(piece, 'F'))) piece /= 2;
    }
    filler.close();
    QFile probe(ToQString(Folder() / ".probe"));
    const bool oneMoreByteFits = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) == 1;
    probe.remove();
    if (oneMoreByteFits) whyNot = "the tmpfs still takes new bytes";
    return !oneMoreByteFits;
}

std::vector<std::uint8_t> FaultSite::BytesThroughOtherLink(const fs::path& file) const {
    if (fs::exists(Folder() / kHardLinkName)) return ReadBytes(Folder() / kHardLinkName);
    if (writableFile_) return ReadBytes(writableFile_->Path() / "bound");
    return ReadBytes(file);
}

std::vector<fs::path> FaultSite::Names() const {
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
        if (entry.path().filename() != kFillerName) names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
