// Backup folders, names, de-duplication and pruning.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/backup/backup_paths.h"
#include "core/backup/backup_store.h"
#include "core/backup/folder_lock.h"
#include "core/backup/history.h"
#include "core/backup/state_hash.h"
#include "core/backup/sha1.h"
#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using core::backup::BackupInfo;
using core::backup::BackupName;
using core::backup::BackupTime;
using testing_support::ReadBytes;

// sys_days counts whole days in UTC, so no local time zone or daylight saving enters the expected
// names. The sum is in milliseconds, which converts without loss to the clock's own duration.
system_clock::time_point At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// Order is kept as ListBackups gave it, so comparing the result checks the sorting as well as
// which backups are left.
std::vector<std::string> Names(const std::vector<BackupInfo>& backups) {
    std::vector<std::string> names;
    for (const BackupInfo& backup : backups) names.push_back(backup.Name);
    return names;
}

// Every byte after the first holds n, so StateOf(2) is 4A 02 02 and so on. Size must be at least 1
// for the write to bytes[0], and at least 2 for different n to give different states. n is cut to
// one byte: 1 and 257 would be the same state.
std::vector<std::uint8_t> StateOf(int n, std::size_t size = 8) {
    std::vector<std::uint8_t> bytes(size, static_cast<std::uint8_t>(n));
    bytes[0] = 0x4A;
    return bytes;
}

TEST(BackupName, IsTheUtcTimeToTheMillisecondAndReadsBack) {
    const auto time = At(2026, 12, 3, 4, 5, 6, 7);
    EXPECT_EQ(BackupName(time), "20261203-040506-007.qxs");
    EXPECT_EQ(BackupTime("20261203-040506-007.qxs"), time);
    // The last millisecond of a day must neither round into the next day nor lose the leading zero
    // of its month.
    EXPECT_EQ(BackupName(At(1999, 1, 31, 23, 59, 59, 999)), "19990131-235959-999.qxs");
    // The database's copies are text and say so.
    EXPECT_EQ(BackupName(time, ".txt"), "20261203-040506-007.txt");
    EXPECT_EQ(BackupTime("20261203-040506-007.txt"), time);
}

TEST(BackupName, OtherNamesAreNoBackups) {
    // In turn: two names of another form, a valid name with something after it, month 13, hour 25,
    // a letter among the digits, underscores for hyphens, and an extension that is not a backup's.
    for (const char* name : {"history.txt", "lock", "20261203-040506-007.qxs.tmp", "20261303-040506-007.qxs",
                             "20261203-250506-007.qxs", "2026120x-040506-007.qxs", "20261203_040506_007.qxs",
                             "20261203-040506-007.bin"}) {
        EXPECT_FALSE(BackupTime(name)) << name;
    }
}

TEST(BackupFolder, TheFolderOfOlderVersionsIsTheStemAndAHashOfTheCanonicalPath) {
    testing_support::ScratchDir dir;
    const fs::path stash = dir.Write("共享仓库.qxs", StateOf(1));
    const std::string name = core::backup::BackupFolderName(stash);
    // The temporary from u8string() lives until the end of this statement, long enough for its
    // bytes to be copied into canonical.
    std::string canonical = reinterpret_cast<const char*>(fs::weakly_canonical(stash).u8string().c_str());
#ifdef _WIN32
    // Windows paths are the same in any case: the key is in lower case.
    for (char& c : canonical) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
#endif
    // Eight hex digits are the first four bytes of the digest.
    EXPECT_EQ(name, "共享仓库-" + core::backup::Sha1Hex({reinterpret_cast<const std::uint8_t*>(canonical.data()),
                                                          canonical.size()})
                                      .substr(0, 8));

    // A history kept there by an older version of the tool is found and goes on.
    const fs::path data = dir.Path() / "data";
    // The name holds UTF-8 bytes. Going through u8string makes the path read them as such, where a
    // plain char string would be read in the code page on Windows.
    const fs::path older = data / "backups" / fs::path(std::u8string(name.begin(), name.end()));
    fs::create_directories(older);
    const core::backup::StashPaths paths = core::backup::PathsFor(stash, data);
    EXPECT_EQ(paths.BackupsRoot, data / "backups");
    EXPECT_EQ(paths.BackupFolder, older);
}

