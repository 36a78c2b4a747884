/*
 * Runs the file layer against real files: whole and piecewise reads, atomic replaces, in-place
 * writes, file identity, GB18030 decoding and the choice of the program's data folder. A replace
 * fills a temporary file, syncs it and renames it over the target; where that cannot be done but
 * the file itself is writable, its bytes are written in place. Test sites with small disks, extra
 * links or missing permissions bring each way about, and strace shows the order of system calls.
 * Tests that need a mount, a link or a tool the machine lacks skip with the reason.
 */
#include "core/files/file_io.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

#include "core/files/app_dir.h"
#include "core/files/gb18030.h"
#include "core/files/platform.h"
#include "core/files/qt_path.h"
#include "fault_site.h"
#include "hex_bytes.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::files::FileErrorCause;
using core::files::FileErrorKind;
using testing_support::Bytes;
using testing_support::Fault;
using testing_support::ReadBytes;

// ReadInPieces's pieces put together, and the size it said first.
struct PiecesRead {
    core::files::FileError Error;
    std::vector<std::uint8_t> Bytes;
    // What the size callback was told before the pieces came. It is kept apart from the byte count
    // because the two may differ for files whose stated length is only a hint.
    std::uint64_t SaidSize = 0;
    std::size_t Pieces = 0;
};

PiecesRead ReadAllPieces(const fs::path& path, std::uint64_t maxBytes = core::files::kDefaultReadLimit) {
    PiecesRead read;
    read.Error = core::files::ReadInPieces(
        path, maxBytes, [&](std::uint64_t size) { read.SaidSize = size; },
        [&](std::string_view piece) {
            // A piece always carries bytes, so an empty file must end without a single call here.
            EXPECT_FALSE(piece.empty());
            read.Bytes.insert(read.Bytes.end(), piece.begin(), piece.end());
            ++read.Pieces;
        });
    return read;
}

TEST(ReadWholeFile, ReadsEveryByteOfFilesOfManySizes) {
    testing_support::ScratchDir dir;
    // Sizes one below, at and one above 64 KiB, and on both sides of 1 MiB, where a read loop
    // working in blocks is most easily off by one.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{(1 << 16) - 1}, std::size_t{1 << 16},
                                   std::size_t{(1 << 16) + 1}, std::size_t{(1 << 20) - 1}, std::size_t{(1 << 20) + 7}}) {
        std::vector<std::uint8_t> bytes(size);
        // 31 is odd, so the value runs through all 256 bytes before it repeats: 7, 38, 69 and so
        // on. A few bytes lost, doubled or shifted therefore change the content.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
        const auto path = dir.Write("f" + std::to_string(size), bytes);
        const core::files::ReadResult read = core::files::ReadWholeFile(path);
        EXPECT_FALSE(read.Error) << size;
        EXPECT_EQ(read.Bytes, bytes) << size;

        const PiecesRead pieces = ReadAllPieces(path);
        EXPECT_FALSE(pieces.Error) << size;
        EXPECT_EQ(pieces.Bytes, bytes) << size;
        EXPECT_EQ(pieces.SaidSize, size);
        // The bound allows full 64 KiB pieces and one rest: 65,537 bytes may take 65537 / 65536 +
        // 1 = 2 pieces, and 1 MiB plus 7 bytes may take 17.
        EXPECT_LE(pieces.Pieces, size / (1 << 16) + 1) << "one small buffer, filled before each piece";
    }
}

// Files whose stated length is not their content's: /proc says 0, /sys says a page and holds
// less. The read goes by what comes, never by what was said.
TEST(ReadWholeFile, ReadsFilesWhoseLengthIsOnlyAHint) {
    for (const char* name : {"/proc/self/cmdline", "/sys/devices/system/cpu/possible"}) {
        QFile file(QString::fromUtf8(name));
        // Neither path exists on every system; one that cannot be opened is passed over.
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Qt reads the same file as an independent yardstick, since the content differs between
        // machines.
        const QByteArray expected = file.readAll();
        const core::files::ReadResult read = core::files::ReadWholeFile(name);
        EXPECT_FALSE(read.Error) << name << ": " << read.Error.Detail;
        // Without this, two failed reads that both gave nothing would compare equal.
        EXPECT_FALSE(expected.isEmpty()) << name;
        EXPECT_EQ(std::string(read.Bytes.begin(), read.Bytes.end()), expected.toStdString()) << name;
    }
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileOrTooLarge) {
    testing_support::ScratchDir dir;
    fs::create_directory(dir.Path() / "folder");
    // One byte over the limit of 100 used below, and exactly at the limit of 101.
    const auto big = dir.Write("big", std::vector<std::uint8_t>(101));
    // A pipe with no writer: opening it to read would wait for one for ever.
    const fs::path pipe = dir.Path() / "pipe";
    // QProcess::execute returns a negative value when mkfifo cannot be started, so the pipe case
    // is left out there.
    const bool hasPipe = QProcess::execute("mkfifo", {core::files::ToQString(pipe)}) == 0;

    struct Case {
        fs::path Path;
        FileErrorKind Kind;
        FileErrorCause Cause;
    };
    // A path that goes on below a regular file counts as not found, just like a missing name. A
    // folder exists but is no file, which is a different kind.
    std::vector<Case> cases = {
        {dir.Path() / "missing", FileErrorKind::NotFound, FileErrorCause::NoSuchFile},
        {big / "under a file", FileErrorKind::NotFound, FileErrorCause::NoSuchFile},
        {dir.Path() / "folder", FileErrorKind::NotAFile, FileErrorCause::NotAFile},
    };
#ifndef _WIN32
    // A name longer than the file system takes fails the look itself (Windows finds nothing).
    cases.push_back({dir.Path() / std::string(300, 'n'), FileErrorKind::OpenFailed, FileErrorCause::Unknown});
#endif
    // A device without an end: going by its kind refuses it before a byte is read, where the size
    // limit would act only after reading that much.
    if (fs::exists("/dev/zero")) cases.push_back({"/dev/zero", FileErrorKind::NotAFile, FileErrorCause::NotAFile});
    if (hasPipe) cases.push_back({pipe, FileErrorKind::NotAFile, FileErrorCause::NotAFile});
    for (const Case& c : cases) {
        const core::files::ReadResult read = core::files::ReadWholeFile(c.Path);
        EXPECT_EQ(read.Error.Kind, c.Kind) << c.Path;
        EXPECT_EQ(read.Error.Cause, c.Cause) << c.Path;
        // The system's own words are given just for OpenFailed. The other kinds in this table say
        // enough by themselves, so their Detail stays empty.
        EXPECT_EQ(read.Error.Detail.empty(), c.Kind != FileErrorKind::OpenFailed) << c.Path << ": " << read.Error.Detail;
        EXPECT_TRUE(read.Bytes.empty()) << c.Path;
        // The read in pieces refuses the same, before any piece.
        const PiecesRead pieces = ReadAllPieces(c.Path);
        EXPECT_EQ(pieces.Error.Kind, c.Kind) << c.Path;
        EXPECT_EQ(pieces.Error.Cause, c.Cause) << c.Path;
        EXPECT_EQ(pieces.Pieces, 0u) << c.Path;
    }
    if (fs::exists("/proc/self/maps")) {  // says it is empty: only the bytes read tell the size
        EXPECT_EQ(core::files::ReadWholeFile("/proc/self/maps", 10).Error.Kind, FileErrorKind::TooLarge);
        EXPECT_EQ(ReadAllPieces("/proc/self/maps", 10).Error.Kind, FileErrorKind::TooLarge);
    }
    EXPECT_EQ(ReadAllPieces(big, 100).Error.Kind, FileErrorKind::TooLarge);
    // An ordinary file states its true size, so one that is too large is refused before the first
    // piece reaches the caller.
    EXPECT_EQ(ReadAllPieces(big, 100).Pieces, 0u);
    // The limit is inclusive: 101 bytes pass at 101 and fail at 100.
    EXPECT_FALSE(ReadAllPieces(big, 101).Error);
    EXPECT_EQ(core::files::ReadWholeFile(big, 100).Error.Kind, FileErrorKind::TooLarge);
    EXPECT_EQ(core::files::ReadWholeText(big, 100).Error.Kind, FileErrorKind::TooLarge);
    EXPECT_FALSE(core::files::ReadWholeFile(big, 101).Error);
    EXPECT_EQ(core::files::ReadWholeText(big, 101).Size, 101u);
}

