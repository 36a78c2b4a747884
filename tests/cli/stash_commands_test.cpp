// qx7-stash's stash commands as a script sees them: output, exit codes, the bytes written (the
// same as the import window's), refusals that leave every file as it was, and the history the
// command line shares with the window.
#include <gtest/gtest.h>

#include <fstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_process.h"
#include "core/import/import_writer.h"
#include "document/stash_document.h"
#include "hex_bytes.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using cli_testing::Arg;
using cli_testing::CliProcess;
using cli_testing::FileText;
using cli_testing::Finished;
using testing_support::Bytes;
using testing_support::ReadBytes;

// Builds the string from the byte range, so the 00 bytes in nearly every stash are kept; a
// conversion through a C string would stop at the first of them.
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The uppercase hex the seeded database holds for its one entry, 伊斯. Tests that expect a name or
// pass --entry depend on this text matching that entry.
const std::string kSeedRecordHex = "1000A0000500F87CEF03";  // the seed entry's record, at (0, 0)
// Four header bytes, then the ten-byte record. 4A 4D is the mark "JM" and 01 00 is the item count,
// low byte first, so the first record starts at offset 4.
const std::string kSeedStash = Text(Bytes("4A 4D 01 00  10 00 A0 00 05 00 F8 7C EF 03"));
// The same record at (3, 4), and one no database entry knows.
const std::string kTwoRecords =
    Text(Bytes("4A 4D 02 00  10 00 A0 00 05 0C F9 7C EF 03  10 00 A0 00 05 04 F8 11 22 33 44"));


