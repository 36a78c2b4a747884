// Every write path of a stash (a first change, which makes the stash's backup folder, a change,
// undo, redo, restore; atomic, and in place through a second hard link) killed, or made to fail, at each file-changing system call it makes, one
// run per call. After each: the stash holds the state before the command or the one after it,
// whole (in place, a kill may cut it short: then its old bytes are whole in the backup of the
// history's current step); a failure that was reported left it as it was, unless the report
// says otherwise; every backup the history names holds the state it recorded; and one undo
// (for an undo: one undo or redo) takes back exactly the interrupted step.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/backup/backup_store.h"
#include "core/backup/commit_stash.h"
#include "core/backup/history.h"
#include "core/backup/state_hash.h"
#include "core/files/qt_path.h"
#include "crash_loop_states.h"
#include "scratch_dir.h"
#include "strace_points.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using core::backup::CommitStatus;
using crash_loop::StashWithCopies;

enum class Operation { First, Next, Undo, Redo, Restore };

struct CrashPointCase {
    Operation operation;
    bool linked;  // a second hard link: every write goes in place
    const char* name;
};
void PrintTo(const CrashPointCase& c, std::ostream* out) { *out << c.name; }

// A stash that went through states 0, 1, 2 (and back to 1 for redo; only 0, with no history, for
// a first change), and the command to try.
class CrashPoints : public testing::TestWithParam<CrashPointCase> {
protected:
    void SetUp() override {
        if (const auto whyNot = testing_support::WhyStraceCannotRun()) GTEST_SKIP() << *whyNot;
    }

    // Lays the history out afresh; returns the command's arguments.
    QStringList Prepare() {
        fs::remove_all(dir.Path() / "data");
        fs::remove(dir.Path() / "second link");
        dir.Write("stash.qxs", StashWithCopies(0));
        if (GetParam().operation != Operation::First) Commit(1);
        if (GetParam().operation != Operation::Next && GetParam().operation != Operation::First) Commit(2);
        if (GetParam().operation == Operation::Redo) {
            EXPECT_EQ(core::backup::UndoStash(paths, StashWithCopies(2)).Status, CommitStatus::Ok);
        }
        if (GetParam().linked) fs::create_hard_link(stash, dir.Path() / "second link");
        QStringList arguments = {QString(), core::files::ToQString(stash), core::files::ToQString(dir.Path() / "data")};
        switch (GetParam().operation) {
            case Operation::First:
            case Operation::Next: arguments[0] = "next"; break;
            case Operation::Undo: arguments[0] = "undo"; break;
            case Operation::Redo: arguments[0] = "redo"; break;
            case Operation::Restore:
                arguments[0] = "restore";
                arguments << QString::fromStdString(core::backup::ListBackups(paths.BackupFolder).front().Name);
                break;
        }
        return arguments;
    }

    void Commit(int copies) {
        const auto result = core::backup::CommitStash(paths, testing_support::ReadBytes(stash), StashWithCopies(copies), "step");
        ASSERT_EQ(result.Status, CommitStatus::Ok);
    }

    // The states before and after the command, and the one before that.
    int Before() const {
        switch (GetParam().operation) {
            case Operation::First: return 0;
            case Operation::Next:
            case Operation::Redo: return 1;
            default: return 2;
        }
    }
    int After() const {
        switch (GetParam().operation) {
            case Operation::First: return 1;
            case Operation::Next: return 2;
            case Operation::Undo: return 1;
            case Operation::Redo: return 2;
            case Operation::Restore: return 0;
        }
        return -1;
    }
    // What an undo from the state before writes: nothing before a first change.
    Bytes UndoneBefore() const { return Before() == 0 ? Bytes{} : StashWithCopies(Before() - 1); }

    // What one step of the history from the file's state reaches.
    Bytes UndoFrom(const Bytes& shown) {
        const auto result = core::backup::UndoStash(paths, shown);
        return result.Ok() ? result.Bytes : Bytes{};
    }
    Bytes RedoFrom(const Bytes& shown) {
        const auto result = core::backup::RedoStash(paths, shown);
        return result.Ok() ? result.Bytes : Bytes{};
    }

    // True when one undo, or else one redo, from the file's state writes target; each is tried
    // on the history as it is now.
    bool OneStepReaches(const Bytes& shown, const Bytes& target) {
        const fs::path data = dir.Path() / "data";
        const fs::path saved = dir.Path() / "data before the step";
        fs::remove_all(saved);
        fs::copy(data, saved, fs::copy_options::recursive);
        if (UndoFrom(shown) == target) return true;
        fs::remove_all(data);
        fs::rename(saved, data);
        dir.Write("stash.qxs", shown);
        return RedoFrom(shown) == target;
    }

