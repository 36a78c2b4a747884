/*
 * Runs the database file through its life on a real disk: creation from the seed, loading, saving,
 * moving an unloadable file aside, writing over the file's own bytes, and recovery after a write
 * that was stopped. The tests share one pattern: put known bytes into a scratch folder or a small
 * tmpfs mount, make one call, then compare the exact bytes and often the folder's full listing,
 * which exposes leftover copies. Hard links tell the two ways of writing apart, because a second
 * name sees new content only if the same inode was written. The recovery tests do not kill a
 * process; they lay out the files such a stop would leave and call the recovery on them.
 */
#include "core/database/database_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::DatabaseEntry;
using core::DatabaseLoadProblem;
using core::files::FileErrorKind;

// The parsed form of kSeedText. The two are compared through LoadDatabase, so a change of the seed
// has to be made here as well.
const DatabaseEntry kSeed{"伊斯", "1X1", "6号符文", "1000A0000500F87CEF03"};
const std::string kSeedText(core::kSeedDatabaseText);
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Reads through the byte reader, so "\r\n", a byte-order mark and invalid UTF-8 reach the
// comparison unchanged.
std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Bare names of what stands directly in dir, folders included. They are sorted because
// directory_iterator promises no order, so expected lists must be written in sorted order too.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> names;
    for (const auto& item : fs::directory_iterator(dir)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes a file into a tmpfs mount while it is still writable.
void PutFile(const fs::path& path, const std::string& text) {
    // The text goes to a scratch folder first and is then copied over. This overload of copy_file
    // throws when the copy fails or the target already exists, so a test cannot go on with a file
    // that was not put in place.
    testing_support::ScratchDir staging;
    fs::copy_file(staging.Write("f", text), path);
}

// The root is the case where cutting off a trailing separator would go wrong: "/" has to give
// "/database.txt", not a relative name. generic_string makes the comparison independent of the
// platform's separator.
TEST(DatabasePath, AddsNoSecondSeparator) {
    EXPECT_EQ(core::DatabasePath("/opt/tool/").generic_string(), "/opt/tool/database.txt");
    EXPECT_EQ(core::DatabasePath("/opt/tool").generic_string(), "/opt/tool/database.txt");
    EXPECT_EQ(core::DatabasePath("/").generic_string(), "/database.txt");
    EXPECT_EQ(core::DatabaseBadCopyPath(core::DatabasePath("/opt/tool/")).generic_string(), "/opt/tool/database.txt.bad");
}

// ---- start-up ----

TEST(StartUp, WithoutAFileWritesTheSeedAndLoadsIt) {
    testing_support::ScratchDir dir;

    // The returned error converts to true on failure, so EXPECT_FALSE means success.
    EXPECT_FALSE(core::EnsureDatabaseFile(core::DatabasePath(dir.Path())));
    EXPECT_EQ(ReadText(core::DatabasePath(dir.Path())), kSeedText);  // no byte-order mark, no line end

    const core::DatabaseLoad load = core::LoadDatabase(core::DatabasePath(dir.Path()));
    EXPECT_EQ(load.Problem, DatabaseLoadProblem::None);
    EXPECT_EQ(load.Document.Entries, std::vector<DatabaseEntry>{kSeed});
    EXPECT_TRUE(load.Document.SkippedLines.empty());

    // The last argument asks for the existing file to be moved aside first; false is for a file
    // that loaded properly. Saving ends each line with "\r\n", so the seed, written at first
    // without a line end, grows by exactly those two bytes.
    const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(dir.Path()), load.Document.Entries, {}, false);
    EXPECT_FALSE(save.Error);
    EXPECT_EQ(ReadText(core::DatabasePath(dir.Path())), kSeedText + "\r\n");
}

// Table cases print as their name (PrintTo), which keeps test listings readable.
struct ExistingCase {
    const char* name;
    std::optional<std::string> fileText;  // nothing: a folder stands at the path
    friend void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.name; }
};

// EnsureDatabaseFile goes by whether something stands at the path, not by what it holds. An empty
// file, invalid UTF-8 and even a folder therefore count as success here, and it is the later load
// that reports the trouble.
class EnsureExisting : public testing::TestWithParam<ExistingCase> {};

