// qx7-stash find, import --free and arrange as a script sees them: what is listed, written and
// refused, with the history shared with the window.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>

#include "cli_process.h"
#include "core/edit/record_edit.h"
#include "core/import/import_writer.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::FileText;
using cli_testing::Finished;
using cli_testing::LabelOfCurrentState;
using cli_testing::StashOf;

// The three records are 10, 8 and 11 bytes long, and the offsets expected below follow from that
// and the 4 bytes of the header: in kFirst 4, then 4 + 8 = 12, then 12 + 10 = 22. Changing a
// length moves them all.
const std::string kRune = "1000A0000500F87CEF03";    // 伊斯, 1X1
const std::string kArmour = "1001A00005000822";      // 铠甲, 2X3
const std::string kUnknown = "1000A0000500F811223344";  // named by no entry

// The record's hex at cell (x, y).
std::string At(const std::string& record, int x, int y) { return cli_testing::RecordAt(record, x, y); }

// Globals of one file are initialized from top to bottom, so this has to stay below kRune and
// kArmour.
const std::string kDatabase = "伊斯|1X1|6号符文|" + kRune + "\r\n铠甲|2X3|Heavy Armour|" + kArmour + "\r\n";

// A program whose database names the rune and the armour.
struct Fixture {
    CliProcess qx;
    // Written before any command runs, so the program finds these two entries instead of creating
    // its own. Binary mode keeps the CR LF as it is, and the temporary stream closes at the end of
    // the statement, which puts the whole text on disk before a process reads it.
    Fixture() { std::ofstream(qx.Database(), std::ios::binary) << kDatabase; }
};

// ---- find ----

// Armour at (0, 0) (offset 4), the rune at (3, 4) (offset 12), an unknown record at (1, 0)
// (offset 22); and a second file with the rune at (9, 9).
const std::string kFirst = StashOf({At(kArmour, 0, 0), At(kRune, 3, 4), At(kUnknown, 1, 0)});
const std::string kSecond = StashOf({At(kRune, 9, 9)});

// Entries come first, then the records in the order of the files given, each with file, x, y,
// offset and name; an unknown record has an empty name. Text is trimmed and matched without regard
// to case. Hex may have spaces and is sought in the bytes as placed: x = 3 and y = 4 turn 00F8
// into 0cf9, so "05 0c f9" finds the rune but not its entry. "符文铠" would match only if one entry
// ran into the next. No match still ends with code 0.
TEST(FindCommandTest, ListsMatchingEntriesThenTheRecordsOfEachFile) {
    const Fixture f;
    const fs::path first = f.qx.WriteFile("仓库 一.qxs", kFirst);
    const fs::path second = f.qx.WriteFile("二.qxs", kSecond);
    const std::string a = Arg(first).toStdString();
    const std::string b = Arg(second).toStdString();
    const std::string runeEntry = "伊斯\t1X1\t6号符文\t" + kRune + "\n";
    const std::string armourEntry = "铠甲\t2X3\tHeavy Armour\t" + kArmour + "\n";
    const std::vector<std::pair<QString, std::string>> cases = {
        {"伊斯", runeEntry + a + "\t3\t4\t12\t伊斯\n" + b + "\t9\t9\t4\t伊斯\n"},
        {"armour", armourEntry + a + "\t0\t0\t4\t铠甲\n"},
        {" 2x3 ", armourEntry + a + "\t0\t0\t4\t铠甲\n"},
        // Hex finds the records by their own bytes, their cells included.
        {"11 22", a + "\t1\t0\t22\t\n"},
        {"04f8 11", a + "\t1\t0\t22\t\n"},
        {"05 0c f9", a + "\t3\t4\t12\t伊斯\n"},
        {"符文铠", ""},
        {"zz", ""},
    };
    for (const auto& [text, out] : cases) {
        SCOPED_TRACE(text.toStdString());
        const Finished found = f.qx.Run({"find", text, Arg(first), Arg(second)});
        EXPECT_EQ(found.Code, 0) << found.Err;
        EXPECT_EQ(found.Out, out);
        EXPECT_EQ(found.Err, "");
    }
    // Without files, the database alone; nothing is written or recorded.
    EXPECT_EQ(f.qx.Run({"find", "HEAVY"}).Out, armourEntry);
    EXPECT_EQ(FileText(first), kFirst);
    EXPECT_FALSE(fs::exists(f.qx.Folder() / "backups"));
}

