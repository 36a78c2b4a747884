// The one write path and the history of states: commit, undo, redo, restore, outside changes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <functional>
#include <map>
#include <random>

#include "core/backup/commit_stash.h"
#include "core/backup/folder_lock.h"
#include "core/files/qt_path.h"
#include "core/backup/history.h"
#include "core/backup/history_repair.h"
#include "core/backup/sha1.h"
#include "core/backup/state_hash.h"
#include "core/backup/xxh3_digest.h"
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

std::string Hash(const Bytes& bytes) { return core::backup::StateHash(bytes); }

TEST(HistoryText, ReadsBackWhatItWrote) {
    const History history{{{Hash(State(0)), "20260101-000000-000.qxs", "outside", ""},
                           {Hash(State(1)), "", "导入 3 件\n第二行", "导入4件 伊斯 2X2\r\n100% 完成"},
                           {Hash(State(2)), "20260101-000000-001.qxs", "restore 20260101-000000-000.qxs", " %20 \t%"}},
                          1};
    History expected = history;
    expected.Entries[1].Label = "导入 3 件 第二行";  // one line per state
    expected.Entries[1].Summary = "导入4件 伊斯 2X2  100% 完成";
    const std::string text = core::backup::FormatHistory(history);
    EXPECT_EQ(core::backup::ParseHistory(text), expected) << text;
    EXPECT_TRUE(text.starts_with("qx7-history 3\n")) << text;
    EXPECT_EQ(core::backup::ParseHistory(core::backup::FormatHistory(History{})), History{});
}

// Histories written before summaries were kept read as they did, with no summary; labels keep
// their spaces.
TEST(HistoryText, ReadsTheSecondFormWithoutSummaries) {
    const std::string text = "qx7-history 2\ncursor 1\n" + Hash(State(0)) + " 20260101-000000-000.qxs outside\n" +
                             Hash(State(1)) + " - restore 20260101-000000-000.qxs\n" + Hash(State(2)) + " 20260101-000000-002.qxs 100%\n";
    const History expected{{{Hash(State(0)), "20260101-000000-000.qxs", "outside", ""},
                            {Hash(State(1)), "", "restore 20260101-000000-000.qxs", ""},
                            {Hash(State(2)), "20260101-000000-002.qxs", "100%", ""}},
                           1};
    EXPECT_EQ(core::backup::ParseHistory(text), expected);
}

// A third-form line holds exactly a label and a summary, each escaped whole.
TEST(HistoryText, TheThirdFormRefusesABrokenStep) {
    const std::string head = "qx7-history 3\ncursor 0\n" + Hash(State(0)) + " - ";
    EXPECT_EQ(core::backup::ParseHistory(head + "%E5%AF%BC%E5%85%A5 a%20b\n").Entries.at(0).Label, "导入");
    for (const std::string_view step : {"x", "x y z", "x%2 y", "x y%", "x y%G0", "x y%2g"}) {
        EXPECT_EQ(core::backup::ParseHistory(head + std::string(step) + "\n"), History{}) << step;
    }
}

// Text that holds no state that reads is an empty history (with a cursor cut short of its
// line end, or states that name no hash or a backup outside the folder).
TEST(HistoryText, AnythingElseIsAnEmptyHistory) {
    const std::string hash = Hash(State(0));
    for (const std::string& text : std::vector<std::string>{std::string(), "qx7-history 2\ncursor 0\n",
                                    "qx7-history 3\ncursor 0", "qx7-history 9\ncursor 0\n" + hash + " - x y\n",
                                    "qx7-history 1\ncursor 0\nabc - x\n",
                                    "qx7-history 1\ncursor 0\n" + hash + " ../../etc/passwd x\n",
                                    "qx7-history 1\ncursor 0\n" + hash + "\n"}) {
        EXPECT_EQ(core::backup::ParseHistory(text), History{}) << text;
    }
}

// A lost or changed byte costs the line it is in, never the whole history: the other states
// read, and the cursor stays on its state while that reads.
TEST(HistoryText, ADamagedHistoryKeepsEveryLineThatReads) {
    const History whole{{{Hash(State(0)), "20260101-000000-000.qxs", "outside", ""},
                         {Hash(State(1)), "20260101-000000-001.qxs", "导入", "导入1件"},
                         {Hash(State(2)), "20260101-000000-002.qxs", "删除", "删除 伊斯 (3,4)"},
                         {Hash(State(3)), "", "清空", ""}},
                        2};
    const std::string text = core::backup::FormatHistory(whole);
    std::vector<std::size_t> lineStarts;  // of the head, the cursor and the four states
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) lineStarts.push_back(at);
    ASSERT_EQ(lineStarts.size(), 6u);
    const auto flipped = [&](std::size_t line, std::size_t offset, char c) {
        std::string damaged = text;
        damaged[lineStarts[line] + offset] = c;
        return damaged;
    };
    const auto without = [&](std::size_t line) {
        std::string damaged = text;
        const std::size_t end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : text.size();
        return damaged.erase(lineStarts[line], end - lineStarts[line]);
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> kept;  // the states of whole that read
        std::size_t cursor;
        bool cursorLost;
    };
    const std::vector<Case> cases = {
        {"the first state's hash", flipped(2, 7, 'g'), {1, 2, 3}, 1, false},
        {"a middle state's label", flipped(3, 62, '%'), {0, 2, 3}, 1, false},
        {"the last state's hash", flipped(5, 0, 'X'), {0, 1, 2}, 2, false},
        {"no final line end", text.substr(0, text.size() - 1), {0, 1, 2, 3}, 2, false},
        {"cut inside the last state", text.substr(0, lineStarts[5] + 20), {0, 1, 2}, 2, false},
        {"an empty line in the middle", text.substr(0, lineStarts[3]) + "\n" + text.substr(lineStarts[3]), {0, 1, 2, 3}, 2, false},
        {"the cursor's own state", flipped(4, 1, '\x01'), {0, 1, 3}, 2, true},
        {"the cursor line", flipped(1, 7, 'x'), {0, 1, 2, 3}, 3, true},
        {"a cursor past the end", flipped(1, 7, '9'), {0, 1, 2, 3}, 3, true},
        {"the head line", flipped(0, 3, '\xFF'), {0, 1, 2, 3}, 2, false},
        {"the head line lost", without(0), {0, 1, 2, 3}, 2, false},
    };
    for (const Case& c : cases) {
        const core::backup::ParsedHistory parsed = core::backup::ReadHistoryText(c.text);
        History expected{{}, c.cursor};
        for (const int kept : c.kept) expected.Entries.push_back(whole.Entries[kept]);
        EXPECT_EQ(parsed.Readable, expected) << c.name;
        EXPECT_TRUE(parsed.Damaged) << c.name;
        EXPECT_EQ(parsed.CursorLost, c.cursorLost) << c.name;
        EXPECT_EQ(core::backup::ParseHistory(c.text), expected) << c.name;
    }
    const core::backup::ParsedHistory read = core::backup::ReadHistoryText(text);
    EXPECT_EQ(read.Readable, whole);
    EXPECT_FALSE(read.Damaged || read.CursorLost);
    EXPECT_FALSE(core::backup::ReadHistoryText("").Damaged) << "no history yet is no damage";
    EXPECT_FALSE(core::backup::ReadHistoryText(core::backup::FormatHistory(History{})).Damaged);
    EXPECT_TRUE(core::backup::ReadHistoryText("qx7-history 9\ncursor 0\n").Damaged) << "a later form is kept, not written over";
}

