// The one write path and the history of states: commit, undo, redo, restore, outside changes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "core/backup/commit_stash.h"
#include "core/backup/folder_lock.h"
#include "core/files/qt_path.h"
#include "core/backup/history.h"
#include "core/backup/sha1.h"
#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::backup::CommitStatus;
using core::backup::History;
using testing_support::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

// State n: the stash with n copies of one ten-byte record (any distinct bytes would do).
Bytes State(int n) {
    Bytes bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(n), 0x00};
    for (int i = 0; i < n; ++i) bytes.insert(bytes.end(), {0x10, 0x00, 0xA0, 0x00, 0x05, 0x00, 0xF8, 0x7C, 0xEF, 0x03});
    return bytes;
}

std::string Hash(const Bytes& bytes) { return core::backup::Sha1Hex(bytes); }

TEST(HistoryText, ReadsBackWhatItWrote) {
    const History history{{{Hash(State(0)), "20260101-000000-000.qxs", "outside"},
                           {Hash(State(1)), "", "导入 3 件\n第二行"}},
                          1};
    History expected = history;
    expected.Entries[1].Label = "导入 3 件 第二行";  // one line per state
    EXPECT_EQ(core::backup::ParseHistory(core::backup::FormatHistory(history)), expected);
    EXPECT_EQ(core::backup::ParseHistory(core::backup::FormatHistory(History{})), History{});
}

TEST(HistoryText, AnythingElseIsAnEmptyHistory) {
    const std::string good = core::backup::FormatHistory({{{Hash(State(0)), "20260101-000000-000.qxs", "x"}}, 0});
    const std::string hash = Hash(State(0));
    for (const std::string& text : std::vector<std::string>{std::string(), good.substr(0, good.size() - 1), "qx7-history 2\ncursor 0\n",
                                    "qx7-history 1\ncursor 1\n" + hash + " - x\n",
                                    "qx7-history 1\ncursor -1\n" + hash + " - x\n",
                                    "qx7-history 1\ncursor 0\nabc - x\n",
                                    "qx7-history 1\ncursor 0\n" + hash + " ../../etc/passwd x\n",
                                    "qx7-history 1\ncursor 0\n" + hash + "\n"}) {
        EXPECT_EQ(core::backup::ParseHistory(text), History{}) << text;
    }
}

class StashHistory : public testing::Test {
protected:
    testing_support::ScratchDir dir;
    fs::path stash = dir.Write("stash.qxs", State(0));
    core::backup::StashPaths paths = core::backup::PathsFor(stash, dir.Path() / "data");

    // Commits the next state over what is on disk, as a window that shows the file would.
    void Commit(const Bytes& next) {
        const auto result = core::backup::CommitStash(paths, ReadBytes(stash), next, "step");
        ASSERT_EQ(result.Status, CommitStatus::Ok) << result.Error.Detail;
        ASSERT_EQ(result.Bytes, next);
    }
    CommitStatus Undo() { return core::backup::UndoStash(paths, ReadBytes(stash)).Status; }
    CommitStatus Redo() { return core::backup::RedoStash(paths, ReadBytes(stash)).Status; }
    std::size_t BackupCount() const { return core::backup::ListBackups(paths.BackupFolder).size(); }
};

TEST_F(StashHistory, CommitBacksUpTheReplacedBytesThenReplacesTheFile) {
    Commit(State(2));
    EXPECT_EQ(ReadBytes(stash), State(2));
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadBytes(backups[0].Path), State(0));
    const History history = core::backup::LoadHistory(paths);
    ASSERT_EQ(history.Entries.size(), 2u);
    EXPECT_EQ(history.Cursor, 1u);
    EXPECT_EQ(history.Entries[0].Backup, backups[0].Name);
    EXPECT_EQ(history.Entries[1].Hash, Hash(State(2)));
    EXPECT_EQ(history.Entries[1].Label, "step");
    EXPECT_FALSE(fs::exists(paths.BackupFolder / core::backup::kLockFileName)) << "the lock is let go";
}

TEST_F(StashHistory, RefusesAMissingOrChangedFileAndWritesNothing) {
    const auto changed = core::backup::CommitStash(paths, State(1), State(2), "step");
    EXPECT_EQ(changed.Status, CommitStatus::ChangedOnDisk);
    EXPECT_EQ(changed.Bytes, State(0)) << "the bytes found, for the reload";
    EXPECT_EQ(ReadBytes(stash), State(0));

    fs::remove(stash);
    const auto missing = core::backup::CommitStash(paths, State(0), State(2), "step");
    EXPECT_EQ(missing.Status, CommitStatus::FileMissing);
    EXPECT_FALSE(fs::exists(stash)) << "not created";
    EXPECT_EQ(BackupCount(), 0u);

    fs::create_directory(stash);
    EXPECT_EQ(core::backup::CommitStash(paths, State(0), State(2), "step").Status, CommitStatus::ReadFailed);
}

