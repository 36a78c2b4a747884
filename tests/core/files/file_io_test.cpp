#include "core/files/file_io.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/files/app_dir.h"
#include "core/files/gb18030.h"
#include "core/files/qt_path.h"
#include "fault_site.h"
#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::files::FileErrorKind;
using testing_support::Bytes;
using testing_support::ReadBytes;

TEST(ReadWholeFile, ReadsEveryByteOfFilesOfManySizes) {
    testing_support::ScratchDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{(1 << 20) - 1}, std::size_t{(1 << 20) + 7}}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
        const auto path = dir.Write("f" + std::to_string(size), bytes);
        const core::files::ReadResult read = core::files::ReadWholeFile(path);
        EXPECT_FALSE(read.Error) << size;
        EXPECT_EQ(read.Bytes, bytes) << size;
    }
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileOrTooLarge) {
    testing_support::ScratchDir dir;
    fs::create_directory(dir.Path() / "folder");
    const auto big = dir.Write("big", std::vector<std::uint8_t>(101));

    EXPECT_EQ(core::files::ReadWholeFile(dir.Path() / "missing").Error.Kind, FileErrorKind::NotFound);
    EXPECT_EQ(core::files::ReadWholeFile(dir.Path() / "folder").Error.Kind, FileErrorKind::NotAFile);
    EXPECT_EQ(core::files::ReadWholeFile(big, 100).Error.Kind, FileErrorKind::TooLarge);
    EXPECT_FALSE(core::files::ReadWholeFile(big, 101).Error);
    if (fs::exists("/dev/zero")) {
        EXPECT_EQ(core::files::ReadWholeFile("/dev/zero").Error.Kind, FileErrorKind::NotAFile);
    }
}

TEST(ReplaceFile, CreatesAndReplacesWholeContent) {
    testing_support::ScratchDir dir;
    const auto path = dir.Path() / "名字 with 'quotes'.qxs";
    EXPECT_FALSE(core::files::ReplaceFile(path, Bytes("01 02 03 04 05")));
    EXPECT_EQ(ReadBytes(path), Bytes("01 02 03 04 05"));
    EXPECT_FALSE(core::files::ReplaceFile(path, Bytes("AA")));
    EXPECT_EQ(ReadBytes(path), Bytes("AA"));
    EXPECT_FALSE(core::files::ReplaceFile(path, {}));
    EXPECT_TRUE(ReadBytes(path).empty());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFile, OnAFullDiskKeepsTheOldContent) {
    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot, "64k");
    if (!mount) GTEST_SKIP() << whyNot;
    const auto path = mount->Path() / "stash.qxs";
    ASSERT_FALSE(core::files::ReplaceFile(path, Bytes("4A 4D 00 00")));

    const core::files::FileError error = core::files::ReplaceFile(path, std::vector<std::uint8_t>(1 << 20, 0x55));

    EXPECT_TRUE(error);
    EXPECT_EQ(ReadBytes(path), Bytes("4A 4D 00 00"));
}

// ---- writes that must reach the file wherever it is writable ----

const auto kOldStash = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
const auto kLongerStash = Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C EF 03");
const auto kEmptyStash = Bytes("4A 4D 00 00");

TEST(ReplaceFileOrWriteInPlace, ReplacesAtomicallyWhereItCan) {
    testing_support::ScratchDir dir;
    const auto path = dir.Write("stash.qxs", kOldStash);
    const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, kLongerStash);
    EXPECT_FALSE(result.Error);
    EXPECT_FALSE(result.InPlace);
    EXPECT_EQ(ReadBytes(path), kLongerStash);
    const core::files::WriteResult created = core::files::ReplaceFileOrWriteInPlace(dir.Path() / "new", kEmptyStash);
    EXPECT_FALSE(created.Error);
    EXPECT_FALSE(created.InPlace);
    EXPECT_EQ(ReadBytes(dir.Path() / "new"), kEmptyStash);
}

class WritableFile : public testing::TestWithParam<testing_support::Fault> {};

TEST_P(WritableFile, IsWrittenInPlaceLongerAndShorter) {
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    const fs::path path = site->Write("stash.qxs", kOldStash);
    ASSERT_TRUE(site->Apply(GetParam(), path, whyNot)) << whyNot;
    const std::vector<fs::path> names = site->Names();

    for (const auto& next : {kLongerStash, kEmptyStash}) {
        const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, next);
        EXPECT_FALSE(result.Error) << result.Error.Detail;
        EXPECT_TRUE(result.InPlace);
        EXPECT_EQ(ReadBytes(path), next);
        EXPECT_EQ(site->BytesThroughOtherLink(path), next);  // the other link, or the file under the mount
    }
    EXPECT_EQ(site->Names(), names);  // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(Cases, WritableFile, testing::ValuesIn(testing_support::kWritableFileFaults),
                         [](const auto& info) { return std::string(testing_support::FaultName(info.param)); });

class UnwritableFile : public testing::TestWithParam<testing_support::Fault> {};