// A damaged head leaves the form to tell from the lines: the one that reads the most of them.
TEST(HistoryText, ADamagedHeadIsReadInTheFormThatReadsTheLines) {
    const std::string second = "qx7-history 2\ncursor 1\n" + Hash(State(0)) + " 20260101-000000-000.qxs outside\n" + Hash(State(1)) +
                               " - restore 20260101-000000-000.qxs now\n";
    const std::string first = "qx7-history 1\ncursor 0\n" + core::backup::Sha1Hex(State(0)) + " - x\n";
    for (const std::string& whole : {second, first, core::backup::FormatHistory({{{Hash(State(0)), "-", "a b", "c d"}}, 0})}) {
        std::string damaged = whole;
        damaged[4] = '#';
        const core::backup::ParsedHistory read = core::backup::ReadHistoryText(damaged);
        EXPECT_EQ(read.Readable, core::backup::ParseHistory(whole)) << whole;
        EXPECT_TRUE(read.Damaged);
    }
}

// A cursor whose line was lost goes to the state the file holds, the newest one of that hash.
TEST(HistoryText, ALostCursorIsPutOnTheFilesState) {
    History history{{{Hash(State(0)), "a.qxs", "x", ""}, {Hash(State(1)), "b.qxs", "x", ""},
                     {Hash(State(0)), "c.qxs", "x", ""}, {Hash(State(2)), "", "x", ""}},
                    3};
    const std::vector<std::pair<Bytes, std::size_t>> cases = {{State(1), 1}, {State(0), 2}, {State(2), 3}, {State(9), 3}};
    for (const auto& [file, cursor] : cases) {
        history.Cursor = 0;
        core::backup::PlaceCursorOn(history, core::backup::StateHasher(file));
        EXPECT_EQ(history.Cursor, cursor) << cursor;
    }
}

