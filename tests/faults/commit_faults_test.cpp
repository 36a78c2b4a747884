// The one write path under every fault a stash file can meet between the load and the change,
// with the data folder (backups, history, lock) on the same faulty disk or on a sound one. When
// the backup cannot be written nothing is changed; when only the stash cannot be replaced the
// backup stays and the stash is untouched.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/backup/commit_stash.h"
#include "fault_site.h"
#include "hex_bytes.h"

namespace {

namespace fs = std::filesystem;
using core::backup::CommitStatus;
using core::files::FileErrorCause;
using testing_support::Fault;
using testing_support::PathState;

const auto kOneRecord = testing_support::Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
const auto kEmpty = testing_support::Bytes("4A 4D 00 00");

struct CommitFaultCase {
    Fault fault;
    bool dataOnSameDisk;
    CommitStatus status;
    bool backupKept;
    std::vector<FileErrorCause> causes;  // any of these
};
void PrintTo(const CommitFaultCase& c, std::ostream* out) { *out << testing_support::FaultName(c.fault); }

class CommitFault : public testing::TestWithParam<CommitFaultCase> {};

TEST_P(CommitFault, RefusesWithACauseAndLeavesTheStashAsItWas) {
    const CommitFaultCase& c = GetParam();
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    testing_support::ScratchDir soundDisk;
    const fs::path path = site->Write("stash.qxs", kOneRecord);
    const fs::path dataFolder = c.dataOnSameDisk ? site->Folder() / "data" : soundDisk.Path();
    const core::backup::StashPaths paths = core::backup::PathsFor(path, dataFolder);
    fs::create_directories(paths.BackupFolder);  // as after an earlier change
    ASSERT_TRUE(site->Apply(c.fault, path, whyNot)) << whyNot;

    const core::backup::CommitResult result = core::backup::CommitStash(paths, kOneRecord, kEmpty, "清空");

    EXPECT_EQ(result.Status, c.status) << result.Error.Detail;
    EXPECT_TRUE(std::ranges::find(c.causes, result.Error.Cause) != c.causes.end())
        << "cause " << static_cast<int>(result.Error.Cause) << ": " << result.Error.Detail;
    EXPECT_EQ(PathState::Of(path), testing_support::UntouchedAfter(c.fault, kOneRecord));
    const auto backups = core::backup::ListBackups(paths.BackupFolder);
    if (c.backupKept) {
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(testing_support::ReadBytes(backups[0].Path), kOneRecord);
    } else {
        EXPECT_TRUE(backups.empty());
    }
    if (c.fault != Fault::ReadOnlyFolder || !c.dataOnSameDisk) {
        EXPECT_FALSE(core::backup::UndoStateOf(paths, kOneRecord).CanUndo) << "the history did not move";
    }
    for (const fs::path& name : site->Names()) {
        EXPECT_TRUE(name == "stash.qxs" || name == "data") << "left behind: " << name;
    }
}

constexpr bool kSameDisk = true;
constexpr bool kSoundDisk = false;
const std::vector<FileErrorCause> kReadOnly = {FileErrorCause::ReadOnlyFileSystem, FileErrorCause::InUse};
const std::vector<FileErrorCause> kFull = {FileErrorCause::DiskFull};

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitFault,
    testing::Values(
        CommitFaultCase{Fault::ReadOnlyFile, kSameDisk, CommitStatus::WriteFailed, true, kReadOnly},
        CommitFaultCase{Fault::ReadOnlyFolder, kSameDisk, CommitStatus::BackupFailed, false, kReadOnly},
        CommitFaultCase{Fault::Removed, kSameDisk, CommitStatus::FileMissing, false, {FileErrorCause::NoSuchFile}},
        CommitFaultCase{Fault::TurnedIntoFolder, kSameDisk, CommitStatus::ReadFailed, false, {FileErrorCause::NotAFile}},
        CommitFaultCase{Fault::DiskFull, kSameDisk, CommitStatus::BackupFailed, false, kFull},
        CommitFaultCase{Fault::ReadOnlyFile, kSoundDisk, CommitStatus::WriteFailed, true, kReadOnly},
        CommitFaultCase{Fault::ReadOnlyFolder, kSoundDisk, CommitStatus::WriteFailed, true, kReadOnly},
        CommitFaultCase{Fault::DiskFull, kSoundDisk, CommitStatus::WriteFailed, true, kFull}),
    [](const auto& info) {
        return std::string(testing_support::FaultName(info.param.fault)) +
               (info.param.dataOnSameDisk ? "_backups_on_same_disk" : "_backups_elsewhere");
    });