TEST_P(UnwritableFile, FailsAndLeavesThePathAsItWas) {
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    const fs::path path = site->Write("stash.qxs", kOldStash);
    ASSERT_TRUE(site->Apply(GetParam(), path, whyNot)) << whyNot;

    const core::files::WriteResult result =
        core::files::ReplaceFileOrWriteInPlace(path, std::vector<std::uint8_t>(300 * 1024, 0x55));

    // More than the tmpfs holds, so that a removed file cannot be created anew either.
    EXPECT_TRUE(result.Error);
    EXPECT_FALSE(result.InPlace);
    EXPECT_EQ(testing_support::PathState::Of(path), testing_support::UntouchedAfter(GetParam(), kOldStash));
    const bool removed = GetParam() == testing_support::Fault::Removed;
    EXPECT_EQ(site->Names(), removed ? std::vector<fs::path>{} : std::vector<fs::path>{"stash.qxs"});
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFile, testing::ValuesIn(testing_support::kAllFaults),
                         [](const auto& info) { return std::string(testing_support::FaultName(info.param)); });

// ---- GB18030 ----


TEST(DecodeGb18030, GivesUtf8OrNothing) {
    EXPECT_EQ(core::files::DecodeGb18030("\xD6\xD0\xCE\xC4|1X1|\xCB\xB5\xC3\xF7|AA"), std::string("中文|1X1|说明|AA"));
    if (core::files::DecodesFourByteGb18030()) {  // not under Wine
        EXPECT_EQ(core::files::DecodeGb18030("\x81\x30\x81\x30"), std::string("\u0080"));  // a four-byte sequence
    }
    EXPECT_EQ(core::files::DecodeGb18030("plain"), std::string("plain"));
    EXPECT_EQ(core::files::DecodeGb18030("\xFF\xFE broken"), std::nullopt);
    EXPECT_EQ(core::files::DecodeGb18030("\xD6"), std::nullopt);  // cut off inside a character
}

TEST(FileExists, IsTrueForRegularFilesOnly) {
    testing_support::ScratchDir dir;
    fs::create_directory(dir.Path() / "folder");
    EXPECT_TRUE(core::files::FileExists(dir.Write("a", std::string("x"))));
    EXPECT_FALSE(core::files::FileExists(dir.Path() / "folder"));
    EXPECT_FALSE(core::files::FileExists(dir.Path() / "missing"));
}

TEST(AnythingAt, SeesFilesFoldersAndDanglingLinks) {
    testing_support::ScratchDir dir;
    fs::create_directory(dir.Path() / "folder");
    std::error_code linkError;
    fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling", linkError);  // not under Wine
    core::files::FileError error;
    EXPECT_TRUE(core::files::AnythingAt(dir.Write("a", std::string("x")), error));
    EXPECT_TRUE(core::files::AnythingAt(dir.Path() / "folder", error));
    if (!linkError) {
        EXPECT_TRUE(core::files::AnythingAt(dir.Path() / "dangling", error));
    }
    EXPECT_FALSE(core::files::AnythingAt(dir.Path() / "missing", error));
    EXPECT_FALSE(error);
}

TEST(MoveAside, NeverOverwritesAnEarlierCopy) {
    testing_support::ScratchDir dir;
    const auto target = dir.Path() / "database.txt.bad";
    dir.Write("database.txt.bad", std::string("first"));
    const auto source = dir.Write("database.txt", std::string("second"));

    const core::files::MoveResult moved = core::files::MoveAside(source, target);

    EXPECT_FALSE(moved.Error);
    EXPECT_EQ(moved.MovedTo, dir.Path() / "database.txt.bad.1");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadBytes(target), Bytes("66 69 72 73 74"));  // "first"
}

TEST(AppDir, EndsInTheSeparatorExactlyOnce) {
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(core::files::WithTrailingSeparator("/opt/tool").string(), "/opt/tool" + separator);
    EXPECT_EQ(core::files::WithTrailingSeparator("/opt/tool/").string(), "/opt/tool/");
    EXPECT_EQ(core::files::WithTrailingSeparator("/").string(), "/");
}

TEST(AppDir, FallsBackToTheDataFolderWhenTheProgramFolderIsReadOnly) {
    testing_support::ScratchDir data;
    testing_support::ScratchDir writable;
    const auto fallback = data.Path() / "nested" / "qx7";

    const core::files::AppDirChoice plain = core::files::ChooseAppDir(writable.Path(), fallback);
    EXPECT_FALSE(plain.UsesDataFolder);
    EXPECT_EQ(plain.Dir, core::files::WithTrailingSeparator(writable.Path()));

    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot);
    if (!mount) GTEST_SKIP() << whyNot;
    ASSERT_TRUE(mount->MakeReadOnly());
    const core::files::AppDirChoice chosen = core::files::ChooseAppDir(mount->Path(), fallback);
    EXPECT_TRUE(chosen.UsesDataFolder);
    EXPECT_EQ(chosen.Dir, core::files::WithTrailingSeparator(fallback));
    EXPECT_TRUE(fs::is_directory(fallback));
}

}  // namespace