TEST_F(StashHistory, UndoAndRedoWalkTheStatesWithoutAddingSteps) {
    Commit(State(1));
    Commit(State(2));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(1));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(2));
    EXPECT_EQ(Redo(), CommitStatus::NothingToRedo);
    EXPECT_EQ(core::backup::LoadHistory(paths).Entries.size(), 3u);
    EXPECT_EQ(BackupCount(), 3u) << "every state written over is kept, the last one too";
}

TEST_F(StashHistory, ANewChangeAfterUndoDropsTheRedo) {
    Commit(State(1));
    Commit(State(2));
    ASSERT_EQ(Undo(), CommitStatus::Ok);
    Commit(State(5));
    EXPECT_EQ(Redo(), CommitStatus::NothingToRedo);
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(1));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_FALSE(core::backup::UndoStateOf(paths, ReadBytes(stash)).CanUndo);
    EXPECT_TRUE(core::backup::UndoStateOf(paths, ReadBytes(stash)).CanRedo);
}

TEST_F(StashHistory, ManyStepsReachAsFarBackAsTheBackupsAreKept) {
    paths.Limits.PerStash = 10;
    for (int n = 1; n <= 25; ++n) Commit(State(n));
    int undone = 0;
    while (Undo() == CommitStatus::Ok) ++undone;
    // Ten backups are kept; the first undo backs up state 25 and so prunes state 15.
    EXPECT_EQ(undone, 9);
    EXPECT_EQ(ReadBytes(stash), State(16));
    int redone = 0;
    while (Redo() == CommitStatus::Ok) ++redone;
    EXPECT_EQ(redone, 9);
    EXPECT_EQ(ReadBytes(stash), State(25));
}

TEST_F(StashHistory, AnOutsideChangeIsAStepOfItsOwn) {
    Commit(State(1));
    dir.Write("stash.qxs", State(7));  // the game saves
    Commit(State(8));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(7));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0)) << "state 1 was only in the file, and the game wrote over it";
}

TEST_F(StashHistory, UndoOfAnOutsideChangeGoesBackToTheLastKnownState) {
    Commit(State(1));
    Commit(State(2));
    dir.Write("stash.qxs", State(7));
    EXPECT_EQ(Undo(), CommitStatus::Ok) << "state 2 was only in the file: the step before it is the one reached";
    EXPECT_EQ(ReadBytes(stash), State(1));
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(7)) << "the outside change was backed up, not lost";
}

TEST_F(StashHistory, RestoreWritesABackupAsANewStep) {
    Commit(State(1));
    Commit(State(2));
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    ASSERT_EQ(backups.size(), 2u);
    const auto restored = core::backup::RestoreStash(paths, State(2), backups[0].Name);
    ASSERT_EQ(restored.Status, CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(2));

    for (const std::string& bad : {std::string("history.txt"), std::string("../stash.qxs"), std::string("20990101-000000-000.qxs")}) {
        EXPECT_EQ(core::backup::RestoreStash(paths, State(2), bad).Status, CommitStatus::NoSuchBackup) << bad;
    }
    EXPECT_EQ(ReadBytes(stash), State(2));
}

TEST_F(StashHistory, WritingTheSameBytesAddsNoStep) {
    Commit(State(0));
    EXPECT_EQ(BackupCount(), 0u);
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
}

TEST_F(StashHistory, AHistoryThatDoesNotReadStartsAfresh) {
    Commit(State(1));
    dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt", std::string("garbage"));
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
    Commit(State(2));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(1));
    EXPECT_EQ(core::backup::ListBackups(paths.BackupFolder).size(), 3u) << "the backups themselves stay";
}

TEST_F(StashHistory, TwoProgramsShareTheHistory) {
    Commit(State(1));
    // Another program computes the same paths for the same file, from the same data folder.
    const core::backup::StashPaths other = core::backup::PathsFor(dir.Path() / "." / "stash.qxs", dir.Path() / "data");
    EXPECT_EQ(core::backup::UndoStash(other, State(1)).Status, CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(1));
}

TEST_F(StashHistory, AFileWithASecondHardLinkIsWrittenInPlaceAfterItsBackup) {
    const fs::path link = dir.Path() / "link.qxs";
    fs::create_hard_link(stash, link);
    Commit(State(1));
    EXPECT_EQ(ReadBytes(link), State(1)) << "both names still name one file";
    ASSERT_EQ(BackupCount(), 1u);
    EXPECT_EQ(ReadBytes(core::backup::ListBackups(paths.BackupFolder)[0].Path), State(0));
}

