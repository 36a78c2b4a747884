/*
 * Resets real files and reads them back: a success leaves just the four-byte header with a count
 * of 0, and the failing resets leave what was at the path as it was. ResetStash reports through a
 * FileError that tests as true on failure, so EXPECT_FALSE marks success.
 */
#include "core/stash/stash_reset.h"

#include <gtest/gtest.h>

#include "core/stash/stash_file.h"
#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

using core::files::FileErrorKind;
using testing_support::Bytes;
using testing_support::ReadBytes;

const auto kTwoRecords = Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C");

TEST(ResetStash, LeavesExactlyTheEmptyStash) {
    testing_support::ScratchDir dir;
    const auto path = dir.Write("stash.qxs", kTwoRecords);
    // Makes sure the file really held records, so that the empty result below is the reset's
    // doing.
    ASSERT_EQ(core::ScanStash(ReadBytes(path)).Items.size(), 2u);

    EXPECT_FALSE(core::ResetStash(path));

    EXPECT_EQ(ReadBytes(path), Bytes("4A 4D 00 00"));
    const core::ScanResult rescanned = core::ScanStash(ReadBytes(path));
    EXPECT_EQ(rescanned.Outcome, core::ScanOutcome::Loaded);
    EXPECT_TRUE(rescanned.Items.empty());
}

TEST(ResetStash, InAMissingFolderFailsAndCreatesNothing) {
    testing_support::ScratchDir dir;
    const auto path = dir.Path() / "gone" / "stash.qxs";
    const core::files::FileError error = core::ResetStash(path);
    EXPECT_EQ(error.Kind, FileErrorKind::WriteFailed);
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST(ResetStash, OnAReadOnlyMountFailsAndKeepsTheBytes) {
    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot);
    // Where the mount cannot be made, the test is skipped with the reason instead of failing.
    if (!mount) GTEST_SKIP() << whyNot;
    const auto path = mount->Path() / "stash.qxs";
    {
        testing_support::ScratchDir staging;  // written while the mount is still writable
        std::filesystem::copy_file(staging.Write("s", kTwoRecords), path);
    }
    // Has to follow the copy above, which needs a writable mount.
    ASSERT_TRUE(mount->MakeReadOnly());

    const core::files::FileError error = core::ResetStash(path);

    EXPECT_TRUE(error);
    EXPECT_FALSE(error.Detail.empty());
    EXPECT_EQ(ReadBytes(path), kTwoRecords);
}

TEST(ResetStash, RefusesAFolderAtThePath) {
    testing_support::ScratchDir dir;
    std::filesystem::create_directory(dir.Path() / "stash.qxs");
    EXPECT_EQ(core::ResetStash(dir.Path() / "stash.qxs").Kind, FileErrorKind::NotAFile);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "stash.qxs"));
}

}  // namespace
