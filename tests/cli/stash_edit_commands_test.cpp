// qx7-stash move and remove as a script sees them: records named by the offsets list prints,
// the bytes written and taken back by undo, dry runs, and every refusal leaving the file as it
// was.
#include <gtest/gtest.h>

#include "cli_process.h"
#include "document/messages.h"
#include "hex_bytes.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::FileText;
using cli_testing::Finished;
using cli_testing::LabelOfCurrentState;
using cli_testing::StashOf;
using testing_support::Bytes;
using testing_support::ReadBytes;

// Records as hex. A is the seed record at (0, 0), B the same at (3, 5), Unknown an 11-byte
// record at (1, 0) that no database entry names. Tail ends in 0x10 and Four's byte 4 is a
// multiple of four: Tail right before a Four whose byte 5 has a low digit of 8 (column 2 or 6)
// reads as a record start in Tail's last byte, so such a move, or a cut that brings Tail
// before FourAt2, would split Tail in two.
const std::string kA = "1000A0000500F87CEF03";
const std::string kB = "1000A000054CF97CEF03";
const std::string kUnknown = "1000A0000504F811223344";
const std::string kTail = "1000A0000500F87CEF10";
const std::string kFour = "1000A0000400F87CEF03";
const std::string kFourAt2 = "1000A0000408F87CEF03";

// A, B and Unknown at offsets 4, 14 and 24; 35 bytes.
const std::vector<std::string> kThree = {kA, kB, kUnknown};

// command: the command's name, then its options; the file goes right after the name.
Finished RunOn(const CliProcess& qx, const fs::path& stash, const QStringList& command) {
    return qx.Run(QStringList{command[0], Arg(stash)} + command.mid(1));
}

TEST(EditCommandsTest, WriteExactlyTheEditedRecordsAsOneUndoStep) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::vector<std::string> after;
        const char* label;
    };
    const std::vector<Case> cases = {
        // Byte 5 takes the column and the row's low part, byte 6's low digit the row's high part.
        {"move to the far corner", {"move", "--offset", "14", "--to", "9,9"}, {kA, "1000A0000564FA7CEF03", kUnknown}, "移动"},
        {"move the last record", {"move", "--offset=24", "--to", "0,5"}, {kA, kB, "1000A0000540F911223344"}, "移动"},
        {"move the first record down rows", {"move", "--to", "1,2", "--offset", "4"}, {"1000A0000584F87CEF03", kB, kUnknown},
         "移动"},
        {"remove the middle", {"remove", "--offset", "14"}, {kA, kUnknown}, "删除"},
        {"remove several, repeated, any order", {"remove", "--offset", "24,4,24"}, {kB}, "删除"},
        {"remove every record", {"remove", "--offset", "4,14,24"}, {}, "删除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliProcess qx;
        const fs::path stash = qx.WriteFile("仓库 一.qxs", StashOf(kThree));
        const Finished edited = RunOn(qx, stash, c.arguments);
        ASSERT_EQ(edited.Code, 0) << edited.Err;
        EXPECT_EQ(edited.Out, "");
        EXPECT_EQ(edited.Err, "");
        EXPECT_EQ(FileText(stash), StashOf(c.after));  // the header's count included
        EXPECT_EQ(LabelOfCurrentState(qx, stash), c.label);

        EXPECT_EQ(qx.Run({"undo", Arg(stash)}).Code, 0);
        EXPECT_EQ(FileText(stash), StashOf(kThree));
        EXPECT_EQ(qx.Run({"redo", Arg(stash)}).Code, 0);
        EXPECT_EQ(FileText(stash), StashOf(c.after));
    }
}

TEST(EditCommandsTest, AMoveToTheRecordsOwnCellWritesNothing) {
    const CliProcess qx;
    const fs::path stash = qx.WriteFile("s.qxs", StashOf(kThree));
    const Finished moved = qx.Run({"move", Arg(stash), "--offset", "14", "--to", "3,5"});
    EXPECT_EQ(moved.Code, 0) << moved.Err;
    EXPECT_EQ(FileText(stash), StashOf(kThree));
    EXPECT_EQ(LabelOfCurrentState(qx, stash), "");
    EXPECT_EQ(qx.Run({"undo", Arg(stash)}).Code, 4);
}

