// The one-line summaries of the history's steps, from the difference the step made.
#include <gtest/gtest.h>

#include "document/step_summary.h"

namespace {

using core::ComparedRecord;
using core::StashDifference;

// An empty name stands for a record whose item is not known; the summaries below then show 未知物品.
// The first field is 0 in every record, so no expected text here depends on it.
ComparedRecord At(int x, int y, std::string name = {}) { return {0, x, y, std::move(name)}; }

// All copies share the name and the cell (0,0), which suits the rows where the count matters and
// positions do not.
std::vector<ComparedRecord> Copies(int count, const std::string& name) {
    return std::vector<ComparedRecord>(static_cast<std::size_t>(count), At(0, 0, name));
}

// Record i goes from (i,0) to (i,5), so Moves(1) must read (0,0)→(0,5), while Moves(2) is only
// counted.
std::vector<core::MovedRecord> Moves(int count) {
    std::vector<core::MovedRecord> moves;
    for (int i = 0; i < count; ++i) moves.push_back({At(i, 0, "盾牌"), At(i, 5, "盾牌")});
    return moves;
}

TEST(StepSummary, SaysWhatEachStepChanged) {
    struct Case {
        std::string_view label;
        // Its lists are, in order, the records added, removed, moved and changed; the last two
        // hold before and after pairs.
        StashDifference difference;
        // Left empty when the step has no size to show; the summary then ends without one.
        std::string_view size;
        QString expected;
    };
    // The label picks the wording. Several imported records show the first one's name beside the
    // count, a single removal or move gives name and cell, and larger ones give the count alone.
    // For outside and restore, kinds with a count of zero are left out.
    const std::vector<Case> cases = {
        {"导入", {Copies(4, "伊斯"), {}, {}, {}}, "2X2", QStringLiteral("导入4件 伊斯 2X2")},
        {"导入", {{At(1, 2, "伊斯"), At(3, 4)}, {}, {}, {}}, {}, QStringLiteral("导入2件 伊斯")},
        {"导入", {{At(1, 2)}, {}, {}, {}}, {}, QStringLiteral("导入1件 未知物品")},
        {"放入", {{At(1, 2, "伊斯")}, {}, {}, {}}, "1X3", QStringLiteral("放入1件 伊斯 1X3")},
        {"删除", {{}, {At(3, 4, "盾牌")}, {}, {}}, {}, QStringLiteral("删除 盾牌 (3,4)")},
        {"删除", {{}, {At(3, 4)}, {}, {}}, {}, QStringLiteral("删除 未知物品 (3,4)")},
        {"删除", {{}, Copies(3, "盾牌"), {}, {}}, {}, QStringLiteral("删除3件")},
        {"取出", {{}, {At(0, 9, "盾牌")}, {}, {}}, {}, QStringLiteral("取出 盾牌 (0,9)")},
        {"移动", {{}, {}, Moves(2), {}}, {}, QStringLiteral("移动2件")},
        {"移动", {{}, {}, Moves(1), {}}, {}, QStringLiteral("移动 盾牌 (0,0)→(0,5)")},
        {"清空", {{}, Copies(37, ""), {}, {}}, {}, QStringLiteral("清空，删除37件")},
        {"清空", {}, {}, QStringLiteral("清空，删除0件")},
        {"整理", {{}, {}, Moves(5), {}}, {}, QStringLiteral("整理，移动5件")},
        {"outside", {Copies(2, "伊斯"), Copies(1, "盾牌"), {}, {}}, {}, QStringLiteral("外部修改：新增2件，删除1件")},
        {"outside", {{}, {}, Moves(1), {{At(1, 1), At(1, 1)}}}, {}, QStringLiteral("外部修改：移动1件，改变1件")},
        {"outside", {}, {}, QStringLiteral("外部修改：无物品变化")},
        {"restore 20260101-000000-000.qxs", {Copies(3, "伊斯"), {}, Moves(1), {}}, {},
         QStringLiteral("恢复：新增3件，移动1件")},
        {"restore", {{}, Copies(2, ""), {}, {}}, {}, QStringLiteral("恢复：删除2件")},
    };
    // Labels repeat across rows, so a failure prints the expected text too, and EXPECT_EQ lets the
    // remaining rows run.
    for (const Case& c : cases) {
        EXPECT_EQ(document::StepSummary(c.label, c.difference, c.size), c.expected) << c.label << " " << c.expected.toStdString();
    }
}

// The history view's lines: the difference record by record, and a step's line in the log.
TEST(StepSummary, ListsTheDifferenceRecordByRecord) {
    // One record of each kind, so both the order of the lines and each prefix are checked.
    const StashDifference difference{{At(3, 4, "盾牌")}, {At(0, 0)}, Moves(1), {{At(7, 7, "伊斯"), At(7, 7, "伊斯")}}};
    EXPECT_EQ(document::DifferenceLines(difference),
              (QStringList{QStringLiteral("新增 盾牌 (3,4)"), QStringLiteral("删除 未知物品 (0,0)"),
                           QStringLiteral("移动 盾牌 (0,0)→(0,5)"), QStringLiteral("改变 伊斯 (7,7)")}));
    EXPECT_EQ(document::DifferenceCounts(difference), QStringLiteral("新增1件，删除1件，移动1件，改变1件"));
    EXPECT_TRUE(document::DifferenceLines({}).isEmpty());

    EXPECT_EQ(document::StepLine("删除", "删除 盾牌 (3,4)"), QStringLiteral("删除 盾牌 (3,4)"));
    EXPECT_EQ(document::StepLine("导入", ""), QStringLiteral("导入"));  // a history kept before summaries
    EXPECT_EQ(document::StepLine("outside", ""), QStringLiteral("外部修改"));
    // The file name after restore is dropped from the line.
    EXPECT_EQ(document::StepLine("restore 20260101-000000-000.qxs", ""), QStringLiteral("恢复"));
    EXPECT_EQ(document::StepLine("outside", "", true), QStringLiteral("最早记录的状态"));
    // A stored summary wins even when the step is flagged as the earliest; the flag matters only
    // when the summary is empty.
    EXPECT_EQ(document::StepLine("outside", "外部修改：新增1件", true), QStringLiteral("外部修改：新增1件"));
    // A label alone, as db undo and db redo name the step: the database's own labels as they are.
    EXPECT_EQ(document::LabelShown("outside"), QStringLiteral("外部修改"));
    EXPECT_EQ(document::LabelShown("添加"), QStringLiteral("添加"));
}

}  // namespace