// Every name the system says is the same file finds the same folder; another file does not.
TEST(BackupFolder, IsFoundByTheFilesIdentityWhateverNameReachesIt) {
    testing_support::ScratchDir dir;
    const fs::path data = dir.Path() / "data";
    const fs::path saves = dir.Path() / fs::path(u8"存档");
    fs::create_directories(saves);
    const fs::path stash = dir.Write("存档/共享仓库.qxs", StateOf(1));
    const fs::path folder = core::backup::PathsFor(stash, data).BackupFolder;
    // PathsFor makes no folder itself, so it is made here for the lookups below to find.
    fs::create_directories(folder);  // as by a first change

    // No folder "x" exists, so this matches only if the dots are resolved before the path is
    // looked up.
    EXPECT_EQ(core::backup::PathsFor(saves / "." / "x" / ".." / fs::path(u8"共享仓库.qxs"), data).BackupFolder, folder);
    // Same bytes and same parent folder, but another file: neither the content nor the folder
    // alone may decide the match.
    EXPECT_NE(core::backup::PathsFor(dir.Write("存档/另一个.qxs", StateOf(1)), data).BackupFolder, folder);

    // The folder holding the file is moved: its path changed, the folder is the same folder.
    const fs::path movedSaves = dir.Path() / fs::path(u8"搬走的存档");
    fs::rename(saves, movedSaves);
    const fs::path moved = movedSaves / fs::path(u8"共享仓库.qxs");
    EXPECT_EQ(core::backup::PathsFor(moved, data).BackupFolder, folder);

    // A second hard link: the file's own identity, and its first name's keys, lead to one folder.
    const fs::path secondName = dir.Path() / fs::path(u8"第二个名字.qxs");
    fs::create_hard_link(moved, secondName);
    EXPECT_EQ(core::backup::PathsFor(moved, data).BackupFolder, folder);
    EXPECT_EQ(core::backup::PathsFor(secondName, data).BackupFolder, folder);

    // Put back in a new folder under its old path (a disk mounted again): the path still finds it.
    fs::remove(secondName);
    fs::create_directories(saves);
    // The moved file and its folder still exist, so this copy has a new identity in a new folder,
    // and only the path is left to match.
    fs::copy_file(moved, stash);
    EXPECT_EQ(core::backup::PathsFor(stash, data).BackupFolder, folder);

    // Opening a file never changed through the tool makes no folder for it.
    const fs::path untouched = dir.Write("未改过.qxs", StateOf(1));
    EXPECT_FALSE(fs::exists(core::backup::PathsFor(untouched, data).BackupFolder));
}

TEST(BackupFolder, ABindMountOfTheStashesFolderFindsTheSameFolder) {
    testing_support::ScratchDir dir;
    const fs::path stash = dir.Write("stash.qxs", StateOf(1));
    std::string whyNot;
    // Declared after dir, so it is destroyed before the folder it is bound to.
    const auto bound = testing_support::BindMount::Create(whyNot, dir.Path());
    if (!bound) GTEST_SKIP() << whyNot;
    testing_support::ScratchDir data;
    // Nothing creates this folder between the two lookups, so both must arrive at the same path
    // without finding it on disk.
    const fs::path folder = core::backup::PathsFor(stash, data.Path()).BackupFolder;
    EXPECT_EQ(core::backup::PathsFor(bound->Path() / "stash.qxs", data.Path()).BackupFolder, folder);
}

std::string TextOf(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    return {bytes.begin(), bytes.end()};
}

// The keys.txt of an older version, one plain line a key, finds its folder whatever its name.
TEST(BackupFolder, AKeysTxtOfAnOlderVersionFindsItsFolder) {
    testing_support::ScratchDir dir;
    const fs::path stash = dir.Write("stash.qxs", StateOf(1));
    std::string canonical = reinterpret_cast<const char*>(fs::canonical(stash).u8string().c_str());
#ifdef _WIN32
    for (char& c : canonical) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
#endif
    fs::create_directories(dir.Path() / "data/backups/named-by-hand");
    const fs::path keys = dir.Write("data/backups/named-by-hand/keys.txt", "path " + canonical + "\n");
    EXPECT_EQ(core::backup::PathsFor(stash, dir.Path() / "data").BackupFolder, keys.parent_path());
    const std::string identity = core::backup::StashIdentityKey(stash);
    EXPECT_EQ(TextOf(keys), "path " + canonical + "\n" + (identity.empty() ? "" : "identity " + identity + "\n"))
        << "its line stays as it was";
}