// The form every history is written in from now on is fixed: a change of byte order or of
// digits would make every recorded state unknown.
TEST(StateHash, IsXxh3Of128BitsInHexAfterItsName) {
    const std::string abc = "abc";
    EXPECT_EQ(core::backup::StateHash({}), "xxh3:99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(core::backup::StateHash({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              "xxh3:06b05ab6733a618578af5f94892f3950");
    EXPECT_TRUE(core::backup::IsCurrentForm(Hash(State(3))));
    EXPECT_FALSE(core::backup::IsCurrentForm(core::backup::FromBareSha1(core::backup::Sha1Hex(State(3)))));
}

// The processor decides which build of the hash runs: every build it can run must write the
// same states, at every length where XXH3 takes another way (up to 16, 128 and 240 bytes, then
// blocks of 1,024 with stripes of 64 and a last part).
TEST(StateHash, TheWideBuildsHashAsThePortableOne) {
    using core::backup::detail::Xxh3Build;
    struct Build {
        const char* Name;
        Xxh3Build Needs;
        void (*Hash)(const void*, std::size_t, unsigned char*);
    };
    const Build builds[] = {{"avx2", Xxh3Build::Avx2, core::backup::detail::Xxh3Avx2},
                            {"avx512", Xxh3Build::Avx512, core::backup::detail::Xxh3Avx512}};
    const Xxh3Build fastest = core::backup::detail::FastestXxh3Build();
    if (fastest == Xxh3Build::Portable) GTEST_SKIP() << "no AVX2 here, or not built in";
    std::mt19937 random(7);
    for (const std::size_t size : {0, 1, 3, 4, 8, 9, 16, 17, 128, 129, 240, 241, 255, 256, 1023, 1024, 1025, 4096,
                                   65'537, 1'300'000}) {
        Bytes bytes(size);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        unsigned char portable[16];
        core::backup::detail::Xxh3Portable(bytes.data(), bytes.size(), portable);
        for (const Build& build : builds) {
            if (build.Needs > fastest) continue;
            unsigned char wide[16];
            build.Hash(bytes.data(), bytes.size(), wide);
            EXPECT_TRUE(std::equal(portable, portable + 16, wide)) << build.Name << " " << size;
        }
    }
}

TEST(StateHash, AHasherNamesItsBytesInEitherFormAndNoOtherState) {
    const Bytes bytes = State(2);
    const core::backup::StateHasher hasher(bytes);
    EXPECT_EQ(hasher.Hash(), Hash(State(2)));
    EXPECT_TRUE(hasher.Names(Hash(State(2))));
    EXPECT_TRUE(hasher.Names("sha1:" + core::backup::Sha1Hex(State(2))));
    EXPECT_FALSE(hasher.Names(Hash(State(1))));
    EXPECT_FALSE(hasher.Names("sha1:" + core::backup::Sha1Hex(State(1))));
    EXPECT_FALSE(hasher.Names(core::backup::Sha1Hex(State(2)))) << "a bare digest is no recorded hash";
}

TEST(HistoryText, ReadsTheFirstFormWithItsSha1States) {
    const std::string sha0 = core::backup::Sha1Hex(State(0));
    const std::string sha1 = core::backup::Sha1Hex(State(1));
    const History read = core::backup::ParseHistory("qx7-history 1\ncursor 1\n" + sha0 + " 20260101-000000-000.qxs outside\n" +
                                                    sha1 + " - 导入\n");
    const History expected{{{"sha1:" + sha0, "20260101-000000-000.qxs", "outside", ""}, {"sha1:" + sha1, "", "导入", ""}}, 1};
    EXPECT_EQ(read, expected);
    // Written again in the current form, the old states keep their hash and say which it is.
    const std::string text = core::backup::FormatHistory(read);
    EXPECT_TRUE(text.starts_with("qx7-history 3\ncursor 1\nsha1:" + sha0 + " ")) << text;
    EXPECT_EQ(core::backup::ParseHistory(text), expected);
}

TEST(HistoryText, EachFormTakesOnlyItsOwnHashes) {
    const std::string sha = core::backup::Sha1Hex(State(0));
    const std::string xxh = Hash(State(0)).substr(5);
    std::string upper = sha;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& text : std::vector<std::string>{
             "qx7-history 2\ncursor 0\n" + sha + " - x\n",            // bare SHA-1 in the second form
             "qx7-history 1\ncursor 0\nsha1:" + sha + " - x\n",       // named in the first
             "qx7-history 1\ncursor 0\n" + xxh + " - x\n",
             "qx7-history 2\ncursor 0\nxxh3:" + sha + " - x\n",       // 40 digits for XXH3
             "qx7-history 2\ncursor 0\nsha1:" + xxh + " - x\n",       // 32 for SHA-1
             "qx7-history 2\ncursor 0\nsha1:" + upper + " - x\n",
             "qx7-history 2\ncursor 0\nmd5:" + xxh + " - x\n",
             "qx7-history 4\ncursor 0\nxxh3:" + xxh + " - x y\n"}) {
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
    // The history as the first versions wrote it: each state by its bare SHA-1.
    void WriteFirstForm(const History& history, const std::vector<Bytes>& states) {
        std::string text = "qx7-history 1\ncursor " + std::to_string(history.Cursor) + "\n";
        for (std::size_t i = 0; i < history.Entries.size(); ++i) {
            const auto& entry = history.Entries[i];
            text += core::backup::Sha1Hex(states[i]) + " " + (entry.Backup.empty() ? "-" : entry.Backup) + " " + entry.Label + "\n";
        }
        dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt", text);
    }
    std::string HistoryText() const {
        const Bytes bytes = ReadBytes(paths.BackupFolder / core::backup::kHistoryFileName);
        return {bytes.begin(), bytes.end()};
    }
    CommitStatus Undo() { return core::backup::UndoStash(paths, ReadBytes(stash)).Status; }
    CommitStatus Redo() { return core::backup::RedoStash(paths, ReadBytes(stash)).Status; }
    std::size_t BackupCount() const { return core::backup::ListBackups(paths.BackupFolder).size(); }
};

// The state written is kept as well as the one replaced: the history never depends on the file
// alone for a state the tool made.
TEST_F(StashHistory, CommitBacksUpTheReplacedBytesThenReplacesTheFile) {
    Commit(State(2));
    EXPECT_EQ(ReadBytes(stash), State(2));
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(ReadBytes(backups[0].Path), State(0));
    EXPECT_EQ(ReadBytes(backups[1].Path), State(2));
    const History history = core::backup::LoadHistory(paths);
    ASSERT_EQ(history.Entries.size(), 2u);
    EXPECT_EQ(history.Cursor, 1u);
    EXPECT_EQ(history.Entries[0].Backup, backups[0].Name);
    EXPECT_EQ(history.Entries[1].Backup, backups[1].Name);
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
    // Ten states are kept, and the one found at the first change; the first undo backs up
    // state 25 and so prunes state 15. From state 16 the undo goes back to the state found.
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(ReadBytes(stash), State(0));
    int redone = 0;
    while (Redo() == CommitStatus::Ok) ++redone;
    EXPECT_EQ(redone, 10);
    EXPECT_EQ(ReadBytes(stash), State(25));
}

TEST_F(StashHistory, AnOutsideChangeIsAStepOfItsOwn) {
    Commit(State(1));
    dir.Write("stash.qxs", State(7));  // the game saves
    Commit(State(8));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(7));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(1)) << "the game wrote over state 1, which its backup keeps";
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
}

// The state the tool wrote last is kept when it is written: another program writing over it
// while no program of the tool runs loses nothing, and undo writes it back byte for byte.
TEST_F(StashHistory, UndoOfAnOutsideChangeGoesBackToTheLastKnownState) {
    Commit(State(1));
    Commit(State(2));
    dir.Write("stash.qxs", State(7));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(2));
    const History history = core::backup::LoadHistory(paths);
    ASSERT_EQ(history.Entries.size(), 4u);
    EXPECT_EQ(history.Cursor, 2u);
    EXPECT_EQ(history.Entries[2].Label, "step") << "the second step is still the tool's own";
    EXPECT_EQ(history.Entries[3].Label, core::backup::kOutsideLabel);
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(1));
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(7)) << "the outside change was backed up, not lost";
}

