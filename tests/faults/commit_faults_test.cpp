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

}  // namespace