TEST_P(EnsureExisting, LeavesWhateverIsThereAlone) {
    testing_support::ScratchDir dir;
    const fs::path path = core::DatabasePath(dir.Path());
    if (GetParam().fileText) {
        dir.Write("database.txt", *GetParam().fileText);
    } else {
        fs::create_directory(path);
    }

    EXPECT_FALSE(core::EnsureDatabaseFile(core::DatabasePath(dir.Path())));

    if (GetParam().fileText) {
        EXPECT_EQ(ReadText(path), *GetParam().fileText);
    } else {
        EXPECT_TRUE(fs::is_directory(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnsureExisting,
                         testing::Values(ExistingCase{"empty_file", ""}, ExistingCase{"other_entries", "a|b|c|d\r\n"},
                                         ExistingCase{"not_utf8", "\xFF\xFE"}, ExistingCase{"folder", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty database is a valid one and must not be confused with a missing file: Ensure does not
// fill it with the seed, and saving no entries and no skipped lines writes zero bytes, without a
// stray line end.
TEST(StartUp, AnEmptyFileStaysEmptyThroughLoadAndSave) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("database.txt", std::string());

    ASSERT_FALSE(core::EnsureDatabaseFile(core::DatabasePath(dir.Path())));
    const core::DatabaseLoad load = core::LoadDatabase(core::DatabasePath(dir.Path()));
    EXPECT_EQ(load.Problem, DatabaseLoadProblem::None);
    EXPECT_TRUE(load.Document.Entries.empty());

    EXPECT_FALSE(core::SaveDatabase(core::DatabasePath(dir.Path()), load.Document.Entries, load.Document.SkippedLines, false).Error);
    EXPECT_TRUE(ReadText(path).empty());
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{"database.txt"});
}

// ---- load ----

struct LoadCase {
    const char* name;
    std::string fileText;
    DatabaseLoadProblem problem;
    std::vector<DatabaseEntry> entries;
    // Lines that are not entries, in file order and without their line ends.
    std::vector<std::string> skipped;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class Load : public testing::TestWithParam<LoadCase> {};

// A file of several of the read's pieces (64 KiB each), its lines running across them, with
// tail after the last line.
LoadCase ManyLines(const char* name, const std::string& tail, DatabaseLoadProblem problem) {
    // Starts with the byte-order mark, which must be dropped at the start of the file and must not
    // turn up in the first entry's name.
    LoadCase c{name, kByteOrderMark, problem, {}, {}};
    for (int i = 0; i < 4000; ++i) {
        const DatabaseEntry entry{"名称" + std::to_string(i), "1X1", "说明", "1000A0000500F87CEF03"};
        c.fileText += entry.Name + "|1X1|说明|1000A0000500F87CEF03\r\n";
        c.entries.push_back(entry);
        // True for i = 500, 1500, 2500 and 3500, so four lines without separators lie among the
        // entries. They must come back in SkippedLines, in this order, without disturbing the
        // entries around them.
        if (i % 1000 == 500) {
            c.fileText += "注释 " + std::to_string(i) + "\r\n";
            c.skipped.push_back("注释 " + std::to_string(i));
        }
    }
    c.fileText += tail;
    // A bad byte at the very end voids the whole load. The entries decoded from earlier pieces
    // must not be handed out, or a later save could write back a shortened database.
    if (problem != DatabaseLoadProblem::None) {
        c.entries.clear();
        c.skipped.clear();
    }
    // An entry line takes 41 to 44 bytes, so 4000 of them come to about 175,000 bytes: two full
    // pieces of 65,536 and part of a third.
    return c;
}

TEST_P(Load, DecodesUtf8AndSkipsALeadingByteOrderMark) {
    testing_support::ScratchDir dir;
    dir.Write("database.txt", GetParam().fileText);

    const core::DatabaseLoad load = core::LoadDatabase(core::DatabasePath(dir.Path()));

    EXPECT_EQ(load.Problem, GetParam().problem);
    // Holds for the NotUtf8 cases too: bad content is told through Problem alone, while Error is
    // for failures of the file system.
    EXPECT_FALSE(load.Error);
    EXPECT_EQ(load.Document.Entries, GetParam().entries);
    EXPECT_EQ(load.Document.SkippedLines, GetParam().skipped);
}

// In skipped_lines_kept, "a|b" has two fields and "x|y|z|w|v" five, so neither is an entry and
// both are kept, while the blank line between them is dropped. The utf16 case gives its length, 6,
// because the text contains zero bytes at which a plain C string would end. C0 80 is an overlong
// form that UTF-8 forbids, so it has to be refused although it looks like a two-byte sequence.
INSTANTIATE_TEST_SUITE_P(
    Cases, Load,
    testing::Values(LoadCase{"empty_file", "", DatabaseLoadProblem::None, {}, {}},
                    LoadCase{"seed", kSeedText, DatabaseLoadProblem::None, {kSeed}, {}},
                    LoadCase{"byte_order_mark_then_seed", kByteOrderMark + kSeedText, DatabaseLoadProblem::None,
                             {kSeed}, {}},
                    LoadCase{"byte_order_mark_alone", kByteOrderMark, DatabaseLoadProblem::None, {}, {}},
                    LoadCase{"skipped_lines_kept",
                             kByteOrderMark + "a|b\r\n" + kSeedText + "\r\n\r\nx|y|z|w|v\r\n",
                             DatabaseLoadProblem::None,
                             {kSeed},
                             {"a|b", "x|y|z|w|v"}},
                    LoadCase{"latin1", "caf\xE9|1X1||00\r\n", DatabaseLoadProblem::NotUtf8, {}, {}},
                    LoadCase{"utf16", std::string("\xFF\xFE" "a\0|\0", 6), DatabaseLoadProblem::NotUtf8, {}, {}},
                    LoadCase{"bad_byte_in_last_line", kSeedText + "\r\n" + "a|b|c|\xC0\x80",
                             DatabaseLoadProblem::NotUtf8, {}, {}},
                    ManyLines("larger_than_a_read_piece", "", DatabaseLoadProblem::None),
                    ManyLines("bad_byte_past_the_first_read_piece", "a|b|c|\xC0\x80\r\n", DatabaseLoadProblem::NotUtf8)),
    [](const auto& info) { return std::string(info.param.name); });

// These plain tests are listed under Load, the table's under Cases/Load, so a test filter has to
// name both to run them together. A missing file and a folder at the path share the problem
// CannotRead and differ only in Error.Kind.
TEST(Load, ReportsWhatCannotBeRead) {
    testing_support::ScratchDir missing;
    const core::DatabaseLoad none = core::LoadDatabase(core::DatabasePath(missing.Path()));
    EXPECT_EQ(none.Problem, DatabaseLoadProblem::CannotRead);
    EXPECT_EQ(none.Error.Kind, FileErrorKind::NotFound);

    testing_support::ScratchDir folder;
    fs::create_directory(core::DatabasePath(folder.Path()));
    const core::DatabaseLoad notAFile = core::LoadDatabase(core::DatabasePath(folder.Path()));
    EXPECT_EQ(notAFile.Problem, DatabaseLoadProblem::CannotRead);
    EXPECT_EQ(notAFile.Error.Kind, FileErrorKind::NotAFile);
    EXPECT_TRUE(notAFile.Document.Entries.empty());
}

// ---- save ----

TEST(Save, WritesSkippedLinesBackAfterTheEntriesWithoutAByteOrderMark) {
    // The broken lines stand before and between the entries on purpose. After the save they follow
    // the entries in their old order, the blank line is gone, and the spaces around the new
    // entry's description are still there.
    testing_support::ScratchDir dir;
    const fs::path path =
        dir.Write("database.txt", kByteOrderMark + "first bad\r\na|b|c|d\r\nx|y|z|w|v\r\n\r\n" + kSeedText);
    const core::DatabaseLoad load = core::LoadDatabase(core::DatabasePath(dir.Path()));
    ASSERT_EQ(load.Problem, DatabaseLoadProblem::None);

    std::vector<DatabaseEntry> entries = load.Document.Entries;
    entries.push_back({"新条目", "2X2", " 说明 ", "10"});
    const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(dir.Path()), entries, load.Document.SkippedLines, false);

    EXPECT_FALSE(save.Error);
    EXPECT_TRUE(save.MovedAsideTo.empty());
    const std::string expected = "a|b|c|d\r\n" + kSeedText + "\r\n新条目|2X2| 说明 |10\r\nfirst bad\r\nx|y|z|w|v\r\n";
    EXPECT_EQ(ReadText(path), expected);

    // A second round changes nothing.
    const core::DatabaseLoad again = core::LoadDatabase(core::DatabasePath(dir.Path()));
    // Loading what was just saved gives the same two lists, so repeated saves cannot reorder the
    // lines or add to them.
    EXPECT_EQ(again.Document.Entries, entries);
    EXPECT_EQ(again.Document.SkippedLines, load.Document.SkippedLines);
    EXPECT_FALSE(core::SaveDatabase(core::DatabasePath(dir.Path()), again.Document.Entries, again.Document.SkippedLines, false).Error);
    EXPECT_EQ(ReadText(path), expected);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{"database.txt"});
}

// ---- a file that could not be loaded ----

struct MoveAsideCase {
    const char* name;
    bool earlierCopy;  // database.txt.bad from an earlier run is already there
    const char* expectedName;
    friend void PrintTo(const MoveAsideCase& c, std::ostream* os) { *os << c.name; }
};

class MoveAside : public testing::TestWithParam<MoveAsideCase> {};

// The flag is true here because the load failed: the file may hold data the user can still rescue,
// so it is renamed, not overwritten. With database.txt.bad already taken, the next name is
// database.txt.bad.1, and the earlier copy keeps its content.
TEST_P(MoveAside, KeepsTheUnreadableFileBesideTheNewOne) {
    testing_support::ScratchDir dir;
    const std::string unreadable = "caf\xE9|1X1||00\r\n";
    dir.Write("database.txt", unreadable);
    if (GetParam().earlierCopy) dir.Write("database.txt.bad", std::string("earlier"));
    const core::DatabaseLoad load = core::LoadDatabase(core::DatabasePath(dir.Path()));
    ASSERT_EQ(load.Problem, DatabaseLoadProblem::NotUtf8);

    const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(dir.Path()), std::vector<DatabaseEntry>{kSeed}, {}, true);

    EXPECT_FALSE(save.Error);
    EXPECT_EQ(save.MovedAsideTo, dir.Path() / GetParam().expectedName);
    EXPECT_EQ(ReadText(save.MovedAsideTo), unreadable);
    EXPECT_EQ(ReadText(core::DatabasePath(dir.Path())), kSeedText + "\r\n");
    if (GetParam().earlierCopy) {
        EXPECT_EQ(ReadText(dir.Path() / "database.txt.bad"), "earlier");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveAside,
                         testing::Values(MoveAsideCase{"first_copy", false, "database.txt.bad"},
                                         MoveAsideCase{"earlier_copy_kept", true, "database.txt.bad.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveAside, AFolderAtThePathIsMovedWithItsContent) {
    testing_support::ScratchDir dir;
    const fs::path path = core::DatabasePath(dir.Path());
    fs::create_directory(path);
    // The temporary stream is closed at the end of this statement, so "kept" is on disk before the
    // folder is moved.
    std::ofstream(path / "inside.txt") << "kept";
    ASSERT_EQ(core::LoadDatabase(core::DatabasePath(dir.Path())).Problem, DatabaseLoadProblem::CannotRead);

    const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(dir.Path()), std::vector<DatabaseEntry>{kSeed}, {}, true);

    EXPECT_FALSE(save.Error) << save.Error.Detail;
    EXPECT_EQ(save.MovedAsideTo, dir.Path() / "database.txt.bad");
    EXPECT_EQ(ReadText(save.MovedAsideTo / "inside.txt"), "kept");
    EXPECT_EQ(ReadText(path), kSeedText + "\r\n");
}

// Asking for a move with nothing at the path is no error: the file is simply written, and the
// empty MovedAsideTo tells the caller that there is no copy to report.
TEST(MoveAside, NothingToMoveWhenTheFileIsMissing) {
    testing_support::ScratchDir dir;
    const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(dir.Path()), std::vector<DatabaseEntry>{kSeed}, {}, true);
    EXPECT_FALSE(save.Error);
    EXPECT_TRUE(save.MovedAsideTo.empty());
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{"database.txt"});
}

// ---- failed writes ----

struct FailedSaveCase {
    const char* name;
    bool readOnly;  // otherwise the mount is too small for the new content
    bool moveAsideFirst;
    friend void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }
};

class FailedSave : public testing::TestWithParam<FailedSaveCase> {};

// After a failed save the folder must look untouched, even when a move aside was asked for. The
// file is then still, or again, under its own name, MovedAsideTo is empty, and no partly written
// file takes up room on the full mount.
TEST_P(FailedSave, LeavesTheOldFileAsItWas) {
    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot, "64k");
    // Where a tmpfs cannot be mounted, the test is skipped with the reason given and does not
    // fail.
    if (!mount) GTEST_SKIP() << whyNot;
    const fs::path path = core::DatabasePath(mount->Path());
    const std::string old = GetParam().moveAsideFirst ? "caf\xE9|1X1||00\r\n" : kSeedText;
    PutFile(path, old);
    // Has to come after PutFile, which needs the mount writable.
    if (GetParam().readOnly) {
        ASSERT_TRUE(mount->MakeReadOnly());
    }

    // 2,000 entries of about 70 bytes overflow the 64 KiB mount.
    const DatabaseEntry entry{"名称名称", "1X1", "说明说明说明", "1000A0000500F87CEF031000A0000500F8"};
    const std::vector<DatabaseEntry> entries(2000, entry);
    const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(mount->Path()), entries, {}, GetParam().moveAsideFirst);

    EXPECT_TRUE(save.Error);
    EXPECT_FALSE(save.Error.Detail.empty());
    EXPECT_TRUE(save.MovedAsideTo.empty());
    EXPECT_EQ(ReadText(path), old);
    EXPECT_EQ(FilesIn(mount->Path()), std::vector<fs::path>{"database.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSave,
                         testing::Values(FailedSaveCase{"read_only", true, false},
                                         FailedSaveCase{"read_only_unreadable_file", true, true},
                                         FailedSaveCase{"disk_full", false, false},
                                         FailedSaveCase{"disk_full_unreadable_file", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no file there and none to be made, Ensure reports the error, and the load that follows
// reports CannotRead instead of passing for an empty database.
TEST(FailedSave, EnsureOnAReadOnlyFolderReportsItAndCreatesNothing) {
    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot);
    if (!mount) GTEST_SKIP() << whyNot;
    ASSERT_TRUE(mount->MakeReadOnly());

    EXPECT_TRUE(core::EnsureDatabaseFile(core::DatabasePath(mount->Path())));
    EXPECT_TRUE(FilesIn(mount->Path()).empty());
    EXPECT_EQ(core::LoadDatabase(core::DatabasePath(mount->Path())).Problem, DatabaseLoadProblem::CannotRead);
}

// ---- writes over the file's own bytes ----

const std::string kOld = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n";
// kOld is two lines of 16 bytes, 32 in all, and this adds a line of 13, which makes 45. The
// offsets used in the recovery cases below count these bytes, where each Chinese character takes
// three.
const std::string kNew = kOld + "丙|1X1||CC\r\n";

// OldBytes tells the write what the file holds at the moment. The options do not ask for a write
// in place; in these tests a second hard link to the file brings it about.
core::DatabaseWriteOptions InPlaceOptions() {
    core::DatabaseWriteOptions options;
    options.OldBytes = kOld;
    return options;
}

TEST(InPlaceWrite, ThroughASecondLinkBothNamesSeeTheNewBytesAndNoCopyStays) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("database.txt", kOld);
    // Replacing the file by a rename would leave this name on the old inode with the old bytes, so
    // reading kNew through it shows that the file itself was overwritten.
    fs::create_hard_link(path, dir.Path() / "link");

    const core::DatabaseWrite write = core::WriteDatabaseFile(path, kNew, InPlaceOptions());

    EXPECT_EQ(write.Result, core::DatabaseWrite::Outcome::Written);
    EXPECT_TRUE(write.InPlace);
    EXPECT_EQ(ReadText(dir.Path() / "link"), kNew);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<fs::path>{"database.txt", "link"}));
}

