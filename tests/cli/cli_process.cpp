#include "cli_process.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "core/files/qt_path.h"

namespace cli_testing {

namespace fs = std::filesystem;

CliProcess::CliProcess() : folder_(scratch_.Path() / "程序 目录"), files_(scratch_.Path() / "存档 文件") {
    fs::create_directories(folder_);
    fs::create_directories(files_);
    fs::copy_file(QX_CLI_PROGRAM, folder_ / fs::path(QX_CLI_PROGRAM).filename());
}

fs::path CliProcess::WriteFile(const std::string& name, const std::string& bytes) const {
    return scratch_.Write((fs::path("存档 文件") / name).string(), bytes);
}

Finished CliProcess::Run(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display: the program must not need one.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(core::files::ToQString(folder_ / fs::path(QX_CLI_PROGRAM).filename()), arguments);
    Finished finished;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "qx7-stash did not finish normally";
        return finished;
    }
    finished.Code = process.exitCode();
    finished.Out = process.readAllStandardOutput().toStdString();
    finished.Err = process.readAllStandardError().toStdString();
    return finished;
}

QString Arg(const fs::path& path) { return core::files::ToQString(path); }

std::string FileText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

}  // namespace cli_testing