TEST_F(StashHistory, RestoreWritesABackupAsANewStep) {
    Commit(State(1));
    Commit(State(2));
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    ASSERT_EQ(backups.size(), 3u);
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

// One byte of history.txt changed (the line of state 1): an open sets the file aside, tells it
// once, and goes on with the other states, which undo still reaches.
TEST_F(StashHistory, ADamagedHistoryIsSetAsideAndKeepsWhatReads) {
    for (int n = 1; n <= 3; ++n) Commit(State(n));
    std::string damaged = HistoryText();
    damaged[damaged.find(Hash(State(1))) + 6] = 'g';
    dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt", damaged);

    const Bytes fileBytes = ReadBytes(stash);  // the hasher only looks at them
    const core::backup::StateHasher file(fileBytes);
    EXPECT_EQ(core::backup::RepairDamagedHistory(paths, file, 0), "history.txt.damaged");
    const Bytes asideBytes = ReadBytes(paths.BackupFolder / "history.txt.damaged");
    EXPECT_EQ(std::string(asideBytes.begin(), asideBytes.end()), damaged);
    EXPECT_FALSE(core::backup::ReadHistoryText(HistoryText()).Damaged) << "what read is written in its place";
    EXPECT_EQ(core::backup::RepairDamagedHistory(paths, file, 0), "") << "told once";
    // The same damage back in place (a save that set it aside and then failed): written over
    // with what reads, as its copy aside holds it, and not told again.
    dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt", damaged);
    EXPECT_EQ(core::backup::RepairDamagedHistory(paths, file, 0), "");
    EXPECT_FALSE(core::backup::ReadHistoryText(HistoryText()).Damaged);
    EXPECT_FALSE(fs::exists(paths.BackupFolder / "history.txt.damaged.1"));

    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(2));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0)) << "state 1's line was lost, its backup stays on disk";
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
}

// The cursor's line damaged after two undos: the cursor goes to the state the file holds, so
// that both redos are still there.
TEST_F(StashHistory, ADamagedCursorGoesToTheFilesState) {
    for (int n = 1; n <= 3; ++n) Commit(State(n));
    ASSERT_EQ(Undo(), CommitStatus::Ok);
    ASSERT_EQ(Undo(), CommitStatus::Ok);
    std::string damaged = HistoryText();
    damaged.replace(damaged.find("cursor "), 8, "cursor ?");
    dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt", damaged);

    EXPECT_EQ(core::backup::RepairDamagedHistory(paths, core::backup::StateHasher(ReadBytes(stash)), 0), "history.txt.damaged");
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(2));
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(3));
}

