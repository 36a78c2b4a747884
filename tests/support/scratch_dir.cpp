/*
 * Gives tests temporary folders and mounts that last as long as the object holding them. The mount
 * types share MountOnFreshFolder() and Unmount(), which run the system's mount and umount as child
 * processes, so a refusal reaches the test as an empty optional with a reason. A mount's path_
 * marks ownership: while it is not empty, the destructor unmounts it.
 */
#include "scratch_dir.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>

#include "core/files/qt_path.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

fs::path MakeTempFolder() {
    QTemporaryDir dir;
    // Otherwise the folder would be deleted when dir goes out of scope; removing it is left to the
    // caller.
    dir.setAutoRemove(false);
    return core::files::ToPath(dir.path());
}

bool Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // The wait also fails when the program could not be started; the exit code means something
    // only after a normal exit.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Runs mount(8) with args and a fresh folder as the mount point; nothing, and whyNot, when it fails.
std::optional<fs::path> MountOnFreshFolder(QStringList args, const char* what, std::string& whyNot) {
    const fs::path where = MakeTempFolder();
    args << core::files::ToQString(where);
    if (Run("mount", args)) return where;
    std::error_code ec;
    fs::remove(where, ec);
    whyNot = std::string("cannot ") + what + " here (needs root and mount(8))";
    return std::nullopt;
}

// Unmounts the mount at path and removes the folder it sat on.
void Unmount(const fs::path& path) {
    if (path.empty()) return;
    Run("umount", {core::files::ToQString(path)});
    std::error_code ec;
    // Removes an empty folder only. If umount failed, a recursive removal would reach the mounted
    // files, which for a bind mount are those of the original folder.
    fs::remove(path, ec);
}

}  // namespace

ScratchDir::ScratchDir() : path_(MakeTempFolder()) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path ScratchDir::Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    // The name's bytes are taken as UTF-8, whatever the locale, so Chinese file names work.
    const fs::path file = path_ / fs::path(std::u8string(name.begin(), name.end()));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

fs::path ScratchDir::Write(const std::string& name, const std::string& text) const {
    return Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<TmpfsMount> TmpfsMount::Create(std::string& whyNot, const std::string& size, std::optional<int> inodes) {
    std::string options = "size=" + size;
    if (inodes) options += ",nr_inodes=" + std::to_string(*inodes);
    std::optional<fs::path> where = MountOnFreshFolder({"-t", "tmpfs", "-o", QString::fromStdString(options), "tmpfs"},
                                                       "mount a tmpfs", whyNot);
    if (!where) return std::nullopt;
    return TmpfsMount(std::move(*where));
}

// A moved-from path need not be empty, so it is cleared: Create() moves a temporary into its
// optional, and that temporary's destructor would otherwise unmount the new mount.
TmpfsMount::TmpfsMount(TmpfsMount&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

bool TmpfsMount::MakeReadOnly() {
    return Run("mount", {"-o", "remount,ro", core::files::ToQString(path_)});
}

bool TmpfsMount::FillInodes(const std::string& prefix) const {
    // Far more than any nr_inodes a test sets: a tmpfs without one would take the machine's memory.
    for (int n = 0; n < 100000; ++n) {
        QFile file(core::files::ToQString(path_ / (prefix + std::to_string(n))));
        // NewOnly also refuses a name already taken. A file that exists after the failure is such
        // a clash and gives false; one that does not means creation was refused, the end wanted
        // here.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return !file.exists();
    }
    return false;
}

TmpfsMount::~TmpfsMount() { Unmount(path_); }

std::optional<BindMount> BindMount::Create(std::string& whyNot, const fs::path& folder) {
    std::optional<fs::path> where = MountOnFreshFolder({"--bind", core::files::ToQString(folder)}, "bind-mount a folder", whyNot);
    if (!where) return std::nullopt;
    return BindMount(std::move(*where));
}

BindMount::BindMount(BindMount&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

BindMount::~BindMount() { Unmount(path_); }

}  // namespace testing_support
