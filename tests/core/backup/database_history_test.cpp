// The database's history: every state kept (a whole copy or a patch), steps back and forward, a
// state another program left recorded as a step of its own, pruning, and files that no longer
// hold what was recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/backup/backup_store.h"
#include "core/backup/database_history.h"
#include "core/backup/state_hash.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace core::backup;
using std::chrono::system_clock;

struct Fixture {
    testing_support::ScratchDir dir;
    StashPaths paths = DatabaseHistoryPaths(dir.Write("database.txt", "A\r\n"));
    system_clock::time_point now = system_clock::now();

    void Record(const std::string& before, const std::string& after, const std::string& label, const std::string& known = {}) {
        now += std::chrono::seconds(1);  // distinct backup names without waiting
        ASSERT_FALSE(RecordDatabaseChange(paths, before, after, label, known, now));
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
    // Kept whole, or as a patch from the text the program knew when that was the last state.
    for (const std::string known : {"", "AB", "AZ"}) {
        Fixture f;
        f.Record("A", "AB", "添加");
        f.Record("ABX", "ABXC", "添加", known);  // an editor added X between the two
        EXPECT_EQ(f.Take(StepDirection::Back), "ABXC>ABX 添加");
        EXPECT_EQ(f.Take(StepDirection::Back), "ABX>AB outside");
        EXPECT_EQ(f.Take(StepDirection::Back), "AB>A 添加");
        EXPECT_EQ(ListBackups(f.paths.BackupFolder).size(), known == "AB" ? 1u : 2u) << known;
    }
}

// A caller that hands over the hash of the text it knew and the changes it found between the
// texts gets the history it would get without them, byte for byte, and the hash of the state
// it wrote for its next change.
TEST(DatabaseHistory, WhatTheCallerFoundAlreadyGivesTheSameHistory) {
    const auto files = [](const Fixture& f) {
        std::vector<std::string> contents;  // in the order of the names, which tell the time
        std::vector<fs::path> paths;
        for (const fs::directory_entry& file : fs::directory_iterator(f.paths.BackupFolder)) paths.push_back(file.path());
        std::ranges::sort(paths);
        for (const fs::path& path : paths) {
            const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
            const std::string text(bytes.begin(), bytes.end());
            // history.txt names the files by their times, which differ between the two fixtures.
            contents.push_back(path.filename() == "history.txt" ? std::to_string(std::ranges::count(text, '\n')) : text);
        }
        return contents;
    };
    // Each change: the file before (another program may have changed it) and after.
    const std::vector<std::pair<std::string, std::string>> changes = {
        {"A\r\n", "A\r\nB\r\n"}, {"A\r\nB\r\n", "B\r\n"}, {"B\r\nX\r\n", "B\r\nX\r\nC\r\n"}, {"Y\r\nB\r\nX\r\nC\r\n", "Y\r\nC\r\n"}};
    Fixture plain, told;
    std::string known, knownHash;
    for (const auto& [before, after] : changes) {
        plain.Record(before, after, "添加", known);
        told.now = plain.now;
        DatabaseChange change{before, after, known, knownHash, core::ChangeBetween(known, before), core::ChangeBetween(before, after)};
        if (before == known) change.Known = change.Before;  // the same text, as a program holds it
        const RecordedDatabaseChange recorded = RecordDatabaseChange(told.paths, change, "添加", told.now);
        ASSERT_FALSE(recorded.Error);
        EXPECT_EQ(recorded.AfterHash, StateHash({reinterpret_cast<const std::uint8_t*>(after.data()), after.size()}));
        known = after;
        knownHash = recorded.AfterHash;
    }
    EXPECT_EQ(files(told), files(plain));
    for (int step = 0; step < 7; ++step) EXPECT_EQ(told.Take(StepDirection::Back), plain.Take(StepDirection::Back)) << step;
}

// A recording begun beside the database's write stores its patches at once, which the history
// names only when it is finished; dropped, it leaves the folder as it was. Whole copies, which
// prune the backups, wait for the finish.
TEST(DatabaseHistory, ARecordingNamesItsStatesOnlyOnceFinished) {
    const auto listing = [](const Fixture& f) {
        std::vector<std::string> names;
        for (const fs::directory_entry& file : fs::directory_iterator(f.paths.BackupFolder)) {
            const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(file.path());
            names.push_back(file.path().filename().string() + ":" + std::string(bytes.begin(), bytes.end()));
        }
        std::ranges::sort(names);
        return names;
    };
    const struct {
        const char* Name;
        std::string Before, Known;
        std::size_t StoredAtOnce;
        std::string Steps;  // back from the change, once finished
    } cases[] = {
        {"the program's own last state", "AB", "AB", 1, "ABC>AB 添加"},
        {"another program's state, from the known one", "ABX", "AB", 2, "ABC>ABX 添加|ABX>AB outside"},
        {"another program's state, kept whole", "ABX", "", 0, "ABC>ABX 添加|ABX>AB outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        f.Record("A", "AB", "添加");
        const std::vector<std::string> before = listing(f);
        const DatabaseChange change{c.Before, "ABC", c.Known, {}, {}, {}};
        {
            DatabaseChangeRecording dropped(f.paths, change, "添加", f.now += std::chrono::seconds(1));
            EXPECT_EQ(listing(f).size(), before.size() + c.StoredAtOnce);
            EXPECT_EQ(NextDatabaseStep(f.paths, StepDirection::Back)->To, "A") << "named before it was finished";
            dropped.Drop();
            EXPECT_EQ(listing(f), before);
        }
        ASSERT_FALSE(DatabaseChangeRecording(f.paths, change, "添加", f.now += std::chrono::seconds(1)).Finish().Error);
        std::string steps;
        for (std::string step; (step = f.Take(StepDirection::Back)) != "AB>A 添加" && step != "none";) steps += (steps.empty() ? "" : "|") + step;
        EXPECT_EQ(steps, c.Steps);
    }
}

// Most states are kept as patches against the one before, with a whole copy every so often.
// About as many states are kept as a stash keeps backups, the oldest going a run at a time so
// that the history starts with a whole copy; a run whose copy was pruned with the stashes'
// backups goes with it; a file that no longer gives the state recorded is never merged.
TEST(DatabaseHistory, PrunedOrDamagedStatesAreNeverReached) {
    const auto changes = [](Fixture& f, int count) {
        std::string text = "0\r\n";
        for (int n = 0; n < count; ++n) {
            const std::string next = text + std::to_string(n) + "\r\n";
            // The state found first is a week old from the second change on: pruned as any other.
            if (n == 1) f.now += std::chrono::days(8);
            f.Record(text, next, "添加");
            text = next;
        }
    };
    const auto stepsBack = [](Fixture& f) {
        int steps = 0;
        while (steps < 1000 && f.Take(StepDirection::Back) != "none") ++steps;
        return steps;
    };
    {
        // Whole copies of states 0, 65 and 130: the run before 65 goes, not the one before 130.
        Fixture f;
        f.paths.Limits.PerStash = 50;
        changes(f, 140);
        EXPECT_EQ(ListBackups(f.paths.BackupFolder).size(), 2u);
        EXPECT_EQ(stepsBack(f), 140 - 65);
    }
    {
        // The stashes' pruning leaves the newest whole copy only (state 65).
        Fixture f;
        f.paths.Limits.TotalBytes = 1;
        changes(f, 100);
        EXPECT_EQ(ListBackups(f.paths.BackupFolder).size(), 1u);
        EXPECT_EQ(stepsBack(f), 100 - 65);
        EXPECT_FALSE(DatabaseUndoStateOf(f.paths).CanUndo);

        // A patch changed on disk does not give the state recorded.
        fs::path newest;
        for (const fs::directory_entry& file : fs::directory_iterator(f.paths.BackupFolder)) {
            if (file.path().extension() == ".patch" && file.path() > newest) newest = file.path();
        }
        ASSERT_FALSE(newest.empty());
        f.dir.Write(fs::relative(newest, f.dir.Path()).string(), "qx7-patch 1 0 0\nX");
        int forward = 0;
        while (forward < 1000 && f.Take(StepDirection::Forward) != "none") ++forward;
        EXPECT_EQ(forward, 100 - 65 - 1);
    }
}

// What a program records before its write and the write never comes (a kill between the two):
// a change, an undo's move or a redo's, while the file stays at "AB". The next step taken from
// the file, or the next change recorded from it, starts where the file is: the unwritten step is
// not taken back and becomes no outside step. A file at another state leaves the cursor be.
TEST(DatabaseHistory, AStepRecordedForAWriteThatNeverCameIsNotTakenBack) {
    const struct {
        const char* Name;
        void (*Unwritten)(Fixture&);
    } cases[] = {
        {"a change", [](Fixture& f) { f.Record("AB", "ABC", "添加"); }},
        {"an undo", [](Fixture& f) { ASSERT_FALSE(MoveDatabaseCursor(f.paths, *NextDatabaseStep(f.paths, StepDirection::Back))); }},
        {"a redo",
         [](Fixture& f) {
             f.Record("AB", "ABC", "添加");
             ASSERT_FALSE(MoveDatabaseCursor(f.paths, *NextDatabaseStep(f.paths, StepDirection::Back)));  // written: at "AB"
             ASSERT_FALSE(MoveDatabaseCursor(f.paths, *NextDatabaseStep(f.paths, StepDirection::Forward)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture stepped, changed, elsewhere;
        for (Fixture* f : {&stepped, &changed, &elsewhere}) {
            f->Record("A", "AB", "添加");
            c.Unwritten(*f);
        }
        ASSERT_FALSE(SettleDatabaseCursor(stepped.paths, "AB"));
        EXPECT_EQ(stepped.Take(StepDirection::Back), "AB>A 添加");

        changed.Record("AB", "ABD", "编辑");
        EXPECT_EQ(changed.Take(StepDirection::Back), "ABD>AB 编辑");
        EXPECT_EQ(changed.Take(StepDirection::Back), "AB>A 添加");

        const auto from = [&] {
            const std::optional<DatabaseStep> step = NextDatabaseStep(elsewhere.paths, StepDirection::Back);
            return step ? step->From : std::string("none");
        };
        const std::string before = from();
        ASSERT_FALSE(SettleDatabaseCursor(elsewhere.paths, "ABX"));
        EXPECT_EQ(from(), before);
    }
}

// A recording whose history was written is dropped when the database does not take the change:
// the history and the folder are as they were, and with the first change the folder goes too.
TEST(DatabaseHistory, ADroppedRecordingLeavesTheHistoryAsItWas) {
    const auto listing = [](const Fixture& f) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(f.paths.BackupFolder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(it->path());
            names.push_back(it->path().filename().string() + ":" + std::string(bytes.begin(), bytes.end()));
        }
        std::ranges::sort(names);
        return names;
    };
    Fixture f;
    {
        DatabaseChangeRecording first(f.paths, DatabaseChange{"A", "AB", {}, {}, {}, {}}, "添加", f.now);
        ASSERT_FALSE(first.Finish().Error);
        EXPECT_TRUE(DatabaseUndoStateOf(f.paths).CanUndo);
        first.Drop();
        EXPECT_FALSE(fs::exists(f.paths.BackupsRoot));
    }
    f.Record("A", "AB", "添加");
    const std::vector<std::string> before = listing(f);
    for (const std::string fileBefore : {"AB", "ABX"}) {  // the program's own last state, or another program's
        SCOPED_TRACE(fileBefore);
        DatabaseChangeRecording dropped(f.paths, DatabaseChange{fileBefore, "ABC", "AB", {}, {}, {}}, "添加", f.now += std::chrono::seconds(1));
        ASSERT_FALSE(dropped.Finish().Error);
        EXPECT_EQ(NextDatabaseStep(f.paths, StepDirection::Back)->From, "ABC");
        dropped.Drop();
        const std::optional<DatabaseStep> back = NextDatabaseStep(f.paths, StepDirection::Back);
        ASSERT_TRUE(back);
        if (fileBefore == "AB") {
            EXPECT_EQ(listing(f), before);
            EXPECT_EQ(back->From + ">" + back->To, "AB>A");
        } else {
            // The state another program left is what the file holds, and stays recorded.
            EXPECT_EQ(back->From + ">" + back->To + " " + back->Label, "ABX>AB outside");
        }
    }
}

}  // namespace