// Room on the disk for one more copy of the file, not two: the copy of the new bytes gives way
// to the copy of the old ones, which the write cannot do without.
TEST(InPlaceWrite, RoomForOneCopyGoesToTheOldBytes) {
    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot, "64k");
    if (!mount) GTEST_SKIP() << whyNot;
    // The loop stops just past 22 KiB. The file and one copy take about 44 KiB of the 64, while a
    // second copy would bring it to about 66. The number in each name is the length so far, so no
    // two lines are alike.
    std::string old;
    while (old.size() < 22 * 1024) old += "条目" + std::to_string(old.size()) + "|1X1||0000000000000000\r\n";
    const std::string text = old + "新|1X1||00\r\n";
    const fs::path path = core::DatabasePath(mount->Path());
    PutFile(path, old);
    fs::create_hard_link(path, mount->Path() / "link");
    core::DatabaseWriteOptions options;
    options.OldBytes = old;

    const core::DatabaseWrite write = core::WriteDatabaseFile(path, text, options);

    EXPECT_EQ(write.Result, core::DatabaseWrite::Outcome::Written) << write.Error.Detail;
    EXPECT_TRUE(ReadText(mount->Path() / "link") == text);  // 22 KiB, not worth printing
    EXPECT_EQ(FilesIn(mount->Path()), (std::vector<fs::path>{"database.txt", "link"}));
}

