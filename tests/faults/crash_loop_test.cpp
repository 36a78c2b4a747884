// Kills a writer with SIGKILL at random moments, hundreds of times, and checks after each kill
// that the file on disk is one complete state, the one before a write or the one after it,
// never a mix of the two. A file with a second hard link is written in place: there the file
// may also be cut short or mixed, but then a whole state is kept elsewhere (the backup of the
// stash history's current step, which the test puts back; the database's database.txt.old, which the tool's own
// recovery puts back) before the next run. Bounded in kills and in time.
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "core/backup/backup_store.h"
#include "core/backup/history.h"
#include "core/database/database_file.h"
#include "core/files/qt_path.h"
#include "core/stash/stash_file.h"
#include "crash_loop_states.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 250;
constexpr int kAtLeastKills = 200;
constexpr auto kTimeLimit = std::chrono::seconds(80);
constexpr int kLongestWaitMicroseconds = 20000;  // a kill lands anywhere in the writer's first 20 ms

// The k of the complete state in the stash file, or nothing for a mix.
std::optional<int> StashState(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(file);
    const core::ScanResult scan = core::ScanStash(bytes);
    if (scan.Outcome != core::ScanOutcome::Loaded) return std::nullopt;
    if (bytes != crash_loop::StashWithCopies(scan.HeaderCount)) return std::nullopt;
    return scan.HeaderCount;
}

// True when every backup of the stash (there is one folder of them under data/backups) is a
// complete state and the history reads whole.
bool BackupsWhole(const fs::path& dataFolder) {
    std::error_code ec;
    for (fs::directory_iterator folder(dataFolder / "backups", ec), end; !ec && folder != end; folder.increment(ec)) {
        for (const core::backup::BackupInfo& backup : core::backup::ListBackups(folder->path())) {
            const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(backup.Path);
            const core::ScanResult scan = core::ScanStash(bytes);
            if (scan.Outcome != core::ScanOutcome::Loaded || bytes != crash_loop::StashWithCopies(scan.HeaderCount)) {
                std::cout << "not a whole state: " << backup.Path << "\n";
                return false;
            }
        }
        const fs::path history = folder->path() / core::backup::kHistoryFileName;
        if (fs::exists(history)) {
            const std::vector<std::uint8_t> text = testing_support::ReadBytes(history);
            if (core::backup::ParseHistory({reinterpret_cast<const char*>(text.data()), text.size()}).Entries.empty()) {
                std::cout << "the history does not read\n";
                return false;
            }
        }
    }
    return true;
}

// The k of the state in the backup of the current step of the stash's history under dataFolder
// (the state a write in place replaces), or nothing when there is none or it is a mix.
std::optional<int> CurrentStepBackupState(const fs::path& dataFolder) {
    std::error_code ec;
    for (fs::directory_iterator folder(dataFolder / "backups", ec), end; !ec && folder != end; folder.increment(ec)) {
        const std::vector<std::uint8_t> text = testing_support::ReadBytes(folder->path() / core::backup::kHistoryFileName);
        const core::backup::History history =
            core::backup::ParseHistory({reinterpret_cast<const char*>(text.data()), text.size()});
        if (history.Entries.empty() || history.Entries[history.Cursor].Backup.empty()) return std::nullopt;
        return StashState(folder->path() / history.Entries[history.Cursor].Backup);
    }
    return std::nullopt;
}

// The k of the complete database state in file, or nothing for a mix.
std::optional<int> DatabaseState(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(file);
    const std::string text(bytes.begin(), bytes.end());
    const int k = static_cast<int>(core::ParseDatabaseText(text).size());
    if (text != core::FormatDatabaseText(crash_loop::EntriesUpTo(k))) return std::nullopt;
    return k;
}

struct CrashLoopCase {
    const char* mode;  // the writer's first argument
    const char* fileName;
    bool linked;       // a second hard link to the file: the writes go in place
};
void PrintTo(const CrashLoopCase& c, std::ostream* out) { *out << c.mode << (c.linked ? " (linked)" : ""); }

class CrashLoop : public testing::TestWithParam<CrashLoopCase> {};

