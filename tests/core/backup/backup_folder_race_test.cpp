// Two names of one stash file whose first changes run at the same moment: one backup folder,
// one history, and both changes in it, whatever the second name is.
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <thread>

#include "core/backup/backup_paths.h"
#include "core/backup/commit_stash.h"
#include "core/backup/history.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::backup::CommitStatus;
using core::backup::StashPaths;
using testing_support::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRounds = 50;

enum class SecondName { HardLink, Symlink, BindMountedFolder };

// A folder of stash files, each reached by two names of the given kind.
class TwoNames {
public:
    static std::optional<TwoNames> Make(SecondName kind, std::string& whyNot) {
        TwoNames names(kind);
        fs::create_directories(names.Saves());
        if (kind == SecondName::BindMountedFolder) {
            std::optional<testing_support::BindMount> bound = testing_support::BindMount::Create(whyNot, names.Saves());
            if (!bound) return std::nullopt;
            names.bound_.emplace(std::move(*bound));
        }
        return names;
    }
    TwoNames(TwoNames&&) = default;

    // A new stash file and its two names.
    std::pair<fs::path, fs::path> Next(int round, std::string& whyNot) const {
        const std::string name = "stash" + std::to_string(round) + ".qxs";
        const fs::path first = dir_->Write("saves/" + name, Bytes{0x4A, 0x4D, 0x00, 0x00});
        std::error_code ec;
        switch (kind_) {
            case SecondName::HardLink: {
                const fs::path second = dir_->Path() / ("second" + std::to_string(round) + ".qxs");
                fs::create_hard_link(first, second, ec);
                if (ec) whyNot = "no hard link: " + ec.message();
                return {first, second};
            }
            case SecondName::Symlink: {
                const fs::path second = dir_->Path() / ("link" + std::to_string(round) + ".qxs");
                fs::create_symlink(first, second, ec);
                if (ec) whyNot = "no symlink: " + ec.message();
                return {first, second};
            }
            case SecondName::BindMountedFolder: return {first, bound_->Path() / name};
        }
        return {};
    }
    fs::path DataFolder(int round) const { return dir_->Path() / ("data" + std::to_string(round)); }

private:
    explicit TwoNames(SecondName kind) : kind_(kind), dir_(std::make_unique<testing_support::ScratchDir>()) {}
    fs::path Saves() const { return dir_->Path() / "saves"; }

    SecondName kind_;
    std::unique_ptr<testing_support::ScratchDir> dir_;
    std::optional<testing_support::BindMount> bound_;  // unmounted before the folder goes
};

struct Change {
    CommitStatus Status = CommitStatus::Ok;
    fs::path Folder;  // the backup folder the change ended with
};

// One change through name, marked by mark, as a player's command would make it: the paths are
// found first (before the other name's change when lookUpEarly), then the change is tried again
// whenever the other name's change came in between.
Change ChangeThrough(const fs::path& name, const fs::path& data, std::uint8_t mark, bool lookUpEarly, std::latch& start) {
    StashPaths paths;
    if (lookUpEarly) paths = core::backup::PathsFor(name, data);
    start.arrive_and_wait();
    if (!lookUpEarly) paths = core::backup::PathsFor(name, data);
    Change change;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Bytes shown = ReadBytes(name);
        Bytes next = shown;
        next.push_back(mark);
        change.Status = core::backup::CommitStash(paths, shown, next, std::string(1, static_cast<char>(mark))).Status;
        if (change.Status != CommitStatus::ChangedOnDisk) break;
    }
    change.Folder = paths.BackupFolder;
    return change;
}

std::string TextOf(const fs::path& file) {
    const Bytes bytes = ReadBytes(file);
    return {bytes.begin(), bytes.end()};
}

// The key of name's canonical path, as keys.txt holds it.
std::string PathKey(const fs::path& name) {
    const std::u8string text = fs::canonical(name).u8string();
    std::string key(text.begin(), text.end());
#ifdef _WIN32
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
#endif
    return key;
}

std::vector<fs::path> FoldersIn(const fs::path& backups) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory()) folders.push_back(it->path());
    }
    return folders;
}

struct RaceCase {
    const char* name;
    SecondName kind;
    bool lookUpEarly;  // both names looked up before either change: neither folder exists yet
};

void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class BackupFolderRace : public testing::TestWithParam<RaceCase> {};

// One round: both names change the file at once; one folder, one history, both steps.
void RaceOnce(const TwoNames& names, int round, bool lookUpEarly) {
    std::string whyNot;
    const auto [first, second] = names.Next(round, whyNot);
    if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    const fs::path data = names.DataFolder(round);
    std::latch start(2);
    Change a, b;
    std::thread other([&] { b = ChangeThrough(second, data, 'b', lookUpEarly, start); });
    a = ChangeThrough(first, data, 'a', lookUpEarly, start);
    other.join();

    ASSERT_EQ(a.Status, CommitStatus::Ok);
    ASSERT_EQ(b.Status, CommitStatus::Ok);
    const std::vector<fs::path> folders = FoldersIn(data / "backups");
    ASSERT_EQ(folders.size(), 1u) << "one file, one history";
    EXPECT_EQ(a.Folder, folders[0]);
    EXPECT_EQ(b.Folder, folders[0]) << "the folder found is handed back";
    // Both names find it by the file's identity, and once looked up by their paths too.
    const std::string identities = TextOf(folders[0] / core::backup::kKeysFileName);
    const core::backup::History history = core::backup::LoadHistory(core::backup::PathsFor(second, data));
    EXPECT_EQ(history, core::backup::LoadHistory(core::backup::PathsFor(first, data)));
    const std::string keys = TextOf(folders[0] / core::backup::kKeysFileName);
    for (const fs::path& name : {first, second}) {
        EXPECT_NE(identities.find("identity " + core::backup::StashIdentityKey(name) + "\n"), std::string::npos) << identities;
        EXPECT_NE(keys.find("path " + PathKey(name) + "\n"), std::string::npos) << keys;
    }
    ASSERT_EQ(history.Entries.size(), 3u);
    EXPECT_EQ(history.Cursor, 2u);
    const std::string labels = history.Entries[1].Label + history.Entries[2].Label;
    EXPECT_TRUE(labels == "ab" || labels == "ba") << labels;
    EXPECT_EQ(ReadBytes(first).size(), 6u) << "both changes are in the file";
}

TEST_P(BackupFolderRace, TwoNamesChangingAtOnceShareOneFolderAndOneHistory) {
    std::string whyNot;
    const std::optional<TwoNames> names = TwoNames::Make(GetParam().kind, whyNot);
    if (!names) GTEST_SKIP() << whyNot;
    for (int round = 0; round < kRounds && !HasFailure() && !IsSkipped(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RaceOnce(*names, round, GetParam().lookUpEarly);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, BackupFolderRace,
    testing::Values(RaceCase{"HardLinksLookedUpEarly", SecondName::HardLink, true},
                    RaceCase{"HardLinksLookedUpAsTheyChange", SecondName::HardLink, false},
                    RaceCase{"SymlinkLookedUpEarly", SecondName::Symlink, true},
                    RaceCase{"SymlinkLookedUpAsTheyChange", SecondName::Symlink, false},
                    RaceCase{"BindMountedFolderLookedUpEarly", SecondName::BindMountedFolder, true},
                    RaceCase{"BindMountedFolderLookedUpAsTheyChange", SecondName::BindMountedFolder, false}),
    [](const testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

}  // namespace