// Nowhere to keep the old bytes (database.txt.old taken by a folder, no spare place): the
// write does not begin.
TEST(InPlaceWrite, WithoutACopyOfTheOldBytesNothingIsWritten) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("database.txt", kOld);
    fs::create_hard_link(path, dir.Path() / "link");
    fs::create_directory(dir.Path() / "database.txt.old");
    // A file inside keeps the folder from being removed by a plain delete, so the name
    // database.txt.old stays taken.
    dir.Write("database.txt.old/inside", std::string("x"));

    const core::DatabaseWrite write = core::WriteDatabaseFile(path, kNew, InPlaceOptions());

    EXPECT_EQ(write.Result, core::DatabaseWrite::Outcome::NoOldCopy);
    EXPECT_TRUE(write.Error);
    EXPECT_EQ(ReadText(path), kOld);

    // A spare place takes the copy instead, and gives it up once the write is done.
    testing_support::ScratchDir spare;
    core::DatabaseWriteOptions options = InPlaceOptions();
    // The folder "data" does not exist yet, so the write has to create it before it can put the
    // copy there.
    options.SpareOldCopy = spare.Path() / "data" / "database-0.old";
    EXPECT_EQ(core::WriteDatabaseFile(path, kNew, options).Result, core::DatabaseWrite::Outcome::Written);
    EXPECT_EQ(ReadText(dir.Path() / "link"), kNew);
    EXPECT_FALSE(fs::exists(options.SpareOldCopy));
}