// A change made with no open before it (another program of the tool, an older one) never writes
// over a damaged history: the file is copied aside first, under a name of its own when
// history.txt.damaged holds other bytes, and not again when it holds these.
TEST_F(StashHistory, ASaveNeverWritesOverADamagedHistory) {
    struct Case {
        const char* name;
        std::optional<std::string> asideBefore;  // what history.txt.damaged holds already
        std::vector<std::string> asideAfter;     // the set-aside files after the commit
    };
    const std::string damaged = "qx7-history 3\ncursor 0\n" + Hash(State(0)) + " - broken";  // no line end
    const std::vector<Case> cases = {
        {"none set aside yet", std::nullopt, {"history.txt.damaged"}},
        {"an earlier damage set aside", std::string("older"), {"history.txt.damaged", "history.txt.damaged.1"}},
        {"this damage set aside already", damaged, {"history.txt.damaged"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.BackupFolder);
        fs::create_directories(paths.BackupFolder);
        dir.Write("stash.qxs", State(0));
        dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt", damaged);
        if (c.asideBefore) dir.Write("data/backups/" + paths.BackupFolder.filename().string() + "/history.txt.damaged", *c.asideBefore);
        Commit(State(1));
        std::vector<std::string> asideAfter;
        for (const auto& entry : fs::directory_iterator(paths.BackupFolder)) {
            if (entry.path().filename().string().starts_with("history.txt.")) asideAfter.push_back(entry.path().filename().string());
        }
        std::ranges::sort(asideAfter);
        EXPECT_EQ(asideAfter, c.asideAfter);
        const Bytes kept = ReadBytes(paths.BackupFolder / c.asideAfter.back());
        EXPECT_EQ(std::string(kept.begin(), kept.end()), damaged);
        EXPECT_EQ(Undo(), CommitStatus::Ok) << "the commit's own step is recorded";
        EXPECT_EQ(ReadBytes(stash), State(0));
    }
}

// Three hundred nudges of one selection, a second apart: one step, one backup. One undo (and a
// restore of the backup) gives back the state before the first, and the step names the last.
TEST_F(StashHistory, MovesOfOneSelectionInQuickSuccessionAreOneStep) {
    const auto start = std::chrono::system_clock::now();
    for (int n = 1; n <= 300; ++n) {
        const core::backup::StepMerge merge{"3,", start + std::chrono::seconds(n), "run " + std::to_string(n)};
        const auto result = core::backup::CommitStash(paths, ReadBytes(stash), State(n), "移动", "nudge", merge);
        ASSERT_EQ(result.Status, CommitStatus::Ok);
        EXPECT_EQ(result.Amended, n > 1) << n;
    }
    const History history = core::backup::LoadHistory(paths);
    ASSERT_EQ(history.Entries.size(), 2u);
    EXPECT_EQ(history.Entries[1], (core::backup::HistoryEntry{Hash(State(300)), history.Entries[1].Backup, "移动", "run 300"}));
    // The state before the run and the state it ended in; none of the 299 between.
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(ReadBytes(backups[0].Path), State(0));
    EXPECT_EQ(backups[1].Name, history.Entries[1].Backup);
    EXPECT_EQ(ReadBytes(backups[1].Path), State(300));

    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(300));
    ASSERT_EQ(core::backup::RestoreStash(paths, State(300), backups[0].Name).Status, CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
}

// A move amends the step before only when that step is the last move of the same selection, at
// most three seconds before, and the file still holds its state; a run back to where it began
// leaves no step.
TEST_F(StashHistory, AMoveAmendsOnlyTheStepOfTheMoveJustBefore) {
    const auto t = std::chrono::system_clock::now();
    struct Case {
        const char* name;
        std::function<void()> between;  // after the first move
        std::string key;
        std::chrono::milliseconds after;
        int second;                      // the state the second move writes
        std::vector<int> undoneTo;       // the states each undo reaches until there is none
        std::size_t backups;             // kept after the second move
    };
    const std::vector<Case> cases = {
        {"the same selection, at once", [] {}, "3,", std::chrono::milliseconds(100), 2, {0}, 2},
        {"the same selection, three seconds on", [] {}, "3,", std::chrono::milliseconds(3000), 2, {0}, 2},
        {"the same selection, later", [] {}, "3,", std::chrono::milliseconds(3001), 2, {1, 0}, 3},
        {"another selection", [] {}, "4,", std::chrono::milliseconds(100), 2, {1, 0}, 3},
        {"a removal between", [&] { Commit(State(5)); }, "3,", std::chrono::milliseconds(100), 2, {5, 1, 0}, 4},
        // The first move's state has its backup: the other program's save does not lose it.
        {"another program's save between", [&] { dir.Write("stash.qxs", State(7)); }, "3,", std::chrono::milliseconds(100), 2, {7, 1, 0}, 4},
        {"an undo between", [&] { ASSERT_EQ(Undo(), CommitStatus::Ok); }, "3,", std::chrono::milliseconds(100), 2, {0}, 3},
        // The redo's state had a backup from the undo: folded into the run, it goes.
        {"an undo and a redo between", [&] { ASSERT_EQ(Undo(), CommitStatus::Ok); ASSERT_EQ(Redo(), CommitStatus::Ok); }, "3,",
         std::chrono::milliseconds(100), 2, {0}, 2},
        {"back where it began", [] {}, "3,", std::chrono::milliseconds(100), 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.BackupFolder);
        dir.Write("stash.qxs", State(0));
        const auto move = [&](const std::string& key, std::chrono::milliseconds at, int state) {
            const auto result = core::backup::CommitStash(paths, ReadBytes(stash), State(state), "移动", "", {key, t + at, ""});
            ASSERT_EQ(result.Status, CommitStatus::Ok);
        };
        move("3,", std::chrono::milliseconds(0), 1);
        c.between();
        move(c.key, c.after, c.second);
        EXPECT_EQ(ReadBytes(stash), State(c.second));
        EXPECT_EQ(BackupCount(), c.backups);
        std::vector<int> undoneTo;
        for (int n = 0; n < 5 && Undo() == CommitStatus::Ok; ++n) undoneTo.push_back(ReadBytes(stash)[2]);
        EXPECT_EQ(undoneTo, c.undoneTo);
    }
}

// Three hundred moves each a step of its own (other selections): the newest hundred states are
// kept, and the state found before the first, which undo and restore still reach.
TEST_F(StashHistory, ThreeHundredStepsStillReachTheStateFoundFirst) {
    for (int n = 1; n <= 300; ++n) Commit(State(n));
    int undone = 0;
    while (undone < 400 && Undo() == CommitStatus::Ok) ++undone;
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(undone, 100) << "the newest hundred states, then the one found";
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    ASSERT_FALSE(backups.empty());
    EXPECT_EQ(ReadBytes(backups.front().Path), State(0));
    while (Redo() == CommitStatus::Ok) {}
    ASSERT_EQ(core::backup::RestoreStash(paths, State(300), backups.front().Name).Status, CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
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
    ASSERT_EQ(BackupCount(), 2u);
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
// (as earlier versions recorded a change, its state only in the file; or, for undo and redo,
// before the file reached the state the cursor moved to): the history steps to the file's
// state, so that the next undo changes the file. Another program that writes the state before
// the tool's own back makes a step of its own: the tool's state stays to be undone to.
TEST_F(StashHistory, AChangeCutShortBetweenHistoryAndFileLeavesAnUndoThatWorks) {
    struct Case {
        const char* name;
        bool undoneFirst;       // the cut-short command was an undo from state 2
        bool stateOnlyInFile;   // state 2 has no backup, as earlier versions left it
        int fileLeftAt;         // what the kill left in the file
        int afterUndo;
        int afterRedo;
    };
    const std::vector<Case> cases = {
        {"commit of state 2 cut short", false, true, 1, 0, 1},  // state 2 never reached the file
        {"undo to state 1 cut short", true, false, 2, 1, 2},
        {"state 1 written back by another program", false, false, 1, 2, 1},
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
        if (c.stateOnlyInFile) fs::remove(paths.BackupFolder / core::backup::LoadHistory(paths).Entries.at(2).Backup);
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

// The same save a moment later, after the last compare and right before the rename: the swap
// brings it out instead of the bytes compared, it goes straight back into the file, and it is
// kept as a backup and an outside step, so that one undo reaches the state before the command
// and a redo the other program's save again. For each command that writes a state.
TEST_F(StashHistory, ASaveOfAnotherProgramRightBeforeTheRenameGoesBackAndIntoTheHistory) {
    struct Case {
        const char* name;
        std::function<core::backup::CommitResult()> command;
        int before;
    };
    const std::vector<Case> cases = {
        {"commit", [&] { return core::backup::CommitStash(paths, State(2), State(3), "step"); }, 2},
        {"undo", [&] { return core::backup::UndoStash(paths, State(2)); }, 2},
        {"restore", [&] {
             return core::backup::RestoreStash(paths, State(2), core::backup::ListBackups(paths.BackupFolder).front().Name);
         }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.Path() / "data");
        dir.Write("stash.qxs", State(0));
        Commit(State(1));
        Commit(State(2));
        core::files::SetBeforeRenameHook([&](const fs::path& path) {
            if (path == stash) dir.Write("stash.qxs", State(7));
        });
        const core::backup::CommitResult result = c.command();
        core::files::SetBeforeRenameHook({});

        EXPECT_EQ(result.Status, CommitStatus::ChangedOnDisk);
        EXPECT_EQ(result.Bytes, State(7));
        EXPECT_EQ(ReadBytes(stash), State(7)) << "the other program's save was written over";
        const History history = core::backup::LoadHistory(paths);
        ASSERT_FALSE(history.Entries.empty());
        const core::backup::HistoryEntry& cursor = history.Entries[history.Cursor];
        EXPECT_EQ(cursor.Label, core::backup::kOutsideLabel);
        ASSERT_FALSE(cursor.Backup.empty());
        EXPECT_EQ(ReadBytes(paths.BackupFolder / cursor.Backup), State(7));
        EXPECT_EQ(Undo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(c.before));
        EXPECT_EQ(Redo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(7));
    }
}

// A link put at the backup folder, at its history or at its keys would make every change write
// wherever it points. The change is refused before anything is written, with the reason, and
// neither the stash nor what the link names changes; opening the stash (which adds its keys)
// writes nothing through the link either.
TEST_F(StashHistory, ALinkInTheBackupFolderRefusesTheChangeAndWritesNothingThroughIt) {
    for (const char* linked : {"history.txt", "keys.txt", ""}) {
        SCOPED_TRACE(*linked ? linked : "the backup folder");
        fs::remove_all(dir.Path() / "data");
        fs::remove_all(dir.Path() / "elsewhere");
        dir.Write("stash.qxs", State(0));
        Commit(State(1));
        fs::create_directory(dir.Path() / "elsewhere");
        const fs::path link = *linked ? paths.BackupFolder / linked : paths.BackupFolder;
        const fs::path target = dir.Path() / "elsewhere" / (*linked ? linked : "folder");
        fs::rename(link, target);
        std::error_code ec;
        fs::create_symlink(target, link, ec);
        if (ec) GTEST_SKIP() << "no symbolic links here";
        const auto snapshot = [&] {
            std::map<std::string, Bytes> files;
            for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "elsewhere")) {
                if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path());
            }
            return files;
        };
        const auto before = snapshot();

        core::backup::PathsFor(stash, dir.Path() / "data");
        const core::backup::CommitResult result = core::backup::CommitStash(paths, State(1), State(2), "step");

        EXPECT_EQ(result.Status, CommitStatus::BackupFailed);
        EXPECT_EQ(result.Error.Cause, core::files::FileErrorCause::IsLink);
        EXPECT_EQ(ReadBytes(stash), State(1));
        EXPECT_EQ(snapshot(), before) << "written through the link";
        EXPECT_TRUE(fs::is_symlink(link));
    }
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
    EXPECT_EQ(ReadBytes(stash), State(1)) << "the tool's own state, kept when it was written";
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
}

// Each step keeps the summary its writer gave; an outside step's is asked for with the bytes of
// the state before it when some backup (or the state shown) holds them, else with none.
TEST_F(StashHistory, StepsKeepTheirSummaries) {
    ASSERT_EQ(core::backup::CommitStash(paths, State(0), State(1), "导入", "导入1件 伊斯 2X2").Status, CommitStatus::Ok);
    const std::string first = core::backup::LoadHistory(paths).Entries.at(0).Backup;
    ASSERT_EQ(core::backup::RestoreStash(paths, State(1), first, "恢复：删除1件").Status, CommitStatus::Ok);

    std::vector<std::string> asked;
    const auto summarise = [&](const std::vector<std::uint8_t>* before) {
        asked.push_back(before ? std::to_string(before->at(2)) : "?");
        return "外部修改 " + asked.back();
    };
    // Shown before: state 0, which the restore wrote.
    const Bytes zero = State(0), seven = State(7), eight = State(8), three = State(3);
    const core::backup::StateHasher shownZero(zero);
    dir.Write("stash.qxs", seven);
    core::backup::RecordOutsideState(paths, core::backup::StateHasher(seven), &shownZero, 1000, summarise);
    // At open: state 7 has its backup, as every recorded outside state has.
    dir.Write("stash.qxs", eight);
    core::backup::RecordOutsideState(paths, core::backup::StateHasher(eight), nullptr, 1000, summarise);
    // At open over the tool's own step: its backup holds the state before.
    ASSERT_EQ(core::backup::CommitStash(paths, eight, State(2), "删除", "删除 盾牌 (3,4)").Status, CommitStatus::Ok);
    dir.Write("stash.qxs", three);
    core::backup::RecordOutsideState(paths, core::backup::StateHasher(three), nullptr, 1000, summarise);
    // The file as the history says: no step, no question.
    core::backup::RecordOutsideState(paths, core::backup::StateHasher(three), nullptr, 1000, summarise);
    // At open over a state whose backup is gone: nothing holds the state before any more.
    fs::remove(paths.BackupFolder / core::backup::LoadHistory(paths).Entries.back().Backup);
    const Bytes four = State(4);
    dir.Write("stash.qxs", four);
    core::backup::RecordOutsideState(paths, core::backup::StateHasher(four), nullptr, 1000, summarise);

    EXPECT_EQ(asked, (std::vector<std::string>{"0", "7", "2", "?"}));
    std::vector<std::pair<std::string, std::string>> steps;
    for (const auto& entry : core::backup::LoadHistory(paths).Entries) steps.emplace_back(entry.Label, entry.Summary);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"outside", ""}, {"导入", "导入1件 伊斯 2X2"}, {"restore " + first, "恢复：删除1件"},
        {"outside", "外部修改 0"}, {"outside", "外部修改 7"}, {"删除", "删除 盾牌 (3,4)"}, {"outside", "外部修改 ?"}};
    EXPECT_EQ(steps, expected) << HistoryText();
}

}  // namespace