// A disk full of bytes or of inodes, with and without a second link to the stash. The backups
// on the same disk cannot be written: nothing is. On a sound disk the backup is, and the stash
// is replaced (never on a full disk) or, with a second link, written in place where its room
// allows (the new length is reserved first): fewer bytes always fit, more only where just the
// inodes ran out. Either way the file is byte for byte the old or the new state, through both
// names, and undo brings back the old one.
struct FullDiskCase {
    Fault fault;
    bool dataOnSameDisk;
    bool grows;  // across a page of the file system: 409 records and two more, or cleared
    CommitStatus status;
};
void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << testing_support::FaultName(c.fault); }

class FullDiskCommit : public testing::TestWithParam<FullDiskCase> {};

// count copies of one ten-byte record: 409 make a file of 4,094 bytes.
std::vector<std::uint8_t> Copies(int count) {
    std::vector<std::uint8_t> bytes = {0x4A, 0x4D, static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), kOneRecord.begin() + 4, kOneRecord.end());
    return bytes;
}

TEST_P(FullDiskCommit, LeavesTheOldOrTheNewStateWholeAndSaysWhich) {
    const FullDiskCase& c = GetParam();
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    testing_support::ScratchDir soundDisk;
    const std::vector<std::uint8_t> before = Copies(409);
    const std::vector<std::uint8_t> after = c.grows ? Copies(411) : kEmpty;
    const fs::path path = site->Write("stash.qxs", before);
    const core::backup::StashPaths paths =
        core::backup::PathsFor(path, c.dataOnSameDisk ? site->Folder() / "data" : soundDisk.Path());
    fs::create_directories(paths.BackupFolder);
    ASSERT_TRUE(site->Apply(c.fault, path, whyNot)) << whyNot;

    const core::backup::CommitResult result = core::backup::CommitStash(paths, before, after, "step");

    EXPECT_EQ(result.Status, c.status) << result.Error.Detail;
    const std::vector<std::uint8_t> expected = result.Ok() ? after : before;
    EXPECT_EQ(testing_support::ReadBytes(path), expected);
    EXPECT_EQ(site->BytesThroughOtherLink(path), expected);
    if (!result.Ok()) {
        EXPECT_EQ(result.Error.Cause, FileErrorCause::DiskFull) << result.Error.Detail;
        EXPECT_FALSE(core::backup::UndoStateOf(paths, before).CanUndo) << "the history did not move";
    } else {
        EXPECT_EQ(core::backup::UndoStash(paths, after).Status, CommitStatus::Ok);
        EXPECT_EQ(testing_support::ReadBytes(path), before);
        EXPECT_EQ(site->BytesThroughOtherLink(path), before);
    }
    for (const fs::path& name : site->Names()) {
        EXPECT_TRUE(name == "stash.qxs" || name == "data" || name == testing_support::kHardLinkName) << "left behind: " << name;
    }
}

constexpr bool kGrows = true;
constexpr bool kShrinks = false;

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskCommit,
    testing::Values(
        FullDiskCase{Fault::DiskFull, kSameDisk, kGrows, CommitStatus::BackupFailed},
        FullDiskCase{Fault::InodesFull, kSameDisk, kGrows, CommitStatus::BackupFailed},
        FullDiskCase{Fault::DiskFullHardLinked, kSameDisk, kShrinks, CommitStatus::BackupFailed},
        FullDiskCase{Fault::InodesFullHardLinked, kSameDisk, kShrinks, CommitStatus::BackupFailed},
        FullDiskCase{Fault::DiskFull, kSoundDisk, kGrows, CommitStatus::WriteFailed},
        FullDiskCase{Fault::DiskFull, kSoundDisk, kShrinks, CommitStatus::WriteFailed},
        FullDiskCase{Fault::InodesFull, kSoundDisk, kGrows, CommitStatus::WriteFailed},
        FullDiskCase{Fault::InodesFull, kSoundDisk, kShrinks, CommitStatus::WriteFailed},
        FullDiskCase{Fault::DiskFullHardLinked, kSoundDisk, kGrows, CommitStatus::WriteFailed},
        FullDiskCase{Fault::DiskFullHardLinked, kSoundDisk, kShrinks, CommitStatus::Ok},
        FullDiskCase{Fault::InodesFullHardLinked, kSoundDisk, kGrows, CommitStatus::Ok},
        FullDiskCase{Fault::InodesFullHardLinked, kSoundDisk, kShrinks, CommitStatus::Ok}),
    [](const auto& info) {
        return std::string(testing_support::FaultName(info.param.fault)) + (info.param.grows ? "_grows" : "_shrinks") +
               (info.param.dataOnSameDisk ? "_backups_on_same_disk" : "_backups_elsewhere");
    });

}  // namespace