TEST(InPlaceWrite, AChangeSeenRightBeforeTheWriteStopsIt) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "atomic");
        testing_support::ScratchDir dir;
        const fs::path path = dir.Write("database.txt", kOld);
        if (linked) fs::create_hard_link(path, dir.Path() / "link");
        core::DatabaseWriteOptions options = InPlaceOptions();
        // Stands for another program changing the file at the last moment. The bytes on disk still
        // equal OldBytes, so it is this answer alone that stops the write.
        options.StillExpected = [] { return false; };

        const core::DatabaseWrite write = core::WriteDatabaseFile(path, kNew, options);

        EXPECT_EQ(write.Result, core::DatabaseWrite::Outcome::Untouched);
        EXPECT_EQ(write.Error.Kind, FileErrorKind::ChangedMeanwhile);
        EXPECT_EQ(ReadText(path), kOld);
        // Whatever copies were prepared by then must be gone again, on both routes.
        const std::vector<fs::path> names = linked ? std::vector<fs::path>{"database.txt", "link"}
                                                   : std::vector<fs::path>{"database.txt"};
        EXPECT_EQ(FilesIn(dir.Path()), names);
    }
}

struct RecoveryCase {
    const char* name;
    std::optional<std::string> file;  // nothing: the file is missing
    std::vector<std::string> before;  // other names in the folder beforehand
    core::DatabaseRecovery::Outcome result;
    const char* keptAs;               // where the file's bytes went; empty: nowhere
    friend void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }
};