TEST(EditCommandsTest, DryRunSaysWhatWouldHappenAndWritesNothing) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::string out;
    };
    const std::vector<Case> cases = {
        // move, its cell, its offset, the cell it would go to
        {"move", {"move", "--offset", "14", "--to", "9,9", "--dry-run"}, "move\t3\t5\t14\t9\t9\n"},
        {"move to its own cell", {"move", "--dry-run", "--offset", "24", "--to", "1,0"}, "move\t1\t0\t24\t1\t0\n"},
        // remove, cell, offset, size, bytes: each record once, in file order
        {"remove",
         {"remove", "--offset", "24,4,24", "--dry-run"},
         "remove\t0\t0\t4\t10\t" + kA + "\nremove\t1\t0\t24\t11\t" + kUnknown + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliProcess qx;
        const fs::path stash = qx.WriteFile("s.qxs", StashOf(kThree));
        const Finished shown = RunOn(qx, stash, c.arguments);
        EXPECT_EQ(shown.Code, 0) << shown.Err;
        EXPECT_EQ(shown.Out, c.out);
        EXPECT_EQ(FileText(stash), StashOf(kThree));
        EXPECT_FALSE(fs::exists(qx.Folder() / "backups"));
    }
}

// What move and remove say when the edit itself is refused: the window's words for it, then
// that nothing was written.
std::string MoveRefused(core::EditRefusal refusal) {
    return (document::messages::EditRefusalMessage(refusal).value() + QStringLiteral("\n未移动，文件保持不变。")).toStdString();
}

std::string RemovalRefused(core::EditRefusal refusal) {
    return (document::messages::EditRefusalMessage(refusal).value() + QStringLiteral("\n未删除，文件保持不变。")).toStdString();
}

