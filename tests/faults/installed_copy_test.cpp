// The programs as cmake --install puts them in place, the tool started for a moment:
// database.txt is created beside the program when its folder is writable, and in the per-user
// data folder when the program lies on a read-only file system (a read-only tmpfs here). The
// command-line program, installed beside it, finds the same file either way.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "core/database/item_database.h"
#include "core/files/qt_path.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::files::ToQString;

// Where the program keeps database.txt when its own folder is read-only, under XDG_DATA_HOME:
// the organisation's and the program's names.
const fs::path kDataFolderTail = fs::path("qx7") / "qx7-stash-tool";

bool Install(const fs::path& prefix) {
    QProcess install;
    install.start(QStringLiteral(QX_CMAKE_COMMAND), {"--install", QStringLiteral(QX_BUILD_DIR), "--prefix", ToQString(prefix)});
    return install.waitForFinished(120000) && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
}

QProcessEnvironment EnvironmentWithHome(const fs::path& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", ToQString(home));
    environment.insert("XDG_DATA_HOME", ToQString(home / "data"));
    return environment;
}

// Starts the installed program without a screen and waits until database.txt appears at
// expected; the program is stopped either way. True when it appeared.
bool StartUntilDatabaseAppears(const fs::path& program, const fs::path& home, const fs::path& expected) {
    QProcessEnvironment environment = EnvironmentWithHome(home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(ToQString(program), {});
    bool appeared = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!appeared && tool.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        appeared = fs::exists(expected);
    }
    tool.kill();
    tool.waitForFinished(30000);
    return appeared;
}

// Adds an entry through the installed qx7-stash; true when it says it did.
bool AddEntryWithTheCommandLine(const fs::path& bin, const fs::path& home) {
    QProcess cli;
    cli.setProcessEnvironment(EnvironmentWithHome(home));
    cli.start(ToQString(bin / "qx7-stash"), {"db", "add", "--name", "剑", "--size", "1X3", "--data", "1000A0000500F8"});
    return cli.waitForFinished(60000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
}

const std::string kAddedLine = "剑|1X3||1000A0000500F8\r\n";

std::vector<fs::path> NamesIn(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(InstalledCopy, KeepsTheDatabaseBesideTheProgramWhenItsFolderIsWritable) {
    testing_support::ScratchDir prefix;
    testing_support::ScratchDir home;
    ASSERT_TRUE(Install(prefix.Path()));
    const fs::path expected = prefix.Path() / "bin" / "database.txt";

    ASSERT_TRUE(StartUntilDatabaseAppears(prefix.Path() / "bin" / "qx7-stash-tool", home.Path(), expected));

    EXPECT_EQ(ReadText(expected), core::kSeedDatabaseText);
    // The program is stopped as soon as the file appears, which may be while it holds the
    // database's lock: the file of that lock may stay (the next program takes it over).
    std::vector<fs::path> names = NamesIn(prefix.Path() / "bin");
    std::erase(names, fs::path("database.txt.lock"));
    EXPECT_EQ(names, (std::vector<fs::path>{"database.txt", "qx7-stash", "qx7-stash-tool"}));  // no probe left
    EXPECT_FALSE(fs::exists(home.Path() / "data" / kDataFolderTail / "database.txt"));
    ASSERT_TRUE(AddEntryWithTheCommandLine(prefix.Path() / "bin", home.Path()));
    EXPECT_TRUE(ReadText(expected).ends_with(kAddedLine));
}

TEST(InstalledCopy, KeepsTheDatabaseInTheUserDataFolderWhenInstalledReadOnly) {
    std::string whyNot;
    std::optional<testing_support::TmpfsMount> prefix = testing_support::TmpfsMount::Create(whyNot, "256m");
    if (!prefix) GTEST_SKIP() << whyNot;
    testing_support::ScratchDir home;
    ASSERT_TRUE(Install(prefix->Path()));
    ASSERT_TRUE(prefix->MakeReadOnly());
    const fs::path bin = prefix->Path() / "bin";
    const fs::path expected = home.Path() / "data" / kDataFolderTail / "database.txt";

    ASSERT_TRUE(StartUntilDatabaseAppears(bin / "qx7-stash-tool", home.Path(), expected));

    EXPECT_EQ(ReadText(expected), core::kSeedDatabaseText);
    EXPECT_EQ(NamesIn(bin), (std::vector<fs::path>{"qx7-stash", "qx7-stash-tool"}));
    ASSERT_TRUE(AddEntryWithTheCommandLine(bin, home.Path()));
    EXPECT_TRUE(ReadText(expected).ends_with(kAddedLine));
}

}  // namespace