TEST(ReplaceFile, CreatesAndReplacesWholeContent) {
    testing_support::ScratchDir dir;
    // The name mixes non-ASCII characters, a space and quotes, so it must reach the system calls
    // unchanged on the way through the temporary file and the rename.
    const auto path = dir.Path() / "名字 with 'quotes'.qxs";
    EXPECT_FALSE(core::files::ReplaceFile(path, Bytes("01 02 03 04 05")));
    EXPECT_EQ(ReadBytes(path), Bytes("01 02 03 04 05"));
    EXPECT_FALSE(core::files::ReplaceFile(path, Bytes("AA")));
    EXPECT_EQ(ReadBytes(path), Bytes("AA"));
    // Empty content is a valid write: the file stays, with no bytes. The count of one directory
    // entry below shows that it was not removed.
    EXPECT_FALSE(core::files::ReplaceFile(path, {}));
    EXPECT_TRUE(ReadBytes(path).empty());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFile, OnAFullDiskKeepsTheOldContent) {
    std::string whyNot;
    // A file system of 64 KiB that belongs to this test, so filling it harms nothing else.
    auto mount = testing_support::TmpfsMount::Create(whyNot, "64k");
    if (!mount) GTEST_SKIP() << whyNot;
    const auto path = mount->Path() / "stash.qxs";
    ASSERT_FALSE(core::files::ReplaceFile(path, Bytes("4A 4D 00 00")));

    // 1 MiB can never fit beside the old four bytes. The failure has to come while the temporary
    // file is filled, before the rename, or the old content would be lost.
    const core::files::FileError error = core::files::ReplaceFile(path, std::vector<std::uint8_t>(1 << 20, 0x55));

    EXPECT_TRUE(error);
    EXPECT_EQ(ReadBytes(path), Bytes("4A 4D 00 00"));
}

// ---- writes that must reach the file wherever it is writable ----

const auto kOldStash = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
// The old content has 14 bytes, this one 21 and the empty one 4, so writes over the same file go
// both longer and shorter. A shorter one shows whether the old tail is cut off.
const auto kLongerStash = Bytes("4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C EF 03");
const auto kEmptyStash = Bytes("4A 4D 00 00");

TEST(ReplaceFileOrWriteInPlace, ReplacesAtomicallyWhereItCan) {
    testing_support::ScratchDir dir;
    const auto path = dir.Write("stash.qxs", kOldStash);
    const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, kLongerStash);
    EXPECT_FALSE(result.Error);
    // InPlace tells which way was taken. False means a new file took the name by a rename, so a
    // reader sees the old or the new content and never a mixture.
    EXPECT_FALSE(result.InPlace);
    EXPECT_EQ(ReadBytes(path), kLongerStash);
    // A name that does not exist yet is created the same way, with no in-place write, as there is
    // nothing to write over.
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
    // The file is written first and the fault applied afterwards, because some faults take away
    // the very rights needed to create it.
    ASSERT_TRUE(site->Apply(GetParam(), path, whyNot)) << whyNot;
    // Listed after the fault, so that whatever the fault itself adds to the folder or hides in it
    // is not taken for a trace of the write.
    const std::vector<fs::path> names = site->Names();

    // The longer content goes first, so the second write has to cut 21 bytes down to 4. Without
    // the cut 17 stale bytes would stay at the end.
    for (const auto& next : {kLongerStash, kEmptyStash}) {
        const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, next);
        EXPECT_FALSE(result.Error) << result.Error.Detail;
        EXPECT_TRUE(result.InPlace);
        EXPECT_EQ(ReadBytes(path), next);
        // Reading through the other name proves that the file itself was written and that the link
        // between the names still holds.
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

    // 300 KiB of one value, far longer than the old 14 bytes, so even a partial write would show
    // in the state compared below.
    const core::files::WriteResult result =
        core::files::ReplaceFileOrWriteInPlace(path, std::vector<std::uint8_t>(300 * 1024, 0x55));

    // More than the tmpfs holds, so that a removed file cannot be created anew either.
    EXPECT_TRUE(result.Error);
    EXPECT_FALSE(result.InPlace);
    // What the path should be depends on the fault: it may hold the old bytes or nothing at all.
    // The whole state is compared, so a path that was gone must not come back.
    EXPECT_EQ(testing_support::PathState::Of(path), testing_support::UntouchedAfter(GetParam(), kOldStash));
    // With the file removed the folder must stay empty; for the other faults the file is the one
    // name in it. Either way a leftover temporary file would show.
    const bool removed = GetParam() == testing_support::Fault::Removed;
    EXPECT_EQ(site->Names(), removed ? std::vector<fs::path>{} : std::vector<fs::path>{"stash.qxs"});
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFile, testing::ValuesIn(testing_support::kAllFaults),
                         [](const auto& info) { return std::string(testing_support::FaultName(info.param)); });

// A name of length bytes, ending in ".qxs".
std::string NameOfLength(std::size_t length) { return std::string(length - 4, 'n') + ".qxs"; }

// Fifteen bytes in all: five before the random part, six letters or digits, four after. The name
// does not grow with the target's name, so it fits where a longer form of that name would not.
const std::regex kTemporaryName(R"(\.qx7-[A-Za-z0-9]{6}\.tmp)");

// The temporary files in folder, by name and content.
std::map<std::string, std::vector<std::uint8_t>> Temporaries(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Looks at the prefix alone, so a temporary file whose name is otherwise malformed is
        // still found and then fails the match against the full pattern.
        if (name.starts_with(".qx7-")) found[name] = ReadBytes(entry.path());
    }
    return found;
}

