/*
 * Runs a copy of qx7-stash as a child process and gives the tests its exit code and both outputs
 * as plain strings. One scratch directory holds the program's folder and a second folder for input
 * files, so paths on the command line differ from the data folder. A test usually builds a stash
 * with RecordAt and StashOf, stores it with WriteFile, passes its path through Arg and compares
 * FileText afterwards. LabelOfCurrentState reads the history with the core code instead of asking
 * the program.
 */
#include "cli_process.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "core/backup/backup_paths.h"
#include "core/backup/history.h"
#include "core/files/qt_path.h"
#include "core/stash/stash_file.h"
#include "hex_bytes.h"

namespace cli_testing {

namespace fs = std::filesystem;

// Both paths are built from scratch_, so scratch_ has to stay declared ahead of them in the class.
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
    // On a timeout of 60 seconds or a crash the caller gets Code -1 and empty outputs, so its own
    // checks on the code fail too.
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

std::string StashOf(const std::vector<std::string>& records) {
    // The count is stored low byte first: 101 records give 0x65, 0x00.
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(records.size() & 0xFF),
                                       static_cast<std::uint8_t>(records.size() >> 8)};
    for (const std::string& record : records) {
        bytes = testing_support::Concat(std::move(bytes), testing_support::Bytes(record));
    }
    return {bytes.begin(), bytes.end()};
}

std::string RecordAt(const std::string& record, int x, int y) {
    std::vector<std::uint8_t> bytes = testing_support::Bytes(record);
    EXPECT_EQ(core::EncodePosition(bytes, x, y), core::EncodeStatus::Ok);
    std::string hex;
    core::AppendHex(bytes, hex);
    return hex;
}

std::string LabelOfCurrentState(const CliProcess& qx, const fs::path& stash) {
    const core::backup::History history = core::backup::ReadHistoryAsWritten(core::backup::PathsFor(stash, qx.Folder()));
    if (history.Entries.empty()) return "";
    return history.Entries[history.Cursor].Label;
}

}  // namespace cli_testing