class Recovery : public testing::TestWithParam<RecoveryCase> {};

// database.txt.old left by a save a kill stopped: the old bytes go back through the same inode,
// what the file held instead is kept, and the copy goes.
TEST_P(Recovery, PutsTheOldBytesBackAndKeepsWhatTheFileHeld) {
    const RecoveryCase& c = GetParam();
    testing_support::ScratchDir dir;
    const fs::path path = core::DatabasePath(dir.Path());
    dir.Write("database.txt.old", kOld);
    for (const std::string& name : c.before) dir.Write(name, std::string("earlier"));
    if (c.file) {
        dir.Write("database.txt", *c.file);
        fs::create_hard_link(path, dir.Path() / "link");
    }

    const core::DatabaseRecovery recovery = core::RecoverInterruptedWrite(path, {});

    EXPECT_EQ(recovery.Result, c.result);
    EXPECT_EQ(ReadText(path), kOld);
    // The link must show the old bytes as well, which holds only if they were written into the
    // existing inode. A missing file has no link to check.
    if (c.file) {
        EXPECT_EQ(ReadText(dir.Path() / "link"), kOld);
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "database.txt.old"));
    EXPECT_EQ(recovery.KeptAt.filename().string(), c.keptAs);
    // Tests for a non-empty name. This also guards *c.file, since the case without a file expects
    // nothing to be kept.
    if (*c.keptAs) {
        EXPECT_EQ(ReadText(recovery.KeptAt), *c.file);
    }
    for (const std::string& name : c.before) EXPECT_EQ(ReadText(dir.Path() / name), "earlier");
}

