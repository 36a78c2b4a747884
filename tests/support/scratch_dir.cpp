#include "scratch_dir.h"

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
    dir.setAutoRemove(false);
    return core::files::ToPath(dir.path());
}

bool Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

ScratchDir::ScratchDir() : path_(MakeTempFolder()) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path ScratchDir::Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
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

std::optional<TmpfsMount> TmpfsMount::Create(std::string& whyNot, const std::string& size) {
    const fs::path where = MakeTempFolder();
    const QString target = core::files::ToQString(where);
    if (!Run("mount", {"-t", "tmpfs", "-o", QString::fromStdString("size=" + size), "tmpfs", target})) {
        std::error_code ec;
        fs::remove(where, ec);
        whyNot = "cannot mount a tmpfs here (needs root and mount(8))";
        return std::nullopt;
    }
    return TmpfsMount(where);
}

TmpfsMount::TmpfsMount(TmpfsMount&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

bool TmpfsMount::MakeReadOnly() {
    return Run("mount", {"-o", "remount,ro", core::files::ToQString(path_)});
}

TmpfsMount::~TmpfsMount() {
    if (path_.empty()) return;
    Run("umount", {core::files::ToQString(path_)});
    std::error_code ec;
    fs::remove(path_, ec);
}

}  // namespace testing_support