// Parses the output as one JSON object. A syntax error is recorded with EXPECT, since gtest's
// ASSERT macros need a function returning void, so the caller goes on with an empty object and its
// own checks fail as well.
QJsonObject JsonObject(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Both formats are checked against the same two records. The name lookup has to ignore the
// position: the first record holds 0C F9 where the database entry holds 00 F8, and is still listed
// as 伊斯.
TEST(ListCommandTest, TextAndJsonNameEachRecordThroughTheDatabase) {
    const CliProcess qx;
    const fs::path stash = qx.WriteFile("仓库 一.qxs", kTwoRecords);

    const Finished text = qx.Run({"list", Arg(stash)});
    EXPECT_EQ(text.Code, 0) << text.Err;
    // The first line is outcome, header count and found count; each record line is x, y, offset,
    // size, hex and name. The second offset is 4 + 10 = 14. A record without a name keeps its last
    // TAB, so the number of columns stays the same.
    EXPECT_EQ(text.Out,
              "Loaded\t2\t2\n"
              "3\t4\t4\t10\t1000A00005" "0CF97CEF03\t伊斯\n"
              "1\t0\t14\t11\t1000A0000504F811223344\t\n");

    const Finished json = qx.Run({"list", Arg(stash), "--json"});
    EXPECT_EQ(json.Code, 0) << json.Err;
    const QJsonObject listed = JsonObject(json.Out);
    EXPECT_EQ(listed["outcome"].toString(), "Loaded");
    EXPECT_EQ(listed["header_count"].toInt(), 2);
    EXPECT_EQ(listed["found_count"].toInt(), 2);
    const QJsonArray records = listed["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    const QJsonObject named = records[0].toObject();
    EXPECT_EQ(named["x"].toInt(), 3);
    EXPECT_EQ(named["y"].toInt(), 4);
    EXPECT_EQ(named["offset"].toInt(), 4);
    EXPECT_EQ(named["size"].toInt(), 10);
    EXPECT_EQ(named["hex"].toString(), "1000A000050CF97CEF03");
    // "hex" is the record as it stands in the file, while "template" is the same record with its
    // position bytes set back to those of (0, 0). That is the form a database entry has, here 00
    // F8 in place of 0C F9.
    EXPECT_EQ(named["template"].toString(), QString::fromStdString(kSeedRecordHex));
    EXPECT_EQ(named["name"].toString(), QStringLiteral("伊斯"));
    EXPECT_EQ(named["footprint"].toString(), "1X1");
    const QJsonObject unknown = records[1].toObject();
    // In JSON a missing name is null, where the text listing leaves the column empty. The template
    // is given all the same, here with 04 F8 turned back into 00 F8.
    EXPECT_TRUE(unknown["name"].isNull());
    EXPECT_TRUE(unknown["footprint"].isNull());
    EXPECT_EQ(unknown["template"].toString(), "1000A0000500F811223344");
    // Listing must leave the stash byte for byte as it was.
    EXPECT_EQ(FileText(stash), kTwoRecords);
}

TEST(ListCommandTest, EveryOutcomeButLoadedExitsThreeAndStillPrintsWhatWasFound) {
    struct Case {
        const char* name;
        std::string bytes;
        int code;
        const char* firstLine;
        int records;
        bool headerCountNull;
        const char* says;  // on standard error; nothing for a loaded stash
    };
    // Each broken stash fails at a different point. With a wrong mark the count is not reported at
    // all, so it is an empty column in text and null in JSON. With FF before the first record the
    // count of 1 is still reported, but no record is.
    const std::vector<Case> cases = {
        {"empty stash", Text(Bytes("4A 4D 00 00")), 0, "Loaded\t0\t0", 0, false, ""},
        {"count mismatch", Text(Bytes("4A 4D 02 00  10 00 A0 00 05 00 F8 7C EF 03")), 3, "CountMismatch\t2\t1", 1, false,
         "文件头记录有2件物品，实际找到1件"},
        {"bad mark", Text(Bytes("4D 4A 01 00  10 00 A0 00 05 00 F8 7C EF 03")), 3, "BadMark\t\t0", 0, true,
         "文件头不是“JM”"},
        {"bad first record", Text(Bytes("4A 4D 01 00  FF 10 00 A0 00 05 00 F8 7C EF 03")), 3, "BadFirstRecord\t1\t0",
         0, false, "文件头之后不是一件物品的开头"},
    };
    const CliProcess qx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path stash = qx.WriteFile("s.qxs", c.bytes);
        const Finished text = qx.Run({"list", Arg(stash)});
        EXPECT_EQ(text.Code, c.code);
        // Compares just the summary line; how many records follow is checked through the JSON
        // below, which must also exit with the same code.
        EXPECT_EQ(text.Out.substr(0, text.Out.find('\n')), c.firstLine);
        if (c.code == 0) {
            // A stash that loads leaves standard error empty, so a script may take any text there
            // as a problem.
            EXPECT_EQ(text.Err, "");
        } else {
            EXPECT_NE(text.Err.find("格式错误"), std::string::npos) << text.Err;
            EXPECT_NE(text.Err.find(c.says), std::string::npos) << text.Err;
        }
        const Finished json = qx.Run({"list", Arg(stash), "--json"});
        EXPECT_EQ(json.Code, c.code);
        const QJsonObject listed = JsonObject(json.Out);
        EXPECT_EQ(listed["records"].toArray().size(), c.records);
        EXPECT_EQ(listed["header_count"].isNull(), c.headerCountNull);
    }
}

// The listing reads the file a piece at a time: records on either side of every piece's end
// come out as the scan of the whole file finds them.
TEST(ListCommandTest, AStashOfManyPiecesListsEveryRecordAsTheScanFindsIt) {
    // The count is left at zero here and filled in once all records have been appended.
    std::vector<std::uint8_t> bytes = Bytes("4A 4D 00 00");
    for (int i = 0; i < 6000; ++i) {
        // Lengths 10 to 22 (never 10 for a multiple of 13: those are the seed entry, named).
        std::vector<std::uint8_t> record = Bytes(kSeedRecordHex);
        // The tail is filled with the low byte of i. For i = 14 that is one byte 0E, giving 11
        // bytes; for i = 13 nothing is added, so the record stays the seed's ten bytes and gets
        // its name.
        record.resize(10 + static_cast<std::size_t>(i % 13), static_cast<std::uint8_t>(i));
        // Records begin with the byte 10, so the filler must not contain it, or a tail could be
        // taken for the start of another record. For i = 16 the three filler bytes would be 10 and
        // become 11.
        for (std::size_t k = 10; k < record.size(); ++k) record[k] = record[k] == 0x10 ? 0x11 : record[k];
        // Keeps both coordinates within 0 to 9: i = 47 goes to (7, 4). The cells repeat after 100
        // records, which does not matter here, because the scan still has to report Loaded.
        core::EncodePosition(record, i % 10, (i / 10) % 10);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // The count is stored low byte first: 6000 is 0x1770, so the bytes are 70 and then 17.
    bytes[2] = 6000 & 0xFF;
    bytes[3] = 6000 >> 8;
    // The scan of the whole buffer in memory is the reference for the program's listing. It must
    // load completely, or the expected text would describe fewer records than were written.
    const core::ScanResult scan = core::ScanStash(bytes);
    ASSERT_EQ(scan.Outcome, core::ScanOutcome::Loaded);
    std::string expected = "Loaded\t6000\t6000\n";
    for (std::size_t i = 0; i < scan.Items.size(); ++i) {
        const core::StashItem& item = scan.Items[i];
        // The name comes from the index, not from a lookup: multiples of 13 are the records that
        // kept the seed's bytes apart from the position.
        expected += std::to_string(item.X) + '\t' + std::to_string(item.Y) + '\t' + std::to_string(item.Offset) + '\t' +
                    std::to_string(item.Size) + '\t' + core::ItemHex(bytes, item) + '\t' + (i % 13 == 0 ? "伊斯" : "") + '\n';
    }
    // Guards the test's own data: the file comes to 95,983 bytes. With fewer or shorter records it
    // could fit into a single piece, and the test would pass without crossing a boundary.
    ASSERT_GT(bytes.size(), 64u * 1024);

    const CliProcess qx;
    const fs::path stash = qx.WriteFile("多.qxs", Text(bytes));
    const Finished text = qx.Run({"list", Arg(stash)});
    EXPECT_EQ(text.Code, 0) << text.Err;
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 6,001 lines each.
    EXPECT_TRUE(text.Out == expected) << "the listing differs from the scan's records";
    const Finished json = qx.Run({"list", Arg(stash), "--json"});
    const QJsonArray records = JsonObject(json.Out)["records"].toArray();
    ASSERT_EQ(records.size(), 6000);
    // The last record's offset is the sum of all lengths before it, so a slip at any piece's end
    // would show here.
    EXPECT_EQ(records[5999].toObject()["offset"].toInteger(), static_cast<qint64>(scan.Items[5999].Offset));
    EXPECT_EQ(records[13].toObject()["name"].toString(), "伊斯");
}

TEST(ListCommandTest, ReadFailuresExitOne) {
    const CliProcess qx;
    const Finished missing = qx.Run({"list", Arg(qx.Folder() / "不存在.qxs")});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_NE(missing.Err.find("文件不存在"), std::string::npos) << missing.Err;
    EXPECT_TRUE(missing.Out.empty());

    // The stash itself is good, so the failure below can come only from the database path.
    const fs::path stash = qx.WriteFile("s.qxs", kSeedStash);
    const Finished noDatabase = qx.Run({"list", Arg(stash), "--db", Arg(qx.Folder() / "别的.txt")});
    EXPECT_EQ(noDatabase.Code, 1);
    EXPECT_NE(noDatabase.Err.find("找不到物品数据库文件"), std::string::npos) << noDatabase.Err;

    // Something that is there but no file is said to be so, never opened (a pipe would block).
    std::vector<fs::path> notFiles = {qx.Folder() / "文件夹"};
    fs::create_directory(notFiles.back());
#ifndef _WIN32
    notFiles.push_back(qx.Folder() / "管道");
    // An ASSERT, because without the pipe the path would not exist and the commands would fail for
    // a different reason.
    ASSERT_EQ(::mkfifo(notFiles.back().c_str(), 0600), 0);
#endif
    for (const fs::path& notAFile : notFiles) {
        SCOPED_TRACE(notAFile.string());
        // One command that only reads the database and one that would write it; both must refuse
        // before opening the path.
        for (const QStringList& command : {QStringList{"list", Arg(stash), "--db", Arg(notAFile)},
                                           QStringList{"db", "add", "--name", "甲", "--size", "1X1", "--data", "30", "--db", Arg(notAFile)}}) {
            const Finished refused = qx.Run(command);
            EXPECT_EQ(refused.Code, 1);
            EXPECT_NE(refused.Err.find("无法读取物品数据库"), std::string::npos) << refused.Err;
            EXPECT_NE(refused.Err.find("不是一个普通文件"), std::string::npos) << refused.Err;
            // The path exists, so the message must not say that the database was not found.
            EXPECT_EQ(refused.Err.find("找不到"), std::string::npos) << refused.Err;
        }
    }
}

TEST(ImportCommandTest, WritesTheImportWindowsBytesAndCanBeUndoneAndRedone) {
    const CliProcess qx;
    const fs::path stash = qx.WriteFile("仓库 一.qxs", kSeedStash);
    const std::vector<std::uint8_t> before = ReadBytes(stash);

    const Finished imported = qx.Run({"import", Arg(stash), "--data", QString::fromStdString(kSeedRecordHex),
                                      "--size", "2X2", "--at", "6,0", "--count", "4"});
    ASSERT_EQ(imported.Code, 0) << imported.Err;
    // The expected bytes come from the core function, called with the same record, size, cell and
    // count as the command line, so the test holds no copy of the layout rules.
    const core::ImportResult expected = core::BuildImport(before, kSeedRecordHex, {2, 2}, 6, 0, 4);
    ASSERT_EQ(expected.Refusal, core::ImportRefusal::None);
    const std::vector<std::uint8_t> after = ReadBytes(stash);
    EXPECT_EQ(after, expected.Bytes);

    // From a database entry, with its footprint, and the count at its maximum (100 from (0, 0)
    // would overflow the header's room only past 32767: this is a plain fill).
    const Finished fromEntry = qx.Run({"import", Arg(stash), "--entry", "伊斯", "--at", "9,9"});
    ASSERT_EQ(fromEntry.Code, 0) << fromEntry.Err;
    // With --entry the size comes from the database, here 1X1, and without --count one copy is
    // imported.
    EXPECT_EQ(ReadBytes(stash), core::BuildImport(after, kSeedRecordHex, {1, 1}, 9, 9, 1).Bytes);

    // Undo goes back one import at a time, newest first, and a third undo is refused with code 4.
    // The redo then brings back the first import alone, so the file equals the state before the
    // one from the entry.
    EXPECT_EQ(qx.Run({"undo", Arg(stash)}).Code, 0);
    EXPECT_EQ(ReadBytes(stash), after);
    EXPECT_EQ(qx.Run({"undo", Arg(stash)}).Code, 0);
    EXPECT_EQ(ReadBytes(stash), before);
    const Finished nothingLeft = qx.Run({"undo", Arg(stash)});
    EXPECT_EQ(nothingLeft.Code, 4);
    EXPECT_NE(nothingLeft.Err.find("没有可以撤销的修改"), std::string::npos) << nothingLeft.Err;
    EXPECT_EQ(qx.Run({"redo", Arg(stash)}).Code, 0);
    EXPECT_EQ(ReadBytes(stash), after);
}

TEST(ImportCommandTest, DryRunShowsCellsAndOverlapsAndWritesNothing) {
    const CliProcess qx;
    const fs::path stash = qx.WriteFile("s.qxs", kTwoRecords);  // the rune at (3, 4), 1X1

    const Finished planned = qx.Run({"import", Arg(stash), "--data", QString::fromStdString(kSeedRecordHex),
                                     "--size", "2X2", "--at", "2,3", "--count", "2", "--dry-run"});
    EXPECT_EQ(planned.Code, 0) << planned.Err;
    // The 2X2 copies take columns 2 to 3 and 4 to 5 of rows 3 and 4. The first copy covers (3, 4),
    // so that record is named with its cell and its offset 4; the record at (1, 0) is not touched
    // and not listed. An overlap does not change the exit code.
    EXPECT_EQ(planned.Out, "copy\t2\t3\ncopy\t4\t3\noverlap\t3\t4\t4\t伊斯\n");
    EXPECT_EQ(FileText(stash), kTwoRecords);
    EXPECT_EQ(fs::exists(qx.Folder() / "backups"), false);
}

TEST(ImportCommandTest, RefusalsLeaveTheFileAsItWas) {
    struct Case {
        const char* name;
        QStringList options;
        int code;
        const char* message;
    };
    const QString record = QString::fromStdString(kSeedRecordHex);
    // Code 2 is for options that are missing, malformed or in conflict, code 4 for well-formed
    // requests that cannot be carried out: "2.5" gives 2, but -1 and 99999 give 4. A 2X2 item at
    // (9, 0) would need column 10, so its maximum is 0. The data with a blank has 20 characters,
    // an even number, so that it fails for the blank and not for its length. An unknown size gives
    // 2 here, though "db add" answers it with 4.
    const std::vector<Case> cases = {
        {"count above the maximum", {"--data", record, "--size", "2X2", "--at", "9,0", "--count", "1"}, 4, "能放下的数量0"},
        {"negative count", {"--data", record, "--size", "1X1", "--at", "0,0", "--count", "-1"}, 4, "导入数量-1"},
        {"huge count", {"--data", record, "--size", "1X1", "--at", "0,0", "--count", "99999"}, 4, "导入数量99999"},
        {"count not a number", {"--data", record, "--size", "1X1", "--at", "0,0", "--count", "2.5"}, 2, "--count"},
        {"odd data", {"--data", "1000A0000500F87CEF0", "--size", "1X1", "--at", "0,0"}, 4, "奇数"},
        {"data with a blank", {"--data", "1000A0000500F87CEF 3", "--size", "1X1", "--at", "0,0"}, 4, "十六进制"},
        {"data too short", {"--data", "1000A0", "--size", "1X1", "--at", "0,0"}, 4, "太短"},
        {"unknown size", {"--data", record, "--size", "3X3", "--at", "0,0"}, 2, "--size"},
        {"no size", {"--data", record, "--at", "0,0"}, 2, "--size"},
        {"cell outside", {"--data", record, "--size", "1X1", "--at", "10,0"}, 2, "--at"},
        {"no cell", {"--data", record, "--size", "1X1"}, 2, "--at"},
        {"data and entry", {"--data", record, "--entry", "伊斯", "--at", "0,0"}, 2, "--entry"},
        {"unknown entry", {"--entry", "没有", "--at", "0,0"}, 4, "没有名为“没有”的条目"},
    };
    const CliProcess qx;
    const fs::path stash = qx.WriteFile("s.qxs", kSeedStash);
    // The file is written once, before the loop, so a case that changed it would make the later
    // ones fail too; the first failing trace is the one to look at.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished refused = qx.Run(QStringList{"import", Arg(stash)} + c.options);
        EXPECT_EQ(refused.Code, c.code);
        EXPECT_NE(refused.Err.find(c.message), std::string::npos) << refused.Err;
        EXPECT_EQ(FileText(stash), kSeedStash);
    }
    EXPECT_FALSE(fs::exists(qx.Folder() / "backups"));
}

// The header counts two items and one is there. Clearing would not need the records, yet it is
// refused like the import, so that a file which may be damaged keeps its content.
TEST(StashChangesTest, ClearAndImportRefuseAStashThatDoesNotLoad) {
    const CliProcess qx;
    const std::string broken = Text(Bytes("4A 4D 02 00  10 00 A0 00 05 00 F8 7C EF 03"));
    const fs::path stash = qx.WriteFile("s.qxs", broken);
    const Finished cleared = qx.Run({"clear", Arg(stash)});
    EXPECT_EQ(cleared.Code, 3);
    EXPECT_NE(cleared.Err.find("格式错误"), std::string::npos) << cleared.Err;
    const Finished imported = qx.Run({"import", Arg(stash), "--entry", "伊斯", "--at", "0,0"});
    EXPECT_EQ(imported.Code, 3);
    EXPECT_EQ(FileText(stash), broken);
}

TEST(StashChangesTest, ClearEmptiesAndUndoTakesBackAChangeTheWindowMade) {
    const CliProcess qx;
    const fs::path stash = qx.WriteFile("仓库 一.qxs", kTwoRecords);
    EXPECT_EQ(qx.Run({"clear", Arg(stash)}).Code, 0);
    // An empty stash is the four header bytes with a count of zero, not an empty file.
    EXPECT_EQ(ReadBytes(stash), Bytes("4A 4D 00 00"));
    EXPECT_EQ(qx.Run({"undo", Arg(stash)}).Code, 0);
    EXPECT_EQ(FileText(stash), kTwoRecords);

    // The window's document, with the same data folder, imports; the command line undoes it.
    document::StashDocument window(qx.Folder());
    // Open gives back something that tests true on failure, hence the ASSERT_FALSE.
    ASSERT_FALSE(window.Open(stash));
    ASSERT_TRUE(window.Import(kSeedRecordHex, {1, 1}, 0, 0, 1).Commit.Ok());
    // Without this check the last comparison would also hold if the window had written nothing.
    EXPECT_NE(FileText(stash), kTwoRecords);
    EXPECT_EQ(qx.Run({"undo", Arg(stash)}).Code, 0);
    EXPECT_EQ(FileText(stash), kTwoRecords);
}

TEST(StashChangesTest, AFileOnAReadOnlyDiskIsReportedAndKept) {
    std::string whyNot;
    std::optional<testing_support::TmpfsMount> mount = testing_support::TmpfsMount::Create(whyNot);
    if (!mount) GTEST_SKIP() << whyNot;
    const fs::path stash = mount->Path() / "仓库 一.qxs";
    // The temporary stream is closed at the end of this statement. That has to happen before the
    // remount, since Linux refuses to make a mount read-only while a file on it is open for
    // writing.
    std::ofstream(stash, std::ios::binary) << kSeedStash;
    ASSERT_TRUE(mount->MakeReadOnly());
    const CliProcess qx;
    // Each command is valid for this stash, whose one record is at offset 4, so the read-only disk
    // is the only reason left to refuse.
    for (const QStringList& command : {QStringList{"clear", Arg(stash)},
                                       QStringList{"import", Arg(stash), "--entry", "伊斯", "--at", "0,0"},
                                       QStringList{"move", Arg(stash), "--offset", "4", "--to", "1,1"},
                                       QStringList{"remove", Arg(stash), "--offset", "4"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Finished refused = qx.Run(command);
        EXPECT_EQ(refused.Code, 1);
        EXPECT_NE(refused.Err.find("只读"), std::string::npos) << refused.Err;
        EXPECT_EQ(FileText(stash), kSeedStash);
    }
}

}  // namespace