// If the file already equals the copy, nothing is put back and the copy is just removed. Otherwise
// the old bytes win, even over a complete kNew, since a copy still lying there means the save did
// not finish. The cut at 20 bytes leaves the first line of 16 and "乙|" of the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, Recovery,
    testing::Values(RecoveryCase{"killed_before_the_write", kOld, {}, core::DatabaseRecovery::Outcome::Nothing, ""},
                    RecoveryCase{"cut_short", kNew.substr(0, 20), {}, core::DatabaseRecovery::Outcome::PutBack,
                                 "database.txt.interrupted"},
                    RecoveryCase{"killed_after_the_write", kNew, {}, core::DatabaseRecovery::Outcome::PutBack,
                                 "database.txt.interrupted"},
                    RecoveryCase{"an_earlier_one_kept", kNew, {"database.txt.interrupted"},
                                 core::DatabaseRecovery::Outcome::PutBack, "database.txt.interrupted.1"},
                    RecoveryCase{"file_removed", std::nullopt, {}, core::DatabaseRecovery::Outcome::PutBack, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that breaks off in the middle of a line is still left alone when no copy exists, as there
// is nothing to restore it from.
TEST(Recovery, WithoutACopyLeavesEverythingAsItIs) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("database.txt", kNew.substr(0, 20));
    testing_support::ScratchDir spare;
    EXPECT_EQ(core::RecoverInterruptedWrite(path, spare.Path() / "database-0.old").Result,
              core::DatabaseRecovery::Outcome::Nothing);
    EXPECT_EQ(ReadText(path), kNew.substr(0, 20));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<fs::path>{"database.txt"});

    // The copy in the spare place is found too.
    spare.Write("database-0.old", kOld);
    const core::DatabaseRecovery recovery = core::RecoverInterruptedWrite(path, spare.Path() / "database-0.old");
    EXPECT_EQ(recovery.Result, core::DatabaseRecovery::Outcome::PutBack);
    EXPECT_EQ(ReadText(path), kOld);
    // What the file held is kept beside the copy it was restored from, here in the spare folder,
    // under the copy's name with ".interrupted" for ".old".
    EXPECT_EQ(recovery.KeptAt, spare.Path() / "database-0.interrupted");
    EXPECT_FALSE(fs::exists(spare.Path() / "database-0.old"));
}