#ifndef _WIN32  // Windows limits a whole path to 260 characters unless long paths are turned on
TEST(ReplaceFile, TakesEveryNameTheSystemAcceptsAndReplacesAtomically) {
    // Names of 250 and more bytes leave no room for a temporary name made of the file's own.
    for (const std::size_t length : {std::size_t{250}, std::size_t{254}, std::size_t{255}}) {
        testing_support::ScratchDir dir;
        const fs::path path = dir.Write(NameOfLength(length), kOldStash);
        // Taken before the write and compared after it. Content alone could not tell a rename from
        // a write over the old file, but the index can.
        const auto before = core::files::IdentityOf(path);
        ASSERT_TRUE(before) << length;

        EXPECT_FALSE(core::files::ReplaceFile(path, kLongerStash)) << length;
        EXPECT_EQ(ReadBytes(path), kLongerStash) << length;
        const auto replaced = core::files::IdentityOf(path);
        ASSERT_TRUE(replaced) << length;
        EXPECT_NE(replaced->Index, before->Index) << length << ": a new file took the name, not a write over the old";

        // The second entry point must also manage a long name by a rename. Falling back to an
        // in-place write would give the right bytes but lose the atomic swap.
        const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, kEmptyStash);
        EXPECT_FALSE(result.Error) << length << ": " << result.Error.Detail;
        EXPECT_FALSE(result.InPlace) << length;
        EXPECT_EQ(ReadBytes(path), kEmptyStash) << length;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << length;
    }
}
#endif

// ---- the checks a caller runs right before the file changes ----

struct CheckCase {
    const char* name;
    // Held as optional because the plain cases apply no fault at all; a value here is applied
    // after the file is written.
    std::optional<Fault> fault;  // none: a plain file in a writable folder
    bool replaceFileOnly;        // ReplaceFile, else ReplaceFileOrWriteInPlace
    bool inPlace;
};
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class ReplaceChecks : public testing::TestWithParam<CheckCase> {};

// Three writes: refused by StillExpected, refused by BeforeInPlace (in place only), then done.
// Each check sees the file as it was; StillExpected sees the temporary file complete.
TEST_P(ReplaceChecks, RunRightBeforeTheFileChangesAndStopItUntouched) {
    const CheckCase& c = GetParam();
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    const fs::path path = site->Write("stash.qxs", kOldStash);
    if (c.fault) {
        ASSERT_TRUE(site->Apply(*c.fault, path, whyNot)) << whyNot;
    }
    const std::vector<fs::path> names = site->Names();

    std::vector<std::string> calls;
    // The checks below capture this and beforeInPlace by reference, so changing the variables
    // between writes changes the answers without building the checks again.
    bool stillExpected = false;
    // A kind and cause of the caller's own choosing. They must come back in the result as they
    // are, not replaced by an error of the write itself.
    core::files::FileError beforeInPlace{FileErrorKind::WriteFailed, "no backup", FileErrorCause::DiskFull};
    std::map<std::string, std::vector<std::uint8_t>> temporariesSeen;
    core::files::ReplaceChecks checks;
    checks.StillExpected = [&] {
        calls.push_back("still expected");
        // Captured at the moment of the check, because the temporary file is renamed or removed
        // before the write returns.
        temporariesSeen = Temporaries(site->Folder());
        EXPECT_EQ(ReadBytes(path), kOldStash) << "changed before the check";
        return stillExpected;
    };
    checks.BeforeInPlace = [&] {
        calls.push_back("before in place");
        EXPECT_EQ(ReadBytes(path), kOldStash) << "changed before the check";
        return beforeInPlace;
    };
    const auto write = [&] {
        // Each write is judged by its own calls, so the records of the one before are dropped.
        calls.clear();
        temporariesSeen.clear();
        // ReplaceFile takes just the first check and returns a bare error. It is wrapped so that
        // the expectations below can treat both functions alike; the other fields keep their
        // defaults.
        if (c.replaceFileOnly) return core::files::WriteResult{core::files::ReplaceFile(path, kLongerStash, checks.StillExpected)};
        return core::files::ReplaceFileOrWriteInPlace(path, kLongerStash, checks);
    };
    const auto expectUntouched = [&](const core::files::WriteResult& result) {
        EXPECT_FALSE(result.InPlace);
        // Touched marks a failed write that had already changed the file. A write stopped by a
        // check has changed nothing, so it must be false here.
        EXPECT_FALSE(result.Touched);
        EXPECT_EQ(ReadBytes(path), kOldStash);
        EXPECT_EQ(site->BytesThroughOtherLink(path), kOldStash);
        EXPECT_EQ(site->Names(), names) << "a temporary file was left behind";
    };
    const auto expectCompleteTemporary = [&] {
        // The in-place cases go without a temporary file, so the check must have seen none.
        // Otherwise it must have seen exactly one, holding all the new bytes: the check comes
        // after the slow part and leaves just the rename.
        if (c.inPlace) {
            EXPECT_TRUE(temporariesSeen.empty());
            return;
        }
        ASSERT_EQ(temporariesSeen.size(), 1u);
        EXPECT_TRUE(std::regex_match(temporariesSeen.begin()->first, kTemporaryName)) << temporariesSeen.begin()->first;
        EXPECT_EQ(temporariesSeen.begin()->second, kLongerStash);
    };

    // First write: StillExpected answers false. BeforeInPlace must then not run at all, as a
    // backup for a write that will not happen is wasted.
    const core::files::WriteResult refused = write();
    EXPECT_EQ(refused.Error.Kind, FileErrorKind::ChangedMeanwhile);
    EXPECT_EQ(calls, std::vector<std::string>{"still expected"});
    expectCompleteTemporary();
    expectUntouched(refused);

    stillExpected = true;
    const std::vector<std::string> inPlaceCalls = {"still expected", "before in place"};
    // Second write, in-place cases only, since a rename never asks BeforeInPlace. StillExpected
    // now passes and the backup step reports a full disk, which has to stop the write before its
    // first byte.
    if (c.inPlace) {
        const core::files::WriteResult stopped = write();
        EXPECT_EQ(stopped.Error.Kind, FileErrorKind::WriteFailed);
        EXPECT_EQ(stopped.Error.Cause, FileErrorCause::DiskFull);
        EXPECT_EQ(calls, inPlaceCalls);
        expectUntouched(stopped);
    }

    // An empty error means go ahead, so the third write passes both checks and really changes the
    // file.
    beforeInPlace = {};
    const core::files::WriteResult written = write();
    EXPECT_FALSE(written.Error) << written.Error.Detail;
    EXPECT_EQ(written.InPlace, c.inPlace);
    EXPECT_FALSE(written.Touched);
    // The order counts: the file is compared first and the backup made second, right before the
    // bytes are written over.
    EXPECT_EQ(calls, c.inPlace ? inPlaceCalls : std::vector<std::string>{"still expected"});
    expectCompleteTemporary();
    EXPECT_EQ(ReadBytes(path), kLongerStash);
    EXPECT_EQ(site->BytesThroughOtherLink(path), kLongerStash);
    EXPECT_EQ(site->Names(), names);
}