#ifndef _WIN32
// A file name may hold a line break: its keys are still one line each, read back whole, so that
// the folder is found by them and no command adds them to keys.txt again.
TEST(BackupFolder, KeysOfANameWithALineBreakAreWrittenOnceAndFindTheFolder) {
    for (const char* name : {"行\n换.qxs", "back\\slash\nand break.qxs", "two\n\nbreaks\\n.qxs"}) {
        SCOPED_TRACE(name);
        testing_support::ScratchDir dir;
        const fs::path data = dir.Path() / "data";
        const fs::path stash = dir.Write(name, StateOf(1));
        core::backup::StashPaths made = core::backup::PathsFor(stash, data);
        ASSERT_TRUE(core::backup::MakeBackupFolder(made, 1000).Ok());  // as a first change does
        const std::string keys = TextOf(made.BackupFolder / core::backup::kKeysFileName);
        EXPECT_EQ(std::ranges::count(keys, '\n'), 2) << keys;

        for (int command = 0; command < 3; ++command) EXPECT_EQ(core::backup::PathsFor(stash, data).BackupFolder, made.BackupFolder);
        EXPECT_EQ(TextOf(made.BackupFolder / core::backup::kKeysFileName), keys) << "no command adds to it";

        // Under another name the folder is found by its keys alone.
        const fs::path renamed = data / "backups" / "renamed";
        fs::rename(made.BackupFolder, renamed);
        EXPECT_EQ(core::backup::PathsFor(stash, data).BackupFolder, renamed);
        EXPECT_EQ(TextOf(renamed / core::backup::kKeysFileName), keys);
    }
}
#endif

// The first change of a stash makes its folder under the lock of the backups: a lock held for
// too long, or a data folder that cannot be written, makes none and says which.
TEST(BackupFolder, IsMadeOnlyUnderTheLockOfTheBackups) {
    testing_support::ScratchDir dir;
    const fs::path stash = dir.Write("stash.qxs", StateOf(1));
    core::backup::StashPaths paths = core::backup::PathsFor(stash, dir.Path() / "data");
    fs::create_directories(paths.BackupsRoot);
    {
        const core::backup::FolderLock held(paths.BackupsRoot / core::backup::kBackupsLockName, 0);
        ASSERT_TRUE(held.Locked());
        const core::backup::BackupFolderResult waited = core::backup::MakeBackupFolder(paths, 100);
        EXPECT_TRUE(waited.LockHeld);
        EXPECT_FALSE(waited.Ok());
        EXPECT_FALSE(fs::exists(paths.BackupFolder));
    }

    std::string whyNot;
    std::optional<testing_support::TmpfsMount> disk = testing_support::TmpfsMount::Create(whyNot);
    if (!disk) GTEST_SKIP() << whyNot;
    ASSERT_TRUE(disk->MakeReadOnly());
    core::backup::StashPaths readOnly = core::backup::PathsFor(stash, disk->Path());
    const core::backup::BackupFolderResult refused = core::backup::MakeBackupFolder(readOnly, 100);
    EXPECT_FALSE(refused.LockHeld);
    EXPECT_EQ(refused.Error.Kind, core::files::FileErrorKind::WriteFailed);
    EXPECT_FALSE(fs::exists(readOnly.BackupFolder));
}