// A write in place stopped by a kill, then a line appended by another program before the next
// run: the old bytes go back with the appended line after them. database.txt.new, the copy of
// what the write was writing, tells the two apart; the file as found is kept whole as before.
struct LateLineCase {
    const char* name;
    std::string old;
    std::optional<std::string> written;  // database.txt.new; nothing: no such copy
    std::string file;
    std::string recovered;
    // How many lines were carried over from the file as found, repeated ones counted separately.
    int lateLines;
    friend void PrintTo(const LateLineCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kLate = "外|1X1||EE\r\n";
// As long as kOld, 32 bytes, so a write stopped halfway leaves a mix of the two with no change in
// length.
const std::string kEdited = "甲|2X2|改|AB\r\n乙|2X2|二|BB\r\n";  // kOld's first line edited
// Shorter than kNew, 29 bytes against 45, so until the file is cut to its new length the last 16
// old bytes still follow the new text.
const std::string kFirstRemoved = "乙|2X2|二|BB\r\n丙|1X1||CC\r\n";  // kNew without its first line

class RecoveryWithLateLines : public testing::TestWithParam<LateLineCase> {};

TEST_P(RecoveryWithLateLines, KeepsTheLinesAppendedAfterTheKill) {
    const LateLineCase& c = GetParam();
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("database.txt", c.file);
    fs::create_hard_link(path, dir.Path() / "link");
    dir.Write("database.txt.old", c.old);
    if (c.written) dir.Write("database.txt.new", *c.written);

    const core::DatabaseRecovery recovery = core::RecoverInterruptedWrite(path, {});

    EXPECT_EQ(recovery.Result, core::DatabaseRecovery::Outcome::PutBack);
    EXPECT_EQ(ReadText(path), c.recovered);
    EXPECT_EQ(ReadText(dir.Path() / "link"), c.recovered);
    EXPECT_EQ(recovery.LateLines, c.lateLines);
    EXPECT_EQ(ReadText(recovery.KeptAt), c.file);
    // Both database.txt.old and database.txt.new must be gone, or the next start would take them
    // for another interrupted write.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<fs::path>{"database.txt", "database.txt.interrupted", "link"}));
}

// Remains of the write must not pass for appended lines. In cut_short_past_the_old_end the file
// breaks off after "丙|", so the late line is glued to it and must come back without that start. In
// cut_short_inside_a_line six new bytes give a first line "甲|2X1|一|AA", found in neither text, yet
// not counted. In shorter_text_not_yet_cut the leftover begins with "B\r\n", the end of an old
// line. Old bytes without a line end get one before the late line is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryWithLateLines,
    testing::Values(
        LateLineCase{"written_then_appended", kOld, kNew, kNew + kLate, kOld + kLate, 1},
        LateLineCase{"written_nothing_appended", kOld, kNew, kNew, kOld, 0},
        LateLineCase{"cut_short_past_the_old_end", kOld, kNew, kNew.substr(0, kOld.size() + 4) + kLate, kOld + kLate, 1},
        LateLineCase{"cut_short_inside_a_line", kOld, kEdited, kEdited.substr(0, 6) + kOld.substr(6) + kLate,
                     kOld + kLate, 1},
        LateLineCase{"shorter_text_not_yet_cut", kNew, kFirstRemoved, kFirstRemoved + kNew.substr(kFirstRemoved.size()) + kLate,
                     kNew + kLate, 1},
        LateLineCase{"killed_before_the_write", kOld, kNew, kOld + kLate + kLate, kOld + kLate + kLate, 2},
        LateLineCase{"old_bytes_without_a_line_end", "甲|1X1||AA", "甲|1X1||AA\r\n丙|1X1||CC\r\n",
                     "甲|1X1||AA\r\n丙|1X1||CC\r\n" + kLate, "甲|1X1||AA\r\n" + kLate, 1},
        // Another program rewrote the file since: its lines that neither the old bytes nor the
        // write hold are kept, at the end.
        LateLineCase{"rewritten_since", kOld, kNew, "# 编辑过\r\n" + kNew, kOld + "# 编辑过\r\n", 1},
        // A copy left by an earlier version of the tool, without the new bytes beside it.
        LateLineCase{"no_copy_of_the_new_bytes", kOld, std::nullopt, kNew + kLate, kOld, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