namespace {

// A history written by the versions that hashed with SHA-1 works on: its states are recognised,
// the file's own at the next open, and each takes the current form once its bytes are hashed.
TEST_F(StashHistory, AHistoryOfTheFirstFormIsRecognisedAndTakesTheNewForm) {
    // States 0, 1, 2 made, then one undo: the file holds state 1, with state 2 to redo.
    Commit(State(1));
    Commit(State(2));
    ASSERT_EQ(Undo(), CommitStatus::Ok);
    const History made = core::backup::LoadHistory(paths);
    ASSERT_EQ(made.Entries.size(), 3u);
    WriteFirstForm(made, {State(0), State(1), State(2)});
    const std::size_t backups = BackupCount();

    // The file's state is the cursor's: the redo stays, and the open adds no step.
    const core::backup::UndoState seen = core::backup::UndoStateOf(paths, State(1));
    EXPECT_TRUE(seen.CanUndo);
    EXPECT_TRUE(seen.CanRedo) << "an unrecognised state would have dropped the redo";
    core::backup::RecordOutsideState(paths, State(1), {}, 1000);
    EXPECT_EQ(BackupCount(), backups) << "the file's own state is no outside step";
    EXPECT_TRUE(core::backup::UndoStateOf(paths, State(1)).CanRedo);
    const History upgraded = core::backup::LoadHistory(paths);
    ASSERT_EQ(upgraded.Entries.size(), 3u);
    EXPECT_EQ(upgraded.Cursor, 1u);
    EXPECT_EQ(upgraded.Entries[1].Hash, Hash(State(1))) << "the open gave the file's state the current form";
    EXPECT_EQ(upgraded.Entries[2].Hash, "sha1:" + core::backup::Sha1Hex(State(2))) << "the others keep theirs";
    EXPECT_TRUE(HistoryText().starts_with("qx7-history 3\n"));

    // The old states are still reached, and each one reached is recorded in the current form.
    EXPECT_EQ(Redo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(2));
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(Undo(), CommitStatus::Ok);
    EXPECT_EQ(ReadBytes(stash), State(0));
    EXPECT_EQ(Undo(), CommitStatus::NothingToUndo);
    const History walked = core::backup::LoadHistory(paths);
    ASSERT_EQ(walked.Entries.size(), 3u);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(walked.Entries[n].Hash, Hash(State(n))) << n;
    EXPECT_EQ(HistoryText().find("sha1:"), std::string::npos) << HistoryText();
}

// Every way the file is compared with a recorded state meets an old-form state the same as a
// new one: the file's state found at open, a step cut short before it reached the file, and a
// state another program left.
TEST_F(StashHistory, TheFirstFormsStatesAreComparedAsTheirOwnHashesAre) {
    struct Case {
        const char* name;
        int fileHolds;
        int afterUndo;  // what one undo reaches from there
    };
    const std::vector<Case> cases = {
        {"the cursor's state", 2, 1},
        {"the state before a step cut short", 1, 0},
        {"another program's state", 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.BackupFolder);
        dir.Write("stash.qxs", State(0));
        Commit(State(1));
        Commit(State(2));
        // As the first versions wrote it: the cursor's state only in the file.
        History firstForm = core::backup::LoadHistory(paths);
        fs::remove(paths.BackupFolder / firstForm.Entries.at(2).Backup);
        firstForm.Entries.at(2).Backup.clear();
        WriteFirstForm(firstForm, {State(0), State(1), State(2)});
        dir.Write("stash.qxs", State(c.fileHolds));

        core::backup::RecordOutsideState(paths, State(c.fileHolds), {}, 1000);
        EXPECT_EQ(Undo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(c.afterUndo));
        EXPECT_EQ(Redo(), CommitStatus::Ok);
        EXPECT_EQ(ReadBytes(stash), State(c.fileHolds));
    }
}

}  // namespace