TEST_F(StashHistory, AWriterHoldingTheLockIsWaitedForThenRefused) {
    fs::create_directories(paths.BackupFolder);
    const core::backup::FolderLock held(paths.BackupFolder / core::backup::kLockFileName, 0);
    ASSERT_TRUE(held.Locked());
    EXPECT_EQ(core::backup::CommitStash(paths, State(0), State(1), "step").Status, CommitStatus::LockFailed);
    EXPECT_EQ(ReadBytes(stash), State(0));
}

TEST_F(StashHistory, ALockLeftEmptyByAKilledWriterIsTakenOver) {
    fs::create_directories(paths.BackupFolder);
    QFile lock(core::files::ToQString(paths.BackupFolder / core::backup::kLockFileName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    lock.close();
    Commit(State(1));
}

// A program killed after it recorded its step in the history but before the file was replaced
// (or, for undo and redo, before the file reached the state the cursor moved to): the history
// steps back to the file's state, so that the next undo changes the file.
TEST_F(StashHistory, AChangeCutShortBetweenHistoryAndFileLeavesAnUndoThatWorks) {
    struct Case {
        const char* name;
        bool undoneFirst;  // the cut-short command was an undo from state 2
        int fileLeftAt;    // what the kill left in the file
        int afterUndo;
        int afterRedo;
    };
    const std::vector<Case> cases = {
        {"commit of state 2 cut short", false, 1, 0, 1},  // state 2 never reached the file: no redo to it
        {"undo to state 1 cut short", true, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.BackupFolder);
        dir.Write("stash.qxs", State(0));
        Commit(State(1));
        Commit(State(2));
        if (c.undoneFirst) {
            ASSERT_EQ(Undo(), CommitStatus::Ok);
        }
        dir.Write("stash.qxs", State(c.fileLeftAt));

        EXPECT_EQ(Undo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(c.afterUndo));
        EXPECT_EQ(Redo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(c.afterRedo));
    }
}

TEST_F(StashHistory, ASaveOfAnotherProgramInTheLastMomentIsNeverWrittenOver) {
    Commit(State(1));
    core::backup::SetBeforeLastCompareHook([&] { dir.Write("stash.qxs", State(7)); });
    const auto result = core::backup::CommitStash(paths, State(1), State(2), "step");
    core::backup::SetBeforeLastCompareHook({});

    EXPECT_EQ(result.Status, CommitStatus::ChangedOnDisk);
    EXPECT_EQ(result.Bytes, State(7));
    EXPECT_EQ(ReadBytes(stash), State(7)) << "the other program's save was written over";
    EXPECT_EQ(Undo(), CommitStatus::Ok) << "the history still stands where it stood";
    EXPECT_EQ(ReadBytes(stash), State(1));
}

// A program of the tool that follows the file records each state another program leaves, with
// its backup, so that undo walks back through all of them, the tool's own last state included.
TEST_F(StashHistory, EveryOutsideStateShownCanBeGoneBackTo) {
    Commit(State(1));
    const Bytes halfWritten = {0x4A, 0x4D, 0x05, 0x00, 0x10};
    const std::vector<Bytes> shown = {State(1), State(7), State(8), halfWritten};
    for (std::size_t i = 1; i < shown.size(); ++i) {
        dir.Write("stash.qxs", shown[i]);
        core::backup::RecordOutsideState(paths, shown[i], shown[i - 1], 1000);
    }
    for (int expected : {8, 7, 1, 0}) {
        ASSERT_EQ(Undo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(expected));
    }
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
}

TEST_F(StashHistory, AnOutsideStateFoundAtOpenIsAStepWithItsBackup) {
    // Recording the same state twice, or a file the tool never changed, adds nothing.
    core::backup::RecordOutsideState(paths, State(0), {}, 1000);
    EXPECT_FALSE(fs::exists(paths.BackupFolder)) << "a stash never changed through the tool gets no history";
    Commit(State(1));
    dir.Write("stash.qxs", State(7));  // the game, while no program of the tool ran
    core::backup::RecordOutsideState(paths, State(7), {}, 1000);
    core::backup::RecordOutsideState(paths, State(7), {}, 1000);
    dir.Write("stash.qxs", State(8));
    core::backup::RecordOutsideState(paths, State(8), {}, 1000);

    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(7)) << "state 7 was never in a backup before";
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0)) << "state 1 was only in the file when the game wrote over it";
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
}

}  // namespace
