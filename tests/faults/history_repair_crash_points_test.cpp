// A change made over a stash whose history.txt has one damaged line (the state before the last
// one's), killed or made to fail at each file-changing system call it makes: the open sets the
// damaged file aside and writes what reads of it, then the change is written. After each run
// the damaged bytes are whole in history.txt or in a set-aside copy, the stash holds the state
// before the change or the one after it, and undo still reaches the state before.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/backup/commit_stash.h"
#include "core/backup/history.h"
#include "core/files/qt_path.h"
#include "crash_loop_states.h"
#include "scratch_dir.h"
#include "strace_points.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using core::backup::CommitStatus;
using crash_loop::StashWithCopies;

class HistoryRepairCrashPoints : public testing::Test {
protected:
    void SetUp() override {
        if (const auto whyNot = testing_support::WhyStraceCannotRun()) GTEST_SKIP() << *whyNot;
    }

    // States 0, 1, 2, the line of state 1 damaged; returns the driver's arguments.
    QStringList Prepare() {
        fs::remove_all(dir.Path() / "data");
        dir.Write("stash.qxs", StashWithCopies(0));
        for (const int copies : {1, 2}) {
            const auto result = core::backup::CommitStash(paths, testing_support::ReadBytes(stash), StashWithCopies(copies), "step");
            EXPECT_EQ(result.Status, CommitStatus::Ok);
        }
        const fs::path history = paths.BackupFolder / core::backup::kHistoryFileName;
        const Bytes whole = testing_support::ReadBytes(history);
        damaged = std::string(whole.begin(), whole.end());
        damaged[damaged.find(core::backup::StateHash(StashWithCopies(1))) + 6] = '#';
        dir.Write(fs::relative(history, dir.Path()).string(), damaged);
        return {"next", core::files::ToQString(stash), core::files::ToQString(dir.Path() / "data")};
    }

    // history.txt, or one of the copies set aside, holds the damaged bytes.
    bool DamagedBytesKept() const {
        for (const auto& entry : fs::directory_iterator(paths.BackupFolder)) {
            if (!entry.path().filename().string().starts_with(core::backup::kHistoryFileName)) continue;
            const Bytes bytes = testing_support::ReadBytes(entry.path());
            if (std::string(bytes.begin(), bytes.end()) == damaged) return true;
        }
        return false;
    }

    void Check(const testing_support::StracedRun& run, const std::string& where) {
        SCOPED_TRACE(where + " out: " + run.Out + " err: " + run.Err);
        ASSERT_TRUE(DamagedBytesKept()) << "the damaged history was lost";
        const Bytes file = testing_support::ReadBytes(stash);
        if (!run.Killed && run.ExitCode == 0) {
            ASSERT_EQ(file, StashWithCopies(3)) << "success reported, yet the file is not the new state";
        }
        ASSERT_TRUE(file == StashWithCopies(2) || file == StashWithCopies(3)) << "neither the state before nor after";
        const auto undone = core::backup::UndoStash(paths, file);
        ASSERT_EQ(undone.Status, CommitStatus::Ok);
        // State 1's line was lost: from the state before the change, undo reaches state 0.
        ASSERT_EQ(undone.Bytes, file == StashWithCopies(3) ? StashWithCopies(2) : StashWithCopies(0));
        ASSERT_TRUE(DamagedBytesKept()) << "the undo wrote over the damaged history";
    }

    testing_support::ScratchDir dir;
    fs::path stash = dir.Path() / "stash.qxs";
    core::backup::StashPaths paths = core::backup::PathsFor(stash, dir.Path() / "data");
    std::string damaged;
};

TEST_F(HistoryRepairCrashPoints, AKillOrAFailureAtEveryCallKeepsTheDamagedHistoryAndAWayBack) {
    const QString driver = QStringLiteral(QX_WRITE_PATH_DRIVER);
    const std::vector<testing_support::StracePoints::Point> points = testing_support::StracePoints(driver, Prepare()).Points();
    ASSERT_FALSE(points.empty());
    int killedRuns = 0;
    for (const auto& point : points) {
        for (const QString& error : testing_support::StracePoints::InjectionsAt(point)) {
            const testing_support::StracedRun run = testing_support::StracePoints(driver, Prepare()).Run(point.Syscall, point.N, error);
            if (run.InRuntimeProbe()) continue;
            Check(run, point.Syscall.toStdString() + " #" + std::to_string(point.N) + " " +
                           (error.isEmpty() ? std::string("kill") : error.toStdString()));
            if (HasFatalFailure()) return;
            killedRuns += run.Killed;
        }
    }
    EXPECT_GT(killedRuns, 0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