namespace {

// What undo and redo are said to do, for a file on the cursor's state, follows the backups that
// are still there, the nearest gone or all of them on one side.
TEST_F(StashHistory, TheUndoStateCountsOnlyStatesWhoseBackupsAreThere) {
    struct Case {
        const char* name;
        std::vector<std::size_t> removed;  // the states whose backups go
        bool canUndo;
        bool canRedo;
    };
    const std::vector<Case> cases = {
        {"all there", {}, true, true},
        {"the one before gone", {1}, true, true},
        {"all before gone", {0, 1}, false, true},
        {"the one after gone", {3}, true, true},
        {"all after gone", {3, 4}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.BackupFolder);
        dir.Write("stash.qxs", State(0));
        for (int n = 1; n <= 4; ++n) Commit(State(n));
        ASSERT_EQ(Undo(), CommitStatus::Ok);
        ASSERT_EQ(Undo(), CommitStatus::Ok);
        const History history = core::backup::LoadHistory(paths);
        ASSERT_EQ(history.Entries.size(), 5u);
        ASSERT_EQ(history.Cursor, 2u);
        for (const std::size_t i : c.removed) fs::remove(paths.BackupFolder / history.Entries[i].Backup);

        const core::backup::UndoState state = core::backup::UndoStateOf(paths, State(2));
        EXPECT_EQ(state.CanUndo, c.canUndo);
        EXPECT_EQ(state.CanRedo, c.canRedo);
        EXPECT_EQ(Undo() == CommitStatus::Ok, c.canUndo) << "the undo state says what undo does";
    }
}

}  // namespace