TEST_P(CrashLoop, EveryKillLeavesTheOldOrTheNewContent) {
    const bool stash = std::string(GetParam().mode) != "database";
    const bool commit = std::string(GetParam().mode) == "commit";
    testing_support::ScratchDir dir;
    const fs::path file = dir.Path() / GetParam().fileName;
    if (stash) {
        dir.Write(GetParam().fileName, crash_loop::StashWithCopies(0));
    } else {
        dir.Write(GetParam().fileName, std::string());  // no entries yet
    }
    if (GetParam().linked) fs::create_hard_link(file, dir.Path() / "second link");
    const fs::path backup = core::DatabaseBackupPath(core::DatabasePath(dir.Path()));
    const QString target = core::files::ToQString(stash ? file : dir.Path());
    const auto state = [&] { return stash ? StashState(file) : DatabaseState(file); };
    int cutShort = 0;

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> wait(0, kLongestWaitMicroseconds);
    const Clock::time_point start = Clock::now();
    int kills = 0;
    std::set<int> statesSeen;
    while (kills < kKills && Clock::now() - start < kTimeLimit) {
        QProcess writer;
        writer.start(QStringLiteral(QX_CRASH_LOOP_WRITER), {QString::fromLatin1(GetParam().mode), target});
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << "the writer did not start: " << writer.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit)
            << "the writer stopped by itself with " << writer.exitCode() << " (2: a mix on disk, 3: a failed write)";
        ++kills;

        std::optional<int> k = state();
        if (!k && GetParam().linked && !stash) {
            // Killed inside the in-place write: the old bytes must be whole in database.txt.old,
            // and the recovery every program of the tool runs first puts them back through the
            // same inode, so the second link stays one with the file.
            const std::optional<int> old = DatabaseState(core::DatabaseOldCopyPath(file));
            ASSERT_TRUE(old) << "after kill " << kills << " (seed " << seed << ") neither file nor copy is whole";
            ASSERT_EQ(core::RecoverInterruptedWrite(file, {}).Result, core::DatabaseRecovery::Outcome::PutBack);
            ++cutShort;
            k = state();
            ASSERT_EQ(k, old) << "after kill " << kills << " (seed " << seed << ") the old bytes did not come back";
        }
        if (!k && GetParam().linked && stash) {
            // Killed inside the in-place write: the old bytes must be whole in the backup. They
            // are put back through the same inode, so the second link stays one with the file.
            const std::optional<int> old = CurrentStepBackupState(dir.Path() / "data");
            ASSERT_TRUE(old) << "after kill " << kills << " (seed " << seed << ") neither file nor backup is whole";
            std::ofstream put(file, std::ios::binary | std::ios::trunc);
            const std::vector<std::uint8_t> bytes = crash_loop::StashWithCopies(*old);
            put.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ++cutShort;
            k = old;
        }
        ASSERT_TRUE(k) << "after kill " << kills << " (seed " << seed << ") the file is no complete state";
        statesSeen.insert(*k);
        if (commit) {
            ASSERT_TRUE(BackupsWhole(dir.Path() / "data")) << "after kill " << kills << " (seed " << seed << ")";
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const fs::path name = entry.path().filename();
        leftovers += name != GetParam().fileName && name != backup.filename() && name != "second link" && name != "data" &&
                     name != "database.txt.old" && name != "database.txt.new" && name != "database.txt.interrupted";
    }
    std::cout << GetParam().mode << ": " << kills << " kills in " << seconds << " s, " << statesSeen.size()
              << " different states seen, " << cutShort << " cut short and put back from the backup, " << leftovers
              << " temporary files left behind, seed " << seed << "\n";

    if (GetParam().linked) {
        EXPECT_EQ(testing_support::ReadBytes(file), testing_support::ReadBytes(dir.Path() / "second link"))
            << "the writes split the file from its second link";
    }
    EXPECT_GE(kills, kAtLeastKills) << "too slow: the time limit came first";
    EXPECT_GT(statesSeen.size(), 2u) << "the writer hardly wrote between the kills";
}

INSTANTIATE_TEST_SUITE_P(Writers, CrashLoop,
                         testing::Values(CrashLoopCase{"stash", "stash.qxs", false},
                                         CrashLoopCase{"commit", "stash.qxs", false},
                                         CrashLoopCase{"commit", "stash.qxs", true},
                                         CrashLoopCase{"database", "database.txt", false},
                                         CrashLoopCase{"database", "database.txt", true}),
                         [](const auto& info) { return std::string(info.param.mode) + (info.param.linked ? "_linked" : ""); });

}  // namespace