// The folder name test calls Sha1Hex for its own expected value and would not notice a wrong
// digest; this fixed one would.
TEST(Sha1, MatchesTheKnownDigest) {
    const std::string abc = "abc";
    EXPECT_EQ(core::backup::Sha1Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}

class BackupStore : public testing::Test {
protected:
    testing_support::ScratchDir dir;
    // Uses dir, so it must stay declared after it. The file a.qxs is never written: these tests
    // need only its path.
    core::backup::StashPaths paths = core::backup::PathsFor(dir.Path() / "a.qxs", dir.Path());
    system_clock::time_point t0 = At(2026, 1, 2, 3, 4, 5, 0);

    std::string Store(const std::vector<std::uint8_t>& bytes, system_clock::time_point time) {
        const core::backup::StoredBackup stored = core::backup::StoreBackup(paths, bytes, time);
        EXPECT_FALSE(stored.Error) << stored.Error.Detail;
        return stored.Name;
    }
    // A history that names each backup with its state (and label), as the write path records them.
    void Name(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& backups, const std::string& firstLabel = "step") {
        core::backup::History history;
        for (const auto& [name, bytes] : backups) {
            history.Entries.push_back({core::backup::StateHash(bytes), name, history.Entries.empty() ? firstLabel : "step", ""});
        }
        history.Cursor = history.Entries.size() - 1;
        ASSERT_FALSE(core::backup::SaveHistory(paths, history));
    }
    bool Kept(const std::string& name) const { return fs::exists(paths.BackupFolder / name); }
};

TEST_F(BackupStore, WritesEachStateOnceAndKeepsTheNamesInOrder) {
    EXPECT_EQ(Store(StateOf(1), t0), "20260102-030405-000.qxs");
    EXPECT_EQ(Store(StateOf(1), t0 + seconds(1)), "20260102-030405-000.qxs") << "same as the newest: not again";
    // A new name must sort after the newest one. Here t0 is already taken by 000, so the time
    // moves on by one millisecond to 001.
    EXPECT_EQ(Store(StateOf(2), t0), "20260102-030405-001.qxs") << "same millisecond: the next one";
    EXPECT_EQ(Store(StateOf(3), t0 - hours(1)), "20260102-030405-002.qxs") << "clock went back: still after";
    EXPECT_EQ(Store(StateOf(1), t0 + seconds(2)), "20260102-030407-000.qxs") << "only the newest is compared";

    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    // Five calls, of which the second stored nothing.
    ASSERT_EQ(backups.size(), 4u);
    EXPECT_EQ(ReadBytes(backups[1].Path), StateOf(2));
    EXPECT_EQ(backups[1].Size, 8u);
    EXPECT_EQ(backups.back().Time, t0 + seconds(2));
}

TEST_F(BackupStore, KeepsTheNewestPerStash) {
    paths.Limits.PerStash = 3;
    // The states all differ, so none is skipped as a repeat. Their seconds run from 05 to 10, and
    // the limit of 3 leaves 08, 09 and 10.
    for (int i = 0; i < 6; ++i) Store(StateOf(i), t0 + seconds(i));
    EXPECT_EQ(Names(core::backup::ListBackups(paths.BackupFolder)),
              (std::vector<std::string>{"20260102-030408-000.qxs", "20260102-030409-000.qxs", "20260102-030410-000.qxs"}));
}

TEST_F(BackupStore, KeepsTheTotalAcrossStashesRemovingTheOldestFirst) {
    // Both stashes share one data folder, and so one backups root, but each has its own folder in
    // it.
    core::backup::StashPaths other = core::backup::PathsFor(dir.Path() / "b.qxs", dir.Path());
    // Three backups of 10 bytes fit in 35 and a fourth makes 40, so one removal is enough. Both
    // limits are set because each store is given its own paths.
    paths.Limits.TotalBytes = other.Limits.TotalBytes = 35;
    ASSERT_TRUE(!core::backup::StoreBackup(other, StateOf(1, 10), t0).Error);
    Store(StateOf(2, 10), t0 + seconds(1));
    ASSERT_TRUE(!core::backup::StoreBackup(other, StateOf(3, 10), t0 + seconds(2)).Error);
    Store(StateOf(4, 10), t0 + seconds(3));  // 40 bytes: the oldest of all goes, in the other folder

    EXPECT_EQ(Names(core::backup::ListBackups(other.BackupFolder)), (std::vector<std::string>{"20260102-030407-000.qxs"}));
    EXPECT_EQ(Names(core::backup::ListBackups(paths.BackupFolder)),
              (std::vector<std::string>{"20260102-030406-000.qxs", "20260102-030408-000.qxs"}));
}

TEST_F(BackupStore, NeverRemovesTheBackupJustWritten) {
    // After the second store there are 20 bytes. Removing the older backup leaves 10, still over
    // the limit, and pruning must stop there.
    paths.Limits.TotalBytes = 5;  // smaller than any one backup
    Store(StateOf(1, 10), t0);
    const std::string newest = Store(StateOf(2, 10), t0 + seconds(1));
    EXPECT_EQ(Names(core::backup::ListBackups(paths.BackupFolder)), std::vector<std::string>{newest});
}

TEST_F(BackupStore, LeavesOtherFilesAlone) {
    // Limits this tight put every file that counts as a backup up for removal, except the one just
    // written.
    paths.Limits.PerStash = 1;
    paths.Limits.TotalBytes = 1;
    fs::create_directories(paths.BackupFolder);
    // Shaped like another stash's backup folder, so that pruning across stashes has a reason to
    // look inside.
    fs::create_directories(paths.BackupsRoot / "b-12345678");
    const fs::path history = dir.Write("backups/" + paths.BackupFolder.filename().string() + "/history.txt", std::string("h"));
    const fs::path notes = dir.Write("backups/b-12345678/notes.txt", std::string("keep"));
    Store(StateOf(1), t0);
    Store(StateOf(2), t0 + seconds(1));
    EXPECT_TRUE(fs::exists(history));
    EXPECT_TRUE(fs::exists(notes));
    // Shows that pruning did run: the first backup went while the two text files stayed.
    EXPECT_EQ(core::backup::ListBackups(paths.BackupFolder).size(), 1u);
}

// Undo back and forth between two states stores each again: the copies count as one state,
// so that the newest three states are all kept; a backup no history names counts as its own.
TEST_F(BackupStore, CountsTheStatesNotTheirCopies) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stored;
    for (const int n : {1, 2, 1, 2, 1, 3}) stored.emplace_back(Store(StateOf(n), t0 + seconds(stored.size())), StateOf(n));
    paths.Limits.PerStash = 3;
    Name(stored);
    core::backup::Prune(paths, "", t0 + seconds(10));
    EXPECT_EQ(core::backup::ListBackups(paths.BackupFolder).size(), 6u);

    Name({stored.begin() + 3, stored.end()});  // the older three no longer named
    core::backup::Prune(paths, "", t0 + seconds(10));
    EXPECT_EQ(Names(core::backup::ListBackups(paths.BackupFolder)), (std::vector<std::string>{stored[3].first, stored[4].first, stored[5].first}));
}