namespace {

// A backup damaged on disk, made from the bytes it should hold; other: another stash's bytes.
struct BackupDamage {
    const char* name;
    Bytes (*damage)(const Bytes& good, const Bytes& other);
    bool loadsAsStash;  // what a backup the history does not know is judged by
};
const BackupDamage kBackupDamages[] = {
    {"cut short", [](const Bytes& good, const Bytes&) { return Bytes(good.begin(), good.begin() + 7); }, false},
    {"one byte flipped in a record",
     [](const Bytes& good, const Bytes&) {
         Bytes bytes = good;
         bytes.back() ^= 0x01;
         return bytes;
     },
     true},
    {"one byte flipped in the header",
     [](const Bytes& good, const Bytes&) {
         Bytes bytes = good;
         bytes[0] ^= 0x01;
         return bytes;
     },
     false},
    {"random",
     [](const Bytes& good, const Bytes&) {
         std::mt19937 random(36);
         Bytes bytes(good.size());
         for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
         return bytes;
     },
     false},
    {"empty", [](const Bytes&, const Bytes&) { return Bytes(); }, false},
    {"another stash's bytes", [](const Bytes&, const Bytes& other) { return other; }, true},
};

enum class Walk { Undo, Redo, Restore };

// States 0 .. 3 made, then one undo: the file holds state 2, undo would write state 1 and redo
// state 3. Whatever the damage, the command that would write a damaged backup refuses, names it,
// and leaves the stash and its history byte for byte as they were; the same command works once
// the backup holds its bytes again, so the step it would have taken is still there.
TEST_F(StashHistory, ADamagedBackupIsNeverWrittenAndTheHistoryKeepsItsStep) {
    const struct {
        const char* name;
        Walk walk;
        int target;
    } commands[] = {{"undo", Walk::Undo, 1}, {"redo", Walk::Redo, 3}, {"restore", Walk::Restore, 1}};
    for (const auto& command : commands) {
        for (const BackupDamage& damage : kBackupDamages) {
            SCOPED_TRACE(std::string(command.name) + ", " + damage.name);
            fs::remove_all(paths.BackupFolder);
            dir.Write("stash.qxs", State(0));
            for (int n = 1; n <= 3; ++n) Commit(State(n));
            ASSERT_EQ(Undo(), CommitStatus::Ok);
            const std::string backup = core::backup::LoadHistory(paths).Entries.at(command.target).Backup;
            const fs::path backupPath = paths.BackupFolder / backup;
            ASSERT_EQ(ReadBytes(backupPath), State(command.target));
            dir.Write(fs::relative(backupPath, dir.Path()).string(), damage.damage(State(command.target), State(5)));
            const std::string historyBefore = HistoryText();

            const auto run = [&] {
                switch (command.walk) {
                    case Walk::Undo: return core::backup::UndoStash(paths, State(2));
                    case Walk::Redo: return core::backup::RedoStash(paths, State(2));
                    case Walk::Restore: return core::backup::RestoreStash(paths, State(2), backup);
                }
                return core::backup::CommitResult{};
            };
            const core::backup::CommitResult refused = run();
            EXPECT_EQ(refused.Status, CommitStatus::DamagedBackup);
            EXPECT_EQ(refused.Backup, backup) << "the refusal names the damaged backup";
            EXPECT_EQ(ReadBytes(stash), State(2));
            EXPECT_EQ(HistoryText(), historyBefore);

            dir.Write(fs::relative(backupPath, dir.Path()).string(), State(command.target));
            const core::backup::CommitResult repaired = run();
            EXPECT_EQ(repaired.Status, CommitStatus::Ok);
            EXPECT_EQ(ReadBytes(stash), State(command.target));
        }
    }
}

// A backup the history does not know (its history started afresh) is restored only when it
// loads as a stash: the damage no hash can show is the one that still makes a whole stash.
TEST_F(StashHistory, ABackupTheHistoryDoesNotKnowIsRestoredOnlyWhenItLoads) {
    Commit(State(1));
    for (const BackupDamage& damage : kBackupDamages) {
        SCOPED_TRACE(damage.name);
        dir.Write("stash.qxs", State(1));
        const std::string unknown = core::backup::BackupName(std::chrono::system_clock::now() + std::chrono::hours(1));
        const Bytes bytes = damage.damage(State(4), State(5));
        dir.Write(fs::relative(paths.BackupFolder / unknown, dir.Path()).string(), bytes);
        const std::string historyBefore = HistoryText();

        const core::backup::CommitResult result = core::backup::RestoreStash(paths, State(1), unknown);
        if (damage.loadsAsStash) {
            EXPECT_EQ(result.Status, CommitStatus::Ok);
            EXPECT_EQ(ReadBytes(stash), bytes);
            ASSERT_EQ(Undo(), CommitStatus::Ok);
        } else {
            EXPECT_EQ(result.Status, CommitStatus::DamagedBackup);
            EXPECT_EQ(result.Backup, unknown);
            EXPECT_EQ(ReadBytes(stash), State(1));
            EXPECT_EQ(HistoryText(), historyBefore);
        }
        fs::remove(paths.BackupFolder / unknown);
    }
}

// Where the cursor goes for each state the file may hold, beside the states x, y, z (0, 1, 2;
// the cursor on y, each state with its backup unless only the file holds the cursor's).
TEST(HistoryReconcile, TheCursorFollowsTheFileAndKeepsEveryStateABackupHolds) {
    struct Case {
        const char* name;
        int file;
        bool cursorOnlyInFile;
        std::vector<std::string> labels;  // the steps after, oldest first
        std::size_t cursor;
    };
    const std::string outside = core::backup::kOutsideLabel;
    const std::vector<Case> cases = {
        {"the cursor's state", 1, false, {"x", "y", "z"}, 1},
        {"the state before, written back by another program", 0, false, {"x", "y", outside}, 2},
        {"the state before, a step that never reached the file", 0, true, {"x"}, 0},
        {"the state after, a redo the history did not follow", 2, false, {"x", "y", "z"}, 2},
        {"the state after, over a state only the file held", 2, true, {"x", "z"}, 1},
        {"another program's state", 7, false, {"x", "y", outside}, 2},
        {"another program's state over a state only the file held", 7, true, {"x", outside}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History history{{{Hash(State(0)), "a.qxs", "x", ""}, {Hash(State(1)), "b.qxs", "y", ""}, {Hash(State(2)), "c.qxs", "z", ""}}, 1};
        if (c.cursorOnlyInFile) history.Entries[1].Backup.clear();
        const Bytes file = State(c.file);
        core::backup::Reconcile(history, core::backup::StateHasher(file));
        std::vector<std::string> labels;
        for (const auto& entry : history.Entries) labels.push_back(entry.Label);
        EXPECT_EQ(labels, c.labels);
        ASSERT_EQ(history.Cursor, c.cursor);
        EXPECT_EQ(history.Entries[history.Cursor].Hash, Hash(file));
    }
}

}  // namespace
