// The database's history: every state kept (a whole copy or a patch), steps back and forward, a
// state another program left recorded as a step of its own, pruning, and files that no longer
// hold what was recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/backup/backup_store.h"
#include "core/backup/database_history.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace core::backup;
using std::chrono::system_clock;

struct Fixture {
    testing_support::ScratchDir dir;
    StashPaths paths = DatabaseHistoryPaths(dir.Write("database.txt", "A\r\n"));
    system_clock::time_point now = system_clock::now();

    void Record(const std::string& before, const std::string& after, const std::string& label) {
        now += std::chrono::seconds(1);  // distinct backup names without waiting
        ASSERT_FALSE(RecordDatabaseChange(paths, before, after, label, now));
    }
    // Takes the step as a program would once its merge is written; the texts it merged.
    std::string Take(StepDirection direction) {
        const std::optional<DatabaseStep> step = NextDatabaseStep(paths, direction);
        if (!step) return "none";
        EXPECT_FALSE(MoveDatabaseCursor(paths, *step));
        return step->From + ">" + step->To + " " + step->Label;
    }
};

TEST(DatabaseHistory, StepsBackAndForthThroughTheRecordedStates) {
    Fixture f;
    EXPECT_EQ(f.Take(StepDirection::Back), "none");
    f.Record("A", "AB", "添加");
    f.Record("AB", "ABC", "添加");
    f.Record("ABC", "BC", "删除");
    EXPECT_EQ(f.paths.BackupFolder.parent_path(), f.dir.Path() / "backups");
    EXPECT_EQ(ListBackups(f.paths.BackupFolder).front().Name.substr(19), ".txt");

    EXPECT_EQ(f.Take(StepDirection::Back), "BC>ABC 删除");
    EXPECT_EQ(f.Take(StepDirection::Back), "ABC>AB 添加");
    EXPECT_EQ(f.Take(StepDirection::Forward), "AB>ABC 添加");
    EXPECT_EQ(DatabaseUndoStateOf(f.paths).CanRedo, true);
    // A new change drops what could be redone.
    f.Record("ABC", "ABCD", "编辑");
    EXPECT_EQ(f.Take(StepDirection::Forward), "none");
    EXPECT_EQ(f.Take(StepDirection::Back), "ABCD>ABC 编辑");
    EXPECT_EQ(f.Take(StepDirection::Back), "ABC>AB 添加");
    EXPECT_EQ(f.Take(StepDirection::Back), "AB>A 添加");
    EXPECT_EQ(f.Take(StepDirection::Back), "none");
    const DatabaseUndoState state = DatabaseUndoStateOf(f.paths);
    EXPECT_FALSE(state.CanUndo);
    EXPECT_TRUE(state.CanRedo);
}

TEST(DatabaseHistory, AFileAnotherProgramChangedIsAStepOfItsOwn) {
    Fixture f;
    f.Record("A", "AB", "添加");
    f.Record("ABX", "ABXC", "添加");  // an editor added X between the two
    EXPECT_EQ(f.Take(StepDirection::Back), "ABXC>ABX 添加");
    EXPECT_EQ(f.Take(StepDirection::Back), "ABX>AB outside");
    EXPECT_EQ(f.Take(StepDirection::Back), "AB>A 添加");
}

// Most states are kept as patches against the one before, with a whole copy every so often;
// only whole copies count for pruning, and patches whose first copy is gone go with it.
TEST(DatabaseHistory, PrunedOrDamagedStatesAreNeverReached) {
    Fixture f;
    f.paths.Limits.PerStash = 2;
    std::string text = "0";
    for (int n = 0; n < 40; ++n) {
        const std::string next = text + std::to_string(n) + "\r\n";
        f.Record(text, next, "添加");
        text = next;
    }
    // Whole copies of states 0, 17 and 34: the first is pruned, and the patches after it.
    EXPECT_EQ(ListBackups(f.paths.BackupFolder).size(), 2u);
    int back = 0;
    while (back < 100 && f.Take(StepDirection::Back) != "none") ++back;
    EXPECT_EQ(back, 40 - 17);
    EXPECT_EQ(DatabaseUndoStateOf(f.paths).CanUndo, false);

    // A patch changed on disk does not give the state recorded: no step merges it.
    fs::path newest;
    for (const fs::directory_entry& file : fs::directory_iterator(f.paths.BackupFolder)) {
        if (file.path().extension() == ".patch" && file.path() > newest) newest = file.path();
    }
    ASSERT_FALSE(newest.empty());
    f.dir.Write(fs::relative(newest, f.dir.Path()).string(), "qx7-patch 1 0 0\nX");
    int forward = 0;
    while (forward < 100 && f.Take(StepDirection::Forward) != "none") ++forward;
    EXPECT_EQ(forward, 40 - 17 - 1);
}

}  // namespace