// Each refusal is the same with --dry-run: the dry run makes every check the write does.
TEST(EditCommandsTest, RefusalsLeaveTheFileAsItWasWithOrWithoutDryRun) {
    struct Case {
        const char* name;
        std::string stash;
        QStringList arguments;  // the command, then everything after the file
        int code;
        std::string message;
    };
    const std::string offGrid = MoveRefused(core::EditRefusal::OffGrid);
    const QStringList move = {"move", "--to", "1,1", "--offset"};  // an offset to follow
    const std::string three = StashOf(kThree);
    const std::string big = "99999999999999999999999";
    const std::vector<Case> cases = {
        // offsets that are no record start of the file
        {"inside a record", three, move + QStringList{"5"}, 4, "偏移5处不是该文件中一件物品的开头"},
        {"the header", three, move + QStringList{"0"}, 4, "偏移0处"},
        {"the file's end", three, move + QStringList{"35"}, 4, "偏移35处"},
        {"negative", three, move + QStringList{"-4"}, 4, "偏移-4处"},
        {"past 64 bits", three, move + QStringList{QString::fromStdString(big)}, 4, "偏移9999"},
        {"one bad among several", three, {"remove", "--offset", "4,15,24"}, 4, "偏移15处"},
        {"removal of no record", three, {"remove", "--offset", "34"}, 4, "未删除，文件保持不变"},
        // cells off the grid
        {"column ten", three, {"move", "--offset", "4", "--to", "10,0"}, 4, offGrid},
        {"row ten", three, {"move", "--offset", "4", "--to", "0,10"}, 4, offGrid},
        {"negative column", three, {"move", "--offset", "4", "--to", "-1,0"}, 4, offGrid},
        {"row past int", three, {"move", "--offset", "4", "--to", QString::fromStdString("0," + big)}, 4, offGrid},
        // results that would not read back as the records expected
        {"move making a false record start", StashOf({kTail, kFour}), {"move", "--offset", "14", "--to", "2,0"}, 4,
         MoveRefused(core::EditRefusal::WouldBreakStash)},
        {"cut making a false record start", StashOf({kTail, kA, kFourAt2}), {"remove", "--offset", "14"}, 4,
         RemovalRefused(core::EditRefusal::WouldBreakStash)},
        {"record shorter than its position bytes", std::string("JM\x02\x00\x10", 5) + StashOf({kFourAt2}).substr(4),
         {"move", "--offset", "4", "--to", "1,1"}, 4, MoveRefused(core::EditRefusal::WouldBreakStash)},
        // wrong usage
        {"no offset", three, {"move", "--to", "1,1"}, 2, "缺少选项“--offset”"},
        {"no cell", three, {"move", "--offset", "4"}, 2, "缺少选项“--to”"},
        {"removal without offset", three, {"remove"}, 2, "缺少选项“--offset”"},
        {"offset not a number", three, move + QStringList{"four"}, 2, "“--offset”应为一个整数"},
        {"offset in hex", three, move + QStringList{"0x4"}, 2, "“--offset”"},
        {"two offsets to move", three, move + QStringList{"4,14"}, 2, "“--offset”应为一个整数"},
        {"empty offset", three, move + QStringList{""}, 2, "“--offset”"},
        {"list ending in a comma", three, {"remove", "--offset", "4,"}, 2, "多个偏移以逗号分隔"},
        {"empty list item", three, {"remove", "--offset", "4,,14"}, 2, "“--offset”"},
        {"list with a blank", three, {"remove", "--offset", "4, 14"}, 2, "“--offset”"},
        {"one number for a cell", three, {"move", "--offset", "4", "--to", "3"}, 2, "“--to”应为X,Y"},
        {"three numbers for a cell", three, {"move", "--offset", "4", "--to", "3,4,5"}, 2, "“--to”"},
        {"a letter in the cell", three, {"move", "--offset", "4", "--to", "a,4"}, 2, "“--to”"},
        {"a blank in the cell", three, {"move", "--offset", "4", "--to", "3, 4"}, 2, "“--to”"},
        {"a sign in the cell", three, {"move", "--offset", "4", "--to", "+3,4"}, 2, "“--to”"},
        {"removal with a cell", three, {"remove", "--offset", "4", "--to", "1,1"}, 2, "没有选项“--to”"},
        // a stash that does not load: its count disagrees with its records
        {"move in an unloadable stash", StashOf({kA, kB}).replace(2, 1, "\x03"), move + QStringList{"4"}, 3, "格式错误"},
        {"removal from an unloadable stash", StashOf({kA, kB}).replace(2, 1, "\x01"), {"remove", "--offset", "4"}, 3,
         "无法从共享仓库删除："},
    };
    const CliProcess qx;
    for (const Case& c : cases) {
        for (const bool dryRun : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dryRun ? ", dry run" : ""));
            const fs::path stash = qx.WriteFile("s.qxs", c.stash);
            const Finished refused = RunOn(qx, stash, dryRun ? c.arguments + QStringList{"--dry-run"} : c.arguments);
            EXPECT_EQ(refused.Code, c.code);
            EXPECT_NE(refused.Err.find(c.message), std::string::npos) << refused.Err;
            EXPECT_EQ(refused.Out, "");
            EXPECT_EQ(FileText(stash), c.stash);
        }
    }
    EXPECT_FALSE(fs::exists(qx.Folder() / "backups"));
}

TEST(EditCommandsTest, AMissingFileExitsOne) {
    const CliProcess qx;
    const fs::path missing = qx.Folder() / "不存在.qxs";
    for (const QStringList& command : {QStringList{"move", Arg(missing), "--offset", "4", "--to", "1,1"},
                                       QStringList{"remove", Arg(missing), "--offset", "4", "--dry-run"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Finished failed = qx.Run(command);
        EXPECT_EQ(failed.Code, 1);
        EXPECT_NE(failed.Err.find("文件不存在"), std::string::npos) << failed.Err;
        EXPECT_FALSE(fs::exists(missing));
    }
}

}  // namespace
