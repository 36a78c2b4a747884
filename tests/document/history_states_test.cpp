// The states of a stash's history as both of its views list them: newest first, the file's own on
// top, each backup named by what happened after it, every backup of the folder listed once at
// least, and none whose backup is gone.
#include <gtest/gtest.h>

#include "document/history_states.h"

namespace {

using core::backup::BackupInfo;
using core::backup::History;
using core::backup::HistoryEntry;
using document::HistoryState;

using Clock = std::chrono::system_clock;

// Offsets count from one fixed instant, so a case can speak of second 10 or 20 and get the same
// times and backup names on every run; a larger offset is a newer backup.
Clock::time_point At(int seconds) { return Clock::time_point(std::chrono::seconds(1'800'000'000 + seconds)); }

// The backup taken at the given second, by the name the store gives it.
std::string Backup(int second) { return core::backup::BackupName(At(second)); }

// Keeps the order of the given seconds, so a case can pass a folder that is not sorted by time, as
// the last one does with 20 before 10. Only name and time differ between the backups.
std::vector<BackupInfo> Folder(std::initializer_list<int> seconds) {
    std::vector<BackupInfo> backups;
    for (const int second : seconds) backups.push_back({Backup(second), {}, At(second), 4});
    return backups;
}

// A step whose state the backup taken at second holds (none: -1), with its label and summary.
HistoryEntry Step(int second, std::string label, std::string summary = {}) {
    // Every step carries the same hash text, so the expected lists can depend only on backup
    // names, labels, summaries and position.
    return {"xxh3:00000000000000000000000000000000", second < 0 ? std::string() : Backup(second), std::move(label),
            std::move(summary)};
}

// A state as the views list it: its text, the second of its backup (-1: none) and whether the
// history names it.
struct Listed {
    QString text;
    int backup = -1;
    bool current = false;
    // True by default, so only rows for backups outside the history spell it out.
    bool recorded = true;
    friend bool operator==(const Listed&, const Listed&) = default;
};

// Turns each backup name back into its second by trying 0 to 99, so the cases must keep their
// seconds below 100. A name that matches none of them is listed as -1, like a state without a
// backup.
std::vector<Listed> ListedOf(const std::vector<HistoryState>& states) {
    std::vector<Listed> listed;
    for (const HistoryState& state : states) {
        int second = -1;
        for (int s = 0; s < 100 && second < 0; ++s) {
            if (state.Backup == Backup(s)) second = s;
        }
        // Listed has no time field, so the time is checked here: a state has one exactly when it
        // has a backup.
        EXPECT_EQ(state.Time.has_value(), !state.Backup.empty()) << state.Text.toStdString();
        if (second >= 0) {
            EXPECT_EQ(*state.Time, At(second));
        }
        listed.push_back({state.Text, second, state.Current, state.Recorded});
    }
    return listed;
}

void PrintTo(const Listed& listed, std::ostream* out) {
    *out << listed.text.toStdString() << " @" << listed.backup << (listed.current ? " current" : "")
         << (listed.recorded ? "" : " unrecorded");
}

// The top row when the current state has no backup to offer; cases where it has one write the row
// out with its second.
const Listed kCurrent{QStringLiteral("当前"), -1, true};

TEST(HistoryStates, NameEachStateByWhatFollowedIt) {
    // The number after the steps in a History is the index of the current one, counted from 0.
    struct Case {
        const char* name;
        History history;
        // What the folder holds, given apart from the history: a step naming a backup that is not
        // in here stands for one that is gone.
        std::vector<BackupInfo> backups;
        std::vector<Listed> expected;
    };
    // A state before the current one takes its text from the step after it, an undone state from
    // its own step. With steps 10, 20, 40, 30 and index 1, step 20 is current, 40 and 30 follow as
    // undone, and 10 is named by the summary of step 20. Where a summary is empty, the text comes
    // from the label, with "outside" and "restore ..." put into words.
    const std::vector<Case> cases = {
        {"nothing recorded yet", {}, {}, {kCurrent}},
        {"an old history: the file alone holds its state",
         {{Step(10, "outside"), Step(20, "删除", "删除 圆盾 (6,1)"), Step(-1, "导入", "导入4件 伊斯 2X2")}, 2},
         Folder({10, 20}),
         {kCurrent, {QStringLiteral("导入4件 伊斯 2X2 之前"), 20}, {QStringLiteral("删除 圆盾 (6,1) 之前"), 10}}},
        {"every state stored as it is written: the current one's backup too",
         {{Step(10, "outside"), Step(20, "删除", "删除 圆盾 (6,1)"), Step(30, "清空", "清空，删除1件")}, 2},
         Folder({10, 20, 30}),
         {{QStringLiteral("当前"), 30, true}, {QStringLiteral("清空，删除1件 之前"), 20}, {QStringLiteral("删除 圆盾 (6,1) 之前"), 10}}},
        {"undone states, the one undone last first, each before its undo",
         {{Step(10, "outside"), Step(20, "删除", "删除 圆盾 (6,1)"), Step(40, "清空", "清空，删除1件"), Step(30, "导入", "导入1件 伊斯")}, 1},
         Folder({10, 20, 30, 40}),
         {{QStringLiteral("当前"), 20, true},
          {QStringLiteral("撤销 清空，删除1件 之前"), 40},
          {QStringLiteral("撤销 导入1件 伊斯 之前"), 30},
          {QStringLiteral("删除 圆盾 (6,1) 之前"), 10}}},
        {"a state whose backup is gone is left out; the one before it is still named by the step that followed it",
         {{Step(10, "outside"), Step(20, "删除", "删除 圆盾 (6,1)"), Step(-1, "清空", "清空，删除1件")}, 2},
         Folder({10}),
         {kCurrent, {QStringLiteral("删除 圆盾 (6,1) 之前"), 10}}},
        {"a current state whose backup is gone: the file holds it",
         {{Step(10, "outside"), Step(20, "删除", "删除 圆盾 (6,1)")}, 1},
         Folder({10}),
         {kCurrent, {QStringLiteral("删除 圆盾 (6,1) 之前"), 10}}},
        {"steps of old histories, without summaries",
         {{Step(10, "outside"), Step(20, "outside"), Step(30, "restore 20261213-030052-123.qxs"), Step(-1, "导入")}, 3},
         Folder({10, 20, 30}),
         {kCurrent, {QStringLiteral("导入 之前"), 30}, {QStringLiteral("恢复 之前"), 20}, {QStringLiteral("外部修改 之前"), 10}}},
        {"backups the history does not name go in by their time",
         {{Step(10, "outside"), Step(30, "删除", "删除 圆盾 (6,1)"), Step(-1, "清空", "清空，删除1件")}, 2},
         Folder({5, 10, 20, 30, 40}),
         {kCurrent,
          {document::kUnrecordedState, 40, false, false},
          {QStringLiteral("清空，删除1件 之前"), 30},
          {document::kUnrecordedState, 20, false, false},
          {QStringLiteral("删除 圆盾 (6,1) 之前"), 10},
          {document::kUnrecordedState, 5, false, false}}},
        {"no history, backups kept: each listed, newest first",
         {},
         Folder({20, 10}),
         {kCurrent, {document::kUnrecordedState, 20, false, false}, {document::kUnrecordedState, 10, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole lists, so order and number of rows count too; a failed case does not stop
        // the ones after it.
        EXPECT_EQ(ListedOf(document::HistoryStates(c.history, c.backups)), c.expected);
    }
}

}  // namespace