// Three states a day for forty days: the newest two, and the newest of each of the last thirty
// days.
TEST_F(BackupStore, KeepsTheNewestStatesAndOnePerDayForThirtyDays) {
    paths.Limits.PerStash = 2;
    std::vector<std::string> expected;
    std::string secondNewest;
    for (int day = 0; day < 40; ++day) {
        for (int hour = 1; hour <= 3; ++hour) {
            const std::string name = Store(StateOf(day * 3 + hour), t0 + days(day) + hours(hour));
            if (day >= 10 && hour == 3) expected.push_back(name);
            if (day == 39 && hour == 2) secondNewest = name;
        }
    }
    expected.insert(expected.end() - 1, secondNewest);
    EXPECT_EQ(Names(core::backup::ListBackups(paths.BackupFolder)), expected);
}

// The state found at an open, for a week from when it was found: neither the states after it
// nor the total across stashes take it; a week later both do.
TEST_F(BackupStore, TheStateFoundAtAnOpenStaysForAWeek) {
    struct Case {
        const char* name;
        int perStash;
        std::uint64_t totalBytes;
        hours age;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"states after it, six days on", 2, 1u << 20, days(6), true},
        {"states after it, eight days on", 2, 1u << 20, days(8), false},
        {"the total, six days on", 100, 1, days(6), true},
        {"the total, eight days on", 100, 1, days(8), false},
        {"not found at an open", 2, 1u << 20, hours(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.BackupsRoot);
        paths.Limits.PerStash = 100;
        paths.Limits.TotalBytes = 1u << 20;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stored;
        for (int n = 0; n < 5; ++n) stored.emplace_back(Store(StateOf(n), t0 + seconds(n)), StateOf(n));
        Name(stored, c.age == hours(1) ? "step" : core::backup::kOutsideLabel);
        paths.Limits.PerStash = c.perStash;
        paths.Limits.TotalBytes = c.totalBytes;
        core::backup::Prune(paths, stored.back().first, t0 + c.age);
        EXPECT_EQ(Kept(stored.front().first), c.kept);
        EXPECT_TRUE(Kept(stored.back().first));
        EXPECT_FALSE(Kept(stored[1].first)) << "the others go as before";
    }
}

}  // namespace