// The last two rows cannot be renamed into place: a rename would leave the second hard link with
// the old bytes, and a read-only folder takes no temporary file. Both must end as in-place writes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceChecks,
    testing::Values(CheckCase{"replace_file", std::nullopt, true, false},
                    CheckCase{"replace", std::nullopt, false, false},
                    CheckCase{"hard_linked", Fault::HardLinked, false, true},
                    CheckCase{"read_only_folder_writable_file", Fault::ReadOnlyFolderWritableFile, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- full disks: never in place but for a second link ----

#ifndef _WIN32
TEST(IsPermissionRefusal, OnlyPermissionsAndReadOnlyVolumes) {
    // Missing permission and a read-only volume are refusals. A full disk, a quota, an overlong
    // name, an I/O error, an existing name or a busy file are failures of another sort and must
    // not be taken for one.
    const std::vector<std::pair<int, bool>> cases = {{EACCES, true},        {EPERM, true}, {EROFS, true},
                                                     {ENOSPC, false},       {EDQUOT, false}, {ENAMETOOLONG, false},
                                                     {EIO, false},          {EEXIST, false}, {EBUSY, false}};
    for (const auto& [code, refusal] : cases) {
        EXPECT_EQ(core::files::IsPermissionRefusal({code, std::generic_category()}), refusal) << std::strerror(code);
    }
}
#endif

const std::vector<std::uint8_t> kManyPages(64 * 1024, 0x5A);  // longer than the pages kOldStash takes

struct FullDiskCase {
    Fault fault;
    // Longer content needs blocks the file does not have yet, shorter content fits in those it
    // already owns. On a full disk that difference decides whether an in-place write can succeed.
    bool longer;       // kManyPages, else kEmptyStash
    bool longName;     // a name of 250 bytes, else stash.qxs
    bool replaceFileOnly;
};

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

// kFullDiskFaults' rows: a replace fails, the file byte for byte as it was; a file with a second
// link is written in place where its bytes fit, and otherwise fails before the first byte.
TEST_P(FullDisk, FailsUntouchedOrFitsInPlace) {
    const FullDiskCase& c = GetParam();
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    const fs::path path = site->Write(c.longName ? NameOfLength(250) : "stash.qxs", kOldStash);
    ASSERT_TRUE(site->Apply(c.fault, path, whyNot)) << whyNot;
    const std::vector<fs::path> names = site->Names();
    const std::vector<std::uint8_t>& next = c.longer ? kManyPages : kEmptyStash;

    const core::files::WriteResult result = c.replaceFileOnly
                                                ? core::files::WriteResult{core::files::ReplaceFile(path, next)}
                                                : core::files::ReplaceFileOrWriteInPlace(path, next);

    // A second hard link is what leads to an in-place write here; a full disk by itself does not.
    const bool linked = testing_support::HasSecondLink(c.fault);
    // Shorter content fits a linked file on any of these disks. Longer content fits just where
    // inodes ran out and blocks are still free. ReplaceFile never writes in place, so it fails in
    // every row.
    const bool fits = linked && !c.replaceFileOnly && (!c.longer || c.fault == Fault::InodesFullHardLinked);
    // Set even when the write then fails for lack of room: it tells the way that was tried, not
    // that it worked.
    EXPECT_EQ(result.InPlace, linked && !c.replaceFileOnly);
    EXPECT_FALSE(result.Touched) << "the room was reserved before the first byte";
    if (fits) {
        EXPECT_FALSE(result.Error) << result.Error.Detail;
        EXPECT_EQ(ReadBytes(path), next);
    } else {
        EXPECT_TRUE(result.Error);
        // Running out of blocks and running out of inodes are reported as the same cause, so a
        // caller handles both as a full disk.
        EXPECT_EQ(result.Error.Cause, FileErrorCause::DiskFull) << result.Error.Detail;
        EXPECT_EQ(ReadBytes(path), kOldStash);
    }
    // Whether the write went through or failed, both names must still show one content.
    EXPECT_EQ(site->BytesThroughOtherLink(path), ReadBytes(path));
    EXPECT_EQ(site->Names(), names) << "a temporary file was left behind";
}

// Every combination of the three switches for each fault, eight rows apiece, so a new fault in the
// list is covered without further work.
std::vector<FullDiskCase> FullDiskCases() {
    std::vector<FullDiskCase> cases;
    for (const Fault fault : testing_support::kFullDiskFaults) {
        for (const bool longer : {true, false}) {
            for (const bool longName : {false, true}) {
                for (const bool replaceFileOnly : {false, true}) cases.push_back({fault, longer, longName, replaceFileOnly});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk, testing::ValuesIn(FullDiskCases()), [](const auto& info) {
    const FullDiskCase& c = info.param;
    // The name is put together from the switches, which keeps it unique among the rows as the test
    // framework requires.
    return std::string(testing_support::FaultName(c.fault)) + (c.longer ? "_longer" : "_shorter") +
           (c.longName ? "_name_of_250_bytes" : "") + (c.replaceFileOnly ? "_replace_file" : "");
});

// ---- WriteInPlace ----

TEST(WriteInPlace, WritesTheFileItselfLongerAndShorterAndRefusesAllElse) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("stash.qxs", kOldStash);
    // The second name shows whether the bytes went into the file itself. A rename would leave this
    // name with the old content.
    fs::create_hard_link(path, dir.Path() / "second link");
    const auto identity = core::files::IdentityOf(path);
    // From 14 bytes to 21, then 4, then 14 again: the file grows, shrinks and grows once more, and
    // no old tail may stay behind.
    for (const auto& next : {kLongerStash, kEmptyStash, kOldStash}) {
        EXPECT_FALSE(core::files::WriteInPlace(path, next));
        EXPECT_EQ(ReadBytes(path), next);
        EXPECT_EQ(ReadBytes(dir.Path() / "second link"), next);
    }
    // The identity covers the link count too, so this also shows that neither name was cut loose
    // by the three writes.
    EXPECT_EQ(core::files::IdentityOf(path), identity);

    fs::create_directory(dir.Path() / "folder");
    EXPECT_EQ(core::files::WriteInPlace(dir.Path() / "missing", kOldStash).Kind, FileErrorKind::NotFound);
    EXPECT_EQ(core::files::WriteInPlace(dir.Path() / "folder", kOldStash).Kind, FileErrorKind::NotAFile);
    // Writing in place needs a file that is already there. A missing one is an error and must not
    // be created as a side effect.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

#ifndef _WIN32
TEST(ReplaceFile, ReplacesALinkedFileKeepingTheLinkAndThePermissions) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("stash.qxs", kOldStash);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link's target is relative, so it has to be resolved against the link's folder and not
    // against the working directory.
    fs::create_symlink("stash.qxs", dir.Path() / "link.qxs");

    // The rename has to go to the file the link names. Renaming over the link itself would put a
    // plain file there and leave the real one with its old content.
    EXPECT_FALSE(core::files::ReplaceFile(dir.Path() / "link.qxs", kLongerStash));

    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.qxs"));
    EXPECT_EQ(ReadBytes(path), kLongerStash);
    // A temporary file starts with permissions of its own, so the old file's must be carried over
    // before or with the swap.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// ---- what reaches the disk, watched under strace ----

// One write by file_io_writer under strace, its system calls told by what they act on: "file",
// "temporary", "folder". Failures injected by strace, as its -e inject option takes them.
struct Traced {
    std::string printed;  // "<error kind> <in place> <touched>"
    // In the order they happened, as the call's name and what it acts on, with " failed" added
    // when it returned -1, for example "fsync temporary failed".
    std::vector<std::string> calls;
};

Traced TraceWrite(const std::string& mode, const fs::path& path, const std::string& hex, const std::string& inject) {
    // The log lives in a folder of its own, as the caller counts the entries beside the written
    // file.
    testing_support::ScratchDir logDir;
    const fs::path log = logDir.Path() / "trace";
    // The trace goes to a file and strace's own messages are silenced, so standard output holds
    // nothing but what the writer prints.
    QStringList args = {"-qq", "-o", core::files::ToQString(log), "-e",
                        "trace=openat,write,fallocate,ftruncate,fsync,fdatasync,close,rename,renameat,renameat2,unlink,unlinkat"};
    // For example "fsync:error=EIO:when=2" lets the first fsync through and makes the second fail
    // without reaching the disk.
    if (!inject.empty()) args << "-e" << QString::fromStdString("inject=" + inject);
    args << QStringLiteral(QX_FILE_IO_WRITER) << QString::fromStdString(mode) << core::files::ToQString(path)
         << QString::fromStdString(hex);
    QProcess strace;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");  // LeakSanitizer cannot run under a tracer
    strace.setProcessEnvironment(environment);
    strace.start("strace", args);
    strace.waitForFinished(30000);
    Traced traced{strace.readAllStandardOutput().trimmed().toStdString(), {}};

    const std::string folder = path.parent_path().string();
    // Gives a path its part in the write, or an empty string for anything else the process
    // touches, such as the shared libraries it loads. A temporary file must be in the target's own
    // folder, since a rename works within one file system.
    const auto role = [&](const std::string& name) -> std::string {
        if (name == path.string()) return "file";
        if (name == folder) return "folder";
        const std::string base = fs::path(name).filename().string();
        if (fs::path(name).parent_path() == path.parent_path() && std::regex_match(base, kTemporaryName)) return "temporary";
        return {};
    };
    // Later calls name just a descriptor number, so the role found at the open is remembered here
    // until the close.
    std::map<std::string, std::string> roles;  // descriptor -> role
    // The result must be a plain number, so an open that failed with -1 does not match and leaves
    // no entry. The flags are captured as well for the O_EXCL test below.
    const std::regex open(R"re(openat\(AT_FDCWD, "([^"]*)", ([A-Z_|]*).*\) = (\d+))re");
    // A comma or a bracket may follow the descriptor, because fsync(5) has one argument and
    // write(5, ...) has more. The open tail takes in the error text after a result of -1.
    const std::regex onDescriptor(R"re((write|fallocate|ftruncate|fsync|fdatasync|close)\((\d+)[,)].* = (-?\d+).*)re");
    // Covers rename, renameat and renameat2, with or without the directory argument, so the test
    // does not depend on which one the library calls.
    const std::regex rename(R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)".* = (-?\d+).*)re");
    const std::regex unlink(R"re(unlink(?:at)?\((?:AT_FDCWD, )?"([^"]*)".* = (-?\d+).*)re");
    const std::vector<std::uint8_t> text = ReadBytes(log);
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, open)) {
            if (const std::string r = role(match[1]); !r.empty()) {
                roles[match[3]] = r;
                // A temporary file is only ever a new one, never an existing name opened again.
                const bool exclusive = std::string(match[2]).find("O_EXCL") != std::string::npos;
                traced.calls.push_back("open " + r + (r == "temporary" && !exclusive ? " not exclusively" : ""));
            }
        } else if (std::regex_match(line, match, onDescriptor)) {
            const auto found = roles.find(match[2]);
            // Calls on descriptors without a role, such as the writer printing its result to
            // standard output, are no part of the file's story.
            if (found == roles.end()) continue;
            traced.calls.push_back(std::string(match[1]) + " " + found->second + (match[3] == "-1" ? " failed" : ""));
            // The system hands the same number out again after a close. Keeping the old role would
            // credit the next file's calls to this one.
            if (match[1] == "close") roles.erase(found);
        } else if (std::regex_match(line, match, rename)) {
            traced.calls.push_back("rename " + role(match[1]) + " " + role(match[2]) + (match[3] == "-1" ? " failed" : ""));
        } else if (std::regex_match(line, match, unlink)) {
            traced.calls.push_back("unlink " + role(match[1]));
        }
    }
    return traced;
}

struct TraceCase {
    const char* name;
    const char* mode;
    bool linked;         // a second hard link to the file
    const char* inject;  // strace's inject= words, or ""
    // Three numbers as the writer prints them: the error kind, whether it wrote in place, whether
    // the file was touched. "0 1 0" is an in-place write that succeeded.
    std::string printed;
    std::vector<std::string> calls;
    // Matters for writes that report the file untouched. Where the last printed number is 1 the
    // test itself puts the old bytes back first, whatever this says.
    bool oldBytesStay;   // else the new ones are in place
};
void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class Durability : public testing::TestWithParam<TraceCase> {};

// The bytes are synced before the rename, the folder after it, the file before an in-place
// write reports success; a failed sync is a failure. A write that failed after it began says
// so, and WriteInPlace of the old bytes puts them back exactly.
TEST_P(Durability, SyncsBeforeItReportsAndFailsWhenASyncFails) {
    const TraceCase& c = GetParam();
    if (QStandardPaths::findExecutable("strace").isEmpty()) GTEST_SKIP() << "no strace";
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("stash.qxs", kOldStash);
    if (c.linked) fs::create_hard_link(path, dir.Path() / "second link");

    // The hexadecimal text must stay the same bytes as kLongerStash, which the content is compared
    // with below.
    const Traced traced = TraceWrite(c.mode, path, "4A 4D 02 00 10 00 A0 00 05 00 F8 10 00 A0 00 05 A0 F8 7C EF 03", c.inject);

    EXPECT_EQ(traced.printed, c.printed);
    EXPECT_EQ(traced.calls, c.calls);
    // The last printed number is the touched flag. When it is set the caller is meant to restore
    // the old bytes, which the test does the way a caller would.
    const bool touched = traced.printed.ends_with(" 1");
    if (touched) {
        EXPECT_FALSE(core::files::WriteInPlace(path, kOldStash));
    }
    // The two conditions are joined before the choice is made: old bytes if the write never
    // reached the file or they were just put back, new ones otherwise.
    EXPECT_EQ(ReadBytes(path), c.oldBytesStay || touched ? kOldStash : kLongerStash);
    if (c.linked) {
        EXPECT_EQ(ReadBytes(dir.Path() / "second link"), ReadBytes(path));
    }
    // Just the file and its second link, if there is one. A temporary file that survived a failed
    // sync would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), c.linked ? 2 : 1);
}

// Comes first in every case but write_in_place. It leaves the bytes alone and tells early whether
// the file can be written at all.
const std::vector<std::string> kProbe = {"open file", "close file"};  // the file opens for writing
// The sync comes before the close and the rename. Otherwise a crash could leave the new name on a
// file whose bytes never reached the disk.
const std::vector<std::string> kTemporaryWritten = {"open temporary", "write temporary", "fsync temporary", "close temporary"};
// The rename is a change of the folder, so the folder has to be synced as well before the replace
// is sure to last.
const std::vector<std::string> kFolderSynced = {"open folder", "fsync folder", "close folder"};
// Room is reserved first, so a full disk shows before the first byte changes. The truncation
// follows the write to cut off an old tail, and the sync comes last so that it covers both.
const std::vector<std::string> kInPlace = {"open file", "fallocate file", "write file", "ftruncate file", "fsync file", "close file"};

// Joins the fixed runs of calls into one expected list, so a row spells out just the part where it
// departs from the usual course.
std::vector<std::string> Calls(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The writer prints the kind as a number, so the expected text is built from the enumeration and
// follows it if its order changes.
const int kWriteFailed = static_cast<int>(FileErrorKind::WriteFailed);
const int kCommitFailed = static_cast<int>(FileErrorKind::CommitFailed);

// when=1 hits the sync of the temporary file, ahead of the rename, so the file keeps its old
// bytes. when=2 hits the folder's sync, after the rename, so the result says touched. In place
// there is a single sync and no count is needed: a failure from the write onwards says touched,
// while a failed fallocate does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Durability,
    testing::Values(
        TraceCase{"replace", "replace", false, "", "0 0 0",
                  Calls({kProbe, kTemporaryWritten, {"rename temporary file"}, kFolderSynced}), false},
        TraceCase{"replace_or_in_place", "replace-or-in-place", false, "", "0 0 0",
                  Calls({kProbe, kTemporaryWritten, {"rename temporary file"}, kFolderSynced}), false},
        TraceCase{"in_place", "replace-or-in-place", true, "", "0 1 0", Calls({kProbe, kInPlace}), false},
        TraceCase{"write_in_place", "write-in-place", false, "", "0 0 0", kInPlace, false},
        TraceCase{"temporary_not_synced", "replace-or-in-place", false, "fsync:error=EIO:when=1",
                  std::to_string(kWriteFailed) + " 0 0",
                  Calls({kProbe, {"open temporary", "write temporary", "fsync temporary failed", "close temporary",
                                  "unlink temporary"}}),
                  true},
        // Replaced but not durable: the caller is told to put the old bytes back.
        TraceCase{"folder_not_synced", "replace-or-in-place", false, "fsync:error=EIO:when=2",
                  std::to_string(kCommitFailed) + " 0 1",
                  Calls({kProbe, kTemporaryWritten, {"rename temporary file", "open folder", "fsync folder failed",
                                                     "close folder"}}),
                  false},
        TraceCase{"in_place_not_synced", "replace-or-in-place", true, "fsync:error=EIO",
                  std::to_string(kWriteFailed) + " 1 1",
                  Calls({kProbe, {"open file", "fallocate file", "write file", "ftruncate file", "fsync file failed",
                                  "close file"}}),
                  false},
        TraceCase{"in_place_cut_short", "replace-or-in-place", true, "ftruncate:error=EIO",
                  std::to_string(kWriteFailed) + " 1 1",
                  Calls({kProbe, {"open file", "fallocate file", "write file", "ftruncate file failed", "close file"}}),
                  false},
        TraceCase{"in_place_without_room", "replace-or-in-place", true, "fallocate:error=ENOSPC",
                  std::to_string(kWriteFailed) + " 1 0",
                  Calls({kProbe, {"open file", "fallocate file failed", "close file"}}), true}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// ---- identity ----

TEST(IdentityOf, IsOneForEveryNameOfAFileAndDiffersBetweenFiles) {
    testing_support::ScratchDir dir;
    // Both files hold the same bytes, so an identity drawn from the content would wrongly make
    // them equal.
    const fs::path a = dir.Write("a", std::string("same"));
    const fs::path b = dir.Write("b", std::string("same"));
    fs::create_hard_link(a, dir.Path() / "a again");

    const auto identityA = core::files::IdentityOf(a);
    // The test stops here if there is no identity, as the next line reads through the optional.
    ASSERT_TRUE(identityA);
    EXPECT_EQ(identityA->Links, 2u);
    EXPECT_EQ(core::files::IdentityOf(dir.Path() / "a again"), identityA);
    EXPECT_NE(core::files::IdentityOf(b), identityA);
    EXPECT_TRUE(core::files::IdentityOf(dir.Path()));  // a folder has one too
    EXPECT_NE(core::files::IdentityOf(dir.Path()), identityA);
    // A missing file has no identity, so a caller must look at the optional before using it.
    EXPECT_FALSE(core::files::IdentityOf(dir.Path() / "missing"));
    std::error_code error;
    EXPECT_EQ(core::files::HardLinkCount(a, error), 2u);
    EXPECT_FALSE(error);
}

TEST(IdentityOf, IsOneThroughABindMount) {
    testing_support::ScratchDir dir;
    const fs::path file = dir.Write("stash.qxs", kOldStash);
    std::string whyNot;
    const auto mount = testing_support::BindMount::Create(whyNot, dir.Path());
    if (!mount) GTEST_SKIP() << whyNot;
    // Makes sure the mount gives a second path. If both were the same path the comparisons below
    // would prove nothing.
    ASSERT_NE(mount->Path() / "stash.qxs", file);
    EXPECT_EQ(core::files::IdentityOf(mount->Path() / "stash.qxs"), core::files::IdentityOf(file));
    EXPECT_EQ(core::files::IdentityOf(mount->Path()), core::files::IdentityOf(dir.Path()));
}

// ---- GB18030 ----


TEST(DecodeGb18030, GivesUtf8OrNothing) {
    // A hexadecimal escape takes in every hex digit that follows, so the character after one has
    // to be something else, here a bar. The plain ASCII parts come through unchanged between the
    // two-byte characters.
    EXPECT_EQ(core::files::DecodeGb18030("\xD6\xD0\xCE\xC4|1X1|\xCB\xB5\xC3\xF7|AA"), std::string("中文|1X1|说明|AA"));
    if (core::files::DecodesFourByteGb18030()) {  // not under Wine
        EXPECT_EQ(core::files::DecodeGb18030("\x81\x30\x81\x30"), std::string("\u0080"));  // a four-byte sequence
    }
    EXPECT_EQ(core::files::DecodeGb18030("plain"), std::string("plain"));
    // One invalid byte makes the whole text undecodable. No partial result is given, although the
    // rest is plain ASCII.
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
    // The error code form keeps a system without symbolic links from throwing; the dangling case
    // is then left out and the others still run.
    fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling", linkError);  // not under Wine
    core::files::FileError error;
    EXPECT_TRUE(core::files::AnythingAt(dir.Write("a", std::string("x")), error));
    EXPECT_TRUE(core::files::AnythingAt(dir.Path() / "folder", error));
    if (!linkError) {
        // The link's target does not exist, so a look that follows links would find nothing here.
        // The name is taken all the same.
        EXPECT_TRUE(core::files::AnythingAt(dir.Path() / "dangling", error));
    }
    EXPECT_FALSE(core::files::AnythingAt(dir.Path() / "missing", error));
    // A free name is an ordinary answer and not an error, so false with an empty error means that
    // nothing is there.
    EXPECT_FALSE(error);
}

TEST(MoveAside, NeverOverwritesAnEarlierCopy) {
    testing_support::ScratchDir dir;
    const auto target = dir.Path() / "database.txt.bad";
    // Takes the wanted name beforehand, which forces the move to find another one.
    dir.Write("database.txt.bad", std::string("first"));
    const auto source = dir.Write("database.txt", std::string("second"));

    const core::files::MoveResult moved = core::files::MoveAside(source, target);

    EXPECT_FALSE(moved.Error);
    // A number is added after the full name when that is taken. The caller learns the name really
    // used from MovedTo and must not assume the target.
    EXPECT_EQ(moved.MovedTo, dir.Path() / "database.txt.bad.1");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadBytes(target), Bytes("66 69 72 73 74"));  // "first"
}

TEST(AppDir, EndsInTheSeparatorExactlyOnce) {
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(core::files::WithTrailingSeparator("/opt/tool").string(), "/opt/tool" + separator);
    EXPECT_EQ(core::files::WithTrailingSeparator("/opt/tool/").string(), "/opt/tool/");
    // The root is a separator already. Adding one more would give a path with two.
    EXPECT_EQ(core::files::WithTrailingSeparator("/").string(), "/");
}

struct AppDirCase {
    const char* name;
    enum ProgramFolder { Writable, ReadOnly, NoInodes } programFolder;
    bool databaseInProgramFolder;
    // With a database in both folders the program's folder wins, as the last row of the table
    // shows.
    bool databaseInDataFolder;
    bool usesDataFolder;
};
void PrintTo(const AppDirCase& c, std::ostream* out) { *out << c.name; }

class ChooseAppDir : public testing::TestWithParam<AppDirCase> {};

// The folder that holds database.txt wins, so that the choice never switches between runs;
// without one, the program's folder where files can be created there.
TEST_P(ChooseAppDir, KeepsTheFolderThatHoldsTheDatabase) {
    const AppDirCase& c = GetParam();
    testing_support::ScratchDir data;
    // Two levels that do not exist yet, so choosing this folder for a fresh start has to create
    // the whole path.
    const auto dataFolder = data.Path() / "nested" / "qx7";
    std::string whyNot;
    auto program = testing_support::TmpfsMount::Create(whyNot, "64k", 16);
    if (!program) GTEST_SKIP() << whyNot;
    if (c.databaseInProgramFolder) {
        // The file object lasts for this one statement: opening creates an empty database.txt and
        // the end of the statement closes it. Its presence is enough, the content plays no part.
        ASSERT_TRUE(QFile(core::files::ToQString(program->Path() / "database.txt")).open(QIODevice::WriteOnly));
    }
    if (c.databaseInDataFolder) {
        fs::create_directories(dataFolder);
        ASSERT_TRUE(QFile(core::files::ToQString(dataFolder / "database.txt")).open(QIODevice::WriteOnly));
    }
    // Has to come after the database is created, since nothing can be made in the folder once it
    // is read-only. The same goes for using up the inodes below.
    if (c.programFolder == AppDirCase::ReadOnly) {
        ASSERT_TRUE(program->MakeReadOnly());
    }
    if (c.programFolder == AppDirCase::NoInodes) {
        ASSERT_TRUE(program->FillInodes("filler"));
    }

    const core::files::AppDirChoice chosen = core::files::ChooseAppDir(program->Path(), dataFolder);

    EXPECT_EQ(chosen.UsesDataFolder, c.usesDataFolder);
    // The folder comes with its trailing separator, so a caller can put a file name straight after
    // it.
    EXPECT_EQ(chosen.Dir, core::files::WithTrailingSeparator(c.usesDataFolder ? dataFolder : program->Path()));
    if (c.usesDataFolder) {
        EXPECT_TRUE(fs::is_directory(dataFolder));
    }
}

// A fresh start takes the program's folder if a file can be created in it; a read-only or full one
// leads to the data folder. An existing database outweighs that: beside a read-only program it
// still keeps the program's folder, and in the data folder it wins over a writable one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseAppDir,
    testing::Values(AppDirCase{"fresh_writable", AppDirCase::Writable, false, false, false},
                    AppDirCase{"fresh_read_only", AppDirCase::ReadOnly, false, false, true},
                    AppDirCase{"fresh_no_inodes", AppDirCase::NoInodes, false, false, true},
                    AppDirCase{"database_beside_read_only_program", AppDirCase::ReadOnly, true, false, false},
                    AppDirCase{"database_beside_full_program", AppDirCase::NoInodes, true, false, false},
                    AppDirCase{"database_in_data_folder_writable_program", AppDirCase::Writable, false, true, true},
                    AppDirCase{"database_in_data_folder_read_only_program", AppDirCase::ReadOnly, false, true, true},
                    AppDirCase{"database_in_both", AppDirCase::Writable, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the last moment before the rename ----

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Clears the hook whichever way the test ends.
struct BeforeRename {
    // The hook is one setting for the whole process, so two of these must not live at once. An
    // instance must also be declared after the variables its hook refers to, so that it goes first
    // when the scope ends.
    explicit BeforeRename(std::function<void()> hook) {
        core::files::SetBeforeRenameHook([hook = std::move(hook)](const fs::path&) { hook(); });
    }
    ~BeforeRename() { core::files::SetBeforeRenameHook({}); }
};

// Another program saves the file between the last compare and the rename, by writing it over or
// by a rename of its own; or it writes the very bytes the file held. What the swap brings out is
// checked against the bytes meant to be replaced: the other program's save goes back and is
// handed back, the new bytes go; the same bytes again are no save to keep.
TEST(ReplaceFileOrWriteInPlace, PutsBackASaveMadeBetweenTheLastCheckAndTheRename) {
    struct Case {
        const char* name;
        std::string saved;  // what the other program writes; empty: nothing
        bool byRename;
        bool putBack;
    };
    const Case cases[] = {
        {"nothing in between", "", false, false},
        {"written over", "the game's save", false, true},
        {"renamed into place", "the game's save", true, true},
        {"the same bytes again", "old", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        const fs::path path = dir.Write("stash.qxs", std::string("old"));
        const std::vector<std::uint8_t> replaced = BytesOf("old");
        // The hook may run again while a save is being put back. The flag lets the other program
        // save just once, so the case ends with that save in the file.
        bool saved = false;
        const BeforeRename hook([&] {
            // std::exchange returns the old value and sets the flag in one go: false on the first
            // call, which saves, and true on any later one, which returns at once.
            if (c.saved.empty() || std::exchange(saved, true)) return;
            if (!c.byRename) {
                dir.Write("stash.qxs", c.saved);
                return;
            }
            fs::rename(dir.Write("game.tmp", c.saved), path);
        });
        core::files::ReplaceChecks checks;
        // Passed as a pointer, so the vector has to live until the write returns. It holds the
        // bytes the caller believes it is replacing.
        checks.Replaced = &replaced;

        const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, BytesOf("new"), checks);

        // The file held "old" at the last check and the other save at the rename. The swap brings
        // out bytes that are not "old", so they go back under the name and are handed over too. In
        // the last row "old" comes out again and the replace simply stands.
        if (c.putBack) {
            EXPECT_EQ(result.Error.Kind, FileErrorKind::ChangedMeanwhile);
            EXPECT_EQ(ReadBytes(path), BytesOf(c.saved)) << "the other program's save was written over";
            EXPECT_EQ(result.SwappedOut, std::vector<std::vector<std::uint8_t>>{BytesOf(c.saved)});
        } else {
            EXPECT_FALSE(result.Error) << result.Error.Detail;
            EXPECT_EQ(ReadBytes(path), BytesOf("new"));
            EXPECT_TRUE(result.SwappedOut.empty());
        }
        // Even when a save had to go back the file needs no repair by the caller, as it already
        // holds what the other program wrote.
        EXPECT_FALSE(result.Touched);
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << "a temporary file was left behind";
    }
}

// The other program saves again while its first save is being put back: each save is handed
// back in turn, and the file is left with the newest, the new bytes gone.
TEST(ReplaceFileOrWriteInPlace, PutsBackTheNewestOfSavesMadeDuringTheSwaps) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("stash.qxs", std::string("old"));
    const std::vector<std::uint8_t> replaced = BytesOf("old");
    const std::vector<std::string> saves = {"first save", "second save"};
    std::size_t calls = 0;
    const BeforeRename hook([&] {
        // The first call writes over the old bytes, the second over the new ones just swapped in.
        // Later calls only count, so the putting back comes to an end.
        if (calls < saves.size()) dir.Write("stash.qxs", saves[calls]);
        ++calls;
    });
    core::files::ReplaceChecks checks;
    checks.Replaced = &replaced;

    const core::files::WriteResult result = core::files::ReplaceFileOrWriteInPlace(path, BytesOf("new"), checks);

    EXPECT_EQ(result.Error.Kind, FileErrorKind::ChangedMeanwhile);
    // The saves are listed in the order they came out, the oldest first, so none is lost even
    // though the file can hold just the last.
    EXPECT_EQ(result.SwappedOut, (std::vector<std::vector<std::uint8_t>>{BytesOf(saves[0]), BytesOf(saves[1])}));
    EXPECT_EQ(ReadBytes(path), BytesOf(saves[1]));
    EXPECT_TRUE(Temporaries(dir.Path()).empty()) << "a temporary file was left behind";
}

// Export's write: never over anything that stands at the name, even what appears there a moment
// before the rename; the temporary file goes either way.
TEST(WriteNewFile, NeverReplacesWhatStandsAtTheName) {
    struct Case {
        const char* name;
        bool fileBefore;
        bool fileJustBeforeRename;
        bool danglingLink;
    };
    const Case cases[] = {
        {"free name", false, false, false},
        {"a file there", true, false, false},
        {"a file made right before the rename", false, true, false},
        {"a dangling link there", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        const fs::path path = dir.Path() / "export.txt";
        if (c.fileBefore) dir.Write("export.txt", std::string("keep"));
        if (c.danglingLink) {
            std::error_code ec;
            fs::create_symlink(dir.Path() / "elsewhere.txt", path, ec);
            // Skipping ends the whole test, not this round. The link case is the last in the
            // table, so the others have run by then.
            if (ec) GTEST_SKIP() << "no symbolic links here";
        }
        // Creates the file after any earlier look at the name, so a mere check for existence is
        // not enough: the rename itself has to refuse a name that is taken.
        const BeforeRename hook([&] {
            if (c.fileJustBeforeRename) dir.Write("export.txt", std::string("keep"));
        });

        const core::files::FileError error = core::files::WriteNewFile(path, BytesOf("entries"));

        const bool refused = c.fileBefore || c.fileJustBeforeRename || c.danglingLink;
        if (refused) {
            EXPECT_EQ(error.Kind, FileErrorKind::ChangedMeanwhile);
        } else {
            EXPECT_FALSE(error) << error.Detail;
        }
        // The link leads nowhere, so there is no content to read. It has to be still a link, and
        // its target must not have come into being.
        if (c.danglingLink) {
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere.txt")) << "written through the link";
        } else {
            EXPECT_EQ(ReadBytes(path), BytesOf(refused ? "keep" : "entries"));
        }
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << "a temporary file was left behind";
    }
}

// The tool's own files: a link at the name, to a file or to nothing, is refused and what it
// names untouched; a plain file or a free name is written as ReplaceFile writes it.
TEST(ReplaceOwnFile, NeverWritesThroughALink) {
    struct Case {
        const char* name;
        bool existing;
        bool link;
        bool linkTargetExists;
    };
    const Case cases[] = {
        {"free name", false, false, false},
        {"plain file", true, false, false},
        {"link to a file elsewhere", false, true, true},
        {"link to nothing", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScratchDir dir;
        fs::create_directory(dir.Path() / "elsewhere");
        const fs::path target = dir.Path() / "elsewhere" / "precious.txt";
        // Without this the link points at a name that does not exist, where a write through the
        // link would create the file.
        if (c.linkTargetExists) dir.Write("elsewhere/precious.txt", std::string("precious"));
        const fs::path path = dir.Path() / "history.txt";
        if (c.existing) dir.Write("history.txt", std::string("old"));
        if (c.link) {
            std::error_code ec;
            fs::create_symlink(target, path, ec);
            // Both link cases stand at the end of the table, so the two plain ones are done before
            // a skip ends the test.
            if (ec) GTEST_SKIP() << "no symbolic links here";
        }

        const core::files::FileError error = core::files::ReplaceOwnFile(path, BytesOf("new"));

        if (c.link) {
            EXPECT_EQ(error.Kind, FileErrorKind::NotAFile);
            // The kind is the same as for a folder or a device; the cause is what tells a caller
            // that a link was in the way.
            EXPECT_EQ(error.Cause, FileErrorCause::IsLink);
            EXPECT_TRUE(fs::is_symlink(path));
            if (c.linkTargetExists) {
                EXPECT_EQ(ReadBytes(target), BytesOf("precious"));
            } else {
                EXPECT_FALSE(fs::exists(target)) << "created through the link";
            }
        } else {
            EXPECT_FALSE(error) << error.Detail;
            EXPECT_EQ(ReadBytes(path), BytesOf("new"));
        }
        // Looks in the folder of the written name alone and not below it, which is where a
        // temporary file for that name would be.
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    }
}

}  // namespace