    // The checks after one injected run; where describes it for the failure message.
    void Check(const testing_support::StracedRun& run, const std::string& where) {
        SCOPED_TRACE(where + " out: " + run.Out + " err: " + run.Err);
        // Found again: a first change may have made the folder under another name of the file.
        paths = core::backup::PathsFor(stash, dir.Path() / "data");
        const Bytes before = StashWithCopies(Before());
        const Bytes after = StashWithCopies(After());
        const Bytes file = testing_support::ReadBytes(stash);
        if (GetParam().linked) {
            ASSERT_EQ(testing_support::ReadBytes(dir.Path() / "second link"), file) << "the links split";
        }
        const bool reportedFailure = !run.Killed && run.ExitCode != 0;
        const bool damagedAndSaid = run.Out.starts_with("MaybeDamaged");
        if (!run.Killed && run.ExitCode == 0) {
            ASSERT_EQ(file, after) << "success reported, yet the file is not the new state";
        }
        if (reportedFailure && !damagedAndSaid) {
            ASSERT_EQ(file, before) << "a failure reported, yet the file changed";
        }
        const bool cutShort = file != before && file != after;
        if (cutShort) {
            ASSERT_TRUE(GetParam().linked && (run.Killed || damagedAndSaid))
                << "only a write in place, killed or said to be damaged, may leave a mix";
            const core::backup::History history = core::backup::LoadHistory(paths);
            ASSERT_FALSE(history.Entries.empty());
            const std::string& backup = history.Entries[history.Cursor].Backup;
            ASSERT_FALSE(backup.empty());
            ASSERT_EQ(testing_support::ReadBytes(paths.BackupFolder / backup), before)
                << "the old bytes are not in the backup of the history's current step";
        }
        for (const core::backup::HistoryEntry& entry : core::backup::LoadHistory(paths).Entries) {
            if (entry.Backup.empty()) continue;
            ASSERT_TRUE(core::backup::StateHasher(testing_support::ReadBytes(paths.BackupFolder / entry.Backup)).Names(entry.Hash))
                << "the backup " << entry.Backup << " holds another state than its step recorded";
        }
        if (file == after && GetParam().operation != Operation::Undo) {
            ASSERT_EQ(UndoFrom(file), before) << "undo does not take back the interrupted step";
        } else if (file == after) {
            ASSERT_TRUE(OneStepReaches(file, before)) << "neither undo nor redo reaches the state before";
        } else if (file == before) {
            ASSERT_EQ(UndoFrom(file), UndoneBefore()) << "undo from the untouched file goes astray";
        } else {
            ASSERT_EQ(UndoFrom(file), before) << "undo from the cut-short file does not reach the state before";
        }
    }

    testing_support::ScratchDir dir;
    fs::path stash = dir.Path() / "stash.qxs";
    core::backup::StashPaths paths = core::backup::PathsFor(stash, dir.Path() / "data");
};

TEST_P(CrashPoints, AKillOrAFailureAtEveryFileChangingCallLeavesAWholeStateAndAWayBack) {
    const QString driver = QStringLiteral(QX_WRITE_PATH_DRIVER);
    const std::vector<testing_support::StracePoints::Point> points = testing_support::StracePoints(driver, Prepare()).Points();
    ASSERT_FALSE(points.empty());
    int killedRuns = 0, failedRuns = 0;
    for (const auto& point : points) {
        for (const QString& error : testing_support::StracePoints::InjectionsAt(point)) {
            // Laid out afresh each time, with backups of new names.
            const testing_support::StracedRun run = testing_support::StracePoints(driver, Prepare()).Run(point.Syscall, point.N, error);
            if (run.InRuntimeProbe()) continue;
            Check(run, point.Syscall.toStdString() + " #" + std::to_string(point.N) + " " +
                           (error.isEmpty() ? std::string("kill") : error.toStdString()));
            if (HasFatalFailure()) return;
            killedRuns += run.Killed;
            failedRuns += !run.Killed && run.ExitCode != 0;
        }
    }
    std::cout << GetParam().name << ": " << points.size() << " file-changing calls, " << killedRuns << " runs killed, "
              << failedRuns << " failures reported\n";
    EXPECT_GT(killedRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(WritePaths, CrashPoints,
                         testing::Values(CrashPointCase{Operation::First, false, "first_change"},
                                         CrashPointCase{Operation::First, true, "first_change_in_place"},
                                         CrashPointCase{Operation::Next, false, "change"},
                                         CrashPointCase{Operation::Undo, false, "undo"},
                                         CrashPointCase{Operation::Redo, false, "redo"},
                                         CrashPointCase{Operation::Restore, false, "restore"},
                                         CrashPointCase{Operation::Next, true, "change_in_place"},
                                         CrashPointCase{Operation::Undo, true, "undo_in_place"},
                                         CrashPointCase{Operation::Restore, true, "restore_in_place"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