TEST(FindCommandTest, JsonHoldsTheEntriesAndTheRecords) {
    const Fixture f;
    const fs::path first = f.qx.WriteFile("仓库 一.qxs", kFirst);
    // A000 occurs in the data of both entries and in all three records, so everything is listed
    // and the indexes below follow file order. The record without an entry has null as its name
    // here, where the text output leaves the field empty.
    const Finished found = f.qx.Run({"find", "A000", Arg(first), "--json"});
    ASSERT_EQ(found.Code, 0) << found.Err;
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(found.Out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << found.Out;
    const QJsonArray entries = object["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].toObject()["name"].toString(), "铠甲");
    EXPECT_EQ(entries[1].toObject()["description"].toString(), "Heavy Armour");
    const QJsonArray records = object["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].toObject()["file"].toString(), Arg(first));
    EXPECT_EQ(records[1].toObject()["x"].toInt(), 3);
    EXPECT_EQ(records[1].toObject()["y"].toInt(), 4);
    EXPECT_EQ(records[1].toObject()["offset"].toInt(), 12);
    EXPECT_EQ(records[1].toObject()["name"].toString(), "伊斯");
    EXPECT_TRUE(records[2].toObject()["name"].isNull());

    const Finished none = f.qx.Run({"find", "zz", Arg(first), "--json"});
    EXPECT_EQ(none.Code, 0);
    EXPECT_EQ(none.Out, "{\"entries\": [], \"records\": []}\n");
}

TEST(FindCommandTest, AFileThatCannotBeSearchedIsReportedAndTheOthersListed) {
    const Fixture f;
    const fs::path good = f.qx.WriteFile("好.qxs", kSecond);
    // Byte 2 is the low byte of the count, so the header now promises two records where one
    // follows.
    const fs::path broken = f.qx.WriteFile("坏.qxs", StashOf({kRune}).replace(2, 1, "\x02"));
    const fs::path missing = f.qx.Folder() / "不存在.qxs";
    const std::string line = Arg(good).toStdString() + "\t9\t9\t4\t伊斯\n";

    const Finished unloadable = f.qx.Run({"find", "伊斯", Arg(broken), Arg(good)});
    EXPECT_EQ(unloadable.Code, 3);
    EXPECT_NE(unloadable.Err.find("格式错误"), std::string::npos) << unloadable.Err;
    EXPECT_NE(unloadable.Out.find(line), std::string::npos) << unloadable.Out;

    // One file is missing and another is broken; the code is 1, not the 3 that the broken file
    // gave above. In both runs the good file, given last, is still searched and listed.
    const Finished absent = f.qx.Run({"find", "伊斯", Arg(missing), Arg(broken), Arg(good)});
    EXPECT_EQ(absent.Code, 1);
    EXPECT_NE(absent.Err.find("文件不存在"), std::string::npos) << absent.Err;
    EXPECT_NE(absent.Out.find(line), std::string::npos) << absent.Out;

    const Finished noText = f.qx.Run({"find"});
    EXPECT_EQ(noText.Code, 2);
    EXPECT_NE(noText.Err.find("缺少要查找的文本"), std::string::npos) << noText.Err;
}

// ---- import --free ----

TEST(ImportFreeCommandTest, TakesOnlyFreePlacesAndSaysHowManyFit) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
        QStringList options;
        std::vector<core::Cell> cells;  // where the copies go
        std::string report;
    };
    // Places step by the item's own size from the starting cell. In the second case a 2X4 from (8,
    // 0) has the places (8, 0) and (8, 4); the second covers rows 4 to 7 and so holds the rune at
    // (9, 5). (8, 6) would be free but is not on a step, hence one copy and one reported without
    // room. In the third, the occupied (1, 0) is passed over and the copies land at (0, 0) and (2,
    // 0).
    const std::vector<Case> cases = {
        // The armour takes (0, 0) to (1, 2): the 2X2 bands skip (0, 0) and (0, 2).
        {"all that were asked", {At(kArmour, 0, 0)}, {"--size", "2X2", "--at", "0,0", "--count", "3"},
         {{2, 0}, {4, 0}, {6, 0}}, "已导入3件。\n"},
        {"the capacity by default", {At(kRune, 9, 5)}, {"--size", "2X4", "--at", "8,0"}, {{8, 0}}, "已导入1件，1件因无空位未导入。\n"},
        {"from an entry", {At(kRune, 1, 0)}, {"--entry", "伊斯", "--at", "0,0", "--count", "2"}, {{0, 0}, {2, 0}}, "已导入2件。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixture f;
        const std::string before = StashOf(c.records);
        const fs::path stash = f.qx.WriteFile("仓库 一.qxs", before);
        QStringList arguments = {"import", Arg(stash), "--free"};
        if (!c.options.contains("--entry")) arguments += {"--data", QString::fromStdString(kRune)};
        const Finished imported = f.qx.Run(arguments + c.options);
        EXPECT_EQ(imported.Code, 0) << imported.Err;
        EXPECT_EQ(imported.Err, c.report);
        const std::vector<std::uint8_t> beforeBytes(before.begin(), before.end());
        // Takes options[1] as the size code, so a case without --entry has to list --size and its
        // value first.
        const core::Footprint size = c.options.contains("--entry") ? core::Footprint{1, 1}
                                                                    : *core::ParseSizeCode(c.options[1].toStdString());
        // The expected bytes come from the core's own import at the listed cells, so the test
        // fixes which cells the command chooses and not how a record is written.
        const core::ImportResult expected = core::BuildImportAt(beforeBytes, kRune, size, c.cells);
        ASSERT_EQ(expected.Refusal, core::ImportRefusal::None);
        EXPECT_EQ(FileText(stash), std::string(expected.Bytes.begin(), expected.Bytes.end()));
        EXPECT_EQ(LabelOfCurrentState(f.qx, stash), "导入");

        // A single undo must take back all copies of the run, three of them in the first case.
        EXPECT_EQ(f.qx.Run({"undo", Arg(stash)}).Code, 0);
        EXPECT_EQ(FileText(stash), before);
    }
}

// The same stash and place as the second case above, so the plan matches what a real run does. The
// missing backups folder shows that no history step was recorded either.
TEST(ImportFreeCommandTest, DryRunShowsTheFreeCellsAndWritesNothing) {
    const Fixture f;
    const std::string before = StashOf({At(kRune, 9, 5)});
    const fs::path stash = f.qx.WriteFile("s.qxs", before);
    const Finished planned = f.qx.Run({"import", Arg(stash), "--data", QString::fromStdString(kRune), "--size", "2X4",
                                       "--at", "8,0", "--free", "--dry-run"});
    EXPECT_EQ(planned.Code, 0) << planned.Err;
    EXPECT_EQ(planned.Out, "copy\t8\t0\n");
    EXPECT_EQ(planned.Err, "将导入1件，1件因无空位不能导入。\n");
    EXPECT_EQ(FileText(stash), before);
    EXPECT_FALSE(fs::exists(f.qx.Folder() / "backups"));
}

// From (8, 6) exactly one 2X4 fits into rows 6 to 9. That capacity is counted without looking at
// what lies there, so a count of 2 is refused for exceeding 1, and only a valid count meets the
// occupied place. Faulty data is reported ahead of both: 19 digits are odd, and "1000" is too
// short, although there is no room for them anyway.
TEST(ImportFreeCommandTest, NoRoomIsARefusalAfterTheRecordTextsOwn) {
    struct Case {
        const char* name;
        QStringList options;
        const char* message;
    };
    const QString rune = QString::fromStdString(kRune);
    // The one place of a 2X4 from (8, 6) holds the rune at (9, 9).
    const std::vector<Case> cases = {
        {"no free place", {"--data", rune, "--size", "2X4", "--at", "8,6"}, "从(8, 6)起没有能放下该物品的空位"},
        {"a count of 0", {"--data", rune, "--size", "1X1", "--at", "0,0", "--count", "0"}, "导入数量为0"},
        {"odd data first", {"--data", "1000A0000500F87CEF0", "--size", "2X4", "--at", "8,6"}, "奇数"},
        {"too short first", {"--data", "1000", "--size", "2X4", "--at", "8,6"}, "太短"},
        {"count above the capacity", {"--data", rune, "--size", "2X4", "--at", "8,6", "--count", "2"}, "能放下的数量1"},
    };
    const Fixture f;
    const std::string before = StashOf({At(kRune, 9, 9)});
    const fs::path stash = f.qx.WriteFile("s.qxs", before);
    for (const Case& c : cases) {
        // The dry run has to refuse with the same code and message, so that a plan never promises
        // what the real run would reject.
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
            QStringList arguments = QStringList{"import", Arg(stash), "--free"} + c.options;
            if (dryRun) arguments += "--dry-run";
            const Finished refused = f.qx.Run(arguments);
            EXPECT_EQ(refused.Code, 4);
            EXPECT_NE(refused.Err.find(c.message), std::string::npos) << refused.Err;
            EXPECT_EQ(refused.Out, "");
            EXPECT_EQ(FileText(stash), before);
        }
    }
    EXPECT_FALSE(fs::exists(f.qx.Folder() / "backups"));
}

// ---- arrange ----

// The armour at (0, 0) (offset 4) under the rune at (1, 1) (offset 12), an unknown record at
// (5, 5) (offset 22), the armour reaching past the right edge at (9, 0) (offset 33) and the rune
// off the grid at (12, 3) (offset 41).
const std::vector<std::string> kCrowded = {At(kArmour, 0, 0), At(kRune, 1, 1), At(kUnknown, 5, 5), At(kArmour, 9, 0),
                                           At(kRune, 12, 3)};
// The armour keeps its cell; the rune takes the first free cell, the second armour the first
// free 2X3 after it.
const std::vector<core::RecordMove> kTidyMoves = {{1, 2, 0}, {3, 3, 0}};

// A move is printed as offset, name, old cell and new cell. The armour covers columns 0 and 1 down
// to row 2, so the rune on top of it goes to (2, 0); the second armour, two wide at column 9 of
// ten, then finds (3, 0). The rune at (12, 3) starts outside the grid and is only reported, after
// the moves. The unknown record at (5, 5) is in nobody's way and is not listed.
TEST(ArrangeCommandTest, DryRunListsMovesThenRecordsLeftWhereTheyAre) {
    const Fixture f;
    const fs::path stash = f.qx.WriteFile("s.qxs", StashOf(kCrowded));
    const Finished planned = f.qx.Run({"arrange", Arg(stash), "--dry-run"});
    EXPECT_EQ(planned.Code, 0) << planned.Err;
    EXPECT_EQ(planned.Out, "12\t伊斯\t1\t1\t2\t0\n33\t铠甲\t9\t0\t3\t0\noffgrid\t41\t伊斯\t12\t3\n");
    EXPECT_EQ(FileText(stash), StashOf(kCrowded));
    EXPECT_FALSE(fs::exists(f.qx.Folder() / "backups"));
}

TEST(ArrangeCommandTest, WritesThePlanAsOneUndoStep) {
    const Fixture f;
    const std::string before = StashOf(kCrowded);
    const fs::path stash = f.qx.WriteFile("仓库 一.qxs", before);
    const Finished arranged = f.qx.Run({"arrange", Arg(stash)});
    EXPECT_EQ(arranged.Code, 0) << arranged.Err;
    EXPECT_EQ(arranged.Err, "");
    const std::vector<std::uint8_t> beforeBytes(before.begin(), before.end());
    // kTidyMoves gives each record by its index in the stash with its new cell; the core applies
    // them to the same bytes for comparison.
    const core::EditResult expected = core::MoveRecords(beforeBytes, core::ScanStash(beforeBytes), kTidyMoves);
    ASSERT_EQ(expected.Refusal, core::EditRefusal::None);
    EXPECT_EQ(FileText(stash), std::string(expected.Bytes.begin(), expected.Bytes.end()));
    EXPECT_EQ(LabelOfCurrentState(f.qx, stash), "整理");

    // Tidy now: nothing more to move, nothing written.
    const Finished again = f.qx.Run({"arrange", Arg(stash)});
    EXPECT_EQ(again.Code, 0);
    EXPECT_NE(again.Err.find("无需整理"), std::string::npos) << again.Err;
    // Comes after the second arrange on purpose: had that run recorded a step, this undo would
    // take back that one and the file would still be arranged.
    EXPECT_EQ(f.qx.Run({"undo", Arg(stash)}).Code, 0);
    EXPECT_EQ(FileText(stash), before);
}

// A hundred 1X1 runes fill the ten by ten grid, so the extra one starts at 4 + 100 * 10 = 1004.
// The earlier record keeps the shared cell and the later one is reported as having no room. That
// is no error: the code is 0, and since nothing moves, neither the file nor the history is
// touched.
TEST(ArrangeCommandTest, AFullGridLeavesTheOverlapAndSaysSo) {
    const Fixture f;
    std::vector<std::string> runes;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) runes.push_back(At(kRune, x, y));
    }
    runes.push_back(At(kRune, 0, 0));  // offset 1004, over the first
    const std::string before = StashOf(runes);
    const fs::path stash = f.qx.WriteFile("s.qxs", before);

    const Finished planned = f.qx.Run({"arrange", Arg(stash), "--dry-run"});
    EXPECT_EQ(planned.Code, 0) << planned.Err;
    EXPECT_EQ(planned.Out, "noroom\t1004\t伊斯\t0\t0\n");
    const Finished arranged = f.qx.Run({"arrange", Arg(stash)});
    EXPECT_EQ(arranged.Code, 0);
    EXPECT_NE(arranged.Err.find("无需整理"), std::string::npos) << arranged.Err;
    EXPECT_NE(arranged.Err.find("1件物品没有空位，留在原处"), std::string::npos) << arranged.Err;
    EXPECT_EQ(FileText(stash), before);
    EXPECT_FALSE(fs::exists(f.qx.Folder() / "backups"));
}

TEST(ArrangeCommandTest, RefusesWhatMoveRefuses) {
    const Fixture f;
    // Loads with the wrong count: nothing is arranged.
    const std::string unloadable = StashOf(kCrowded).replace(2, 1, "\x07");
    // The header says seven records where five follow, so the stash does not load, and arranging
    // stops with code 3 whether or not it is a dry run. A missing file gives code 1 instead.
    const fs::path stash = f.qx.WriteFile("s.qxs", unloadable);
    for (const bool dryRun : {false, true}) {
        const Finished refused = f.qx.Run(dryRun ? QStringList{"arrange", Arg(stash), "--dry-run"} : QStringList{"arrange", Arg(stash)});
        EXPECT_EQ(refused.Code, 3);
        EXPECT_NE(refused.Err.find("无法整理共享仓库"), std::string::npos) << refused.Err;
        EXPECT_EQ(FileText(stash), unloadable);
    }
    const Finished missing = f.qx.Run({"arrange", Arg(f.qx.Folder() / "不存在.qxs")});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_NE(missing.Err.find("文件不存在"), std::string::npos) << missing.Err;
}

}  // namespace
