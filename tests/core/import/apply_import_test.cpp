/*
 * Runs whole imports on real files: a stash is written, ApplyImport is asked to add copies of a
 * record given as hex text, and the file is read back. The result keeps two kinds of failure
 * apart, Refusal for input that cannot be imported and Error for a file operation that went wrong.
 * In both cases an existing file must still hold the bytes it had before.
 */
#include "core/import/apply_import.h"

#include <gtest/gtest.h>

#include "core/stash/stash_file.h"
#include "hex_bytes.h"
#include "refusal_names.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::ImportRefusal;
using core::files::FileErrorKind;
using testing_support::Bytes;
using testing_support::ReadBytes;

const std::string kSeedHex = "1000A0000500F87CEF03";
const auto kOneRecord = Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");
constexpr core::Footprint k1X1{1, 1};

TEST(ApplyImport, WritesTheRaisedCountAndTheCopies) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("stash.qxs", kOneRecord);

    const core::ApplyImportResult result = core::ApplyImport(path, kSeedHex, k1X1, 0, 0, 2);

    EXPECT_EQ(result.Refusal, ImportRefusal::None);
    EXPECT_FALSE(result.Error);
    // The count goes from 1 to 3, the old record stays in front and the copies follow it. They are
    // placed at (0, 0) and (1, 0), and column 1 shows as 04 in byte 5. The first copy lies on the
    // cell of the old record, which is no reason to refuse.
    EXPECT_EQ(ReadBytes(path), Bytes("4A 4D 03 00  10 00 A0 00 05 00 F8 7C EF 03"
                                     "10 00 A0 00 05 00 F8 7C EF 03  10 00 A0 00 05 04 F8 7C EF 03"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // no leftovers
}

struct UntouchedCase {
    const char* name;
    std::vector<std::uint8_t> stash;
    std::string text;
    int count;
    ImportRefusal refusal;
};
void PrintTo(const UntouchedCase& c, std::ostream* out) { *out << c.name; }

class ApplyImportRefused : public testing::TestWithParam<UntouchedCase> {};

TEST_P(ApplyImportRefused, LeavesTheFileUntouched) {
    const UntouchedCase& c = GetParam();
    testing_support::ScratchDir dir;
    const fs::path path = dir.Write("stash.qxs", c.stash);

    const core::ApplyImportResult result = core::ApplyImport(path, c.text, k1X1, 0, 0, c.count);

    EXPECT_EQ(result.Refusal, c.refusal);
    EXPECT_FALSE(result.Error);
    EXPECT_EQ(ReadBytes(path), c.stash);
}

// From (0, 0) there is room for 100 copies of 1x1, so 101 is out of range. FF 7F is 32767, low
// byte first, so the header alone makes the count full. Fifty copies at ten a row reach row 4,
// where 4 * 64 = 256 adds 1 to byte 6, and FF has no room for it. The last text is good hex but
// starts with 11, where the stash's own record starts with 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyImportRefused,
    testing::Values(UntouchedCase{"odd_length", kOneRecord, kSeedHex + "0", 1, ImportRefusal::OddLength},
                    UntouchedCase{"not_hex", kOneRecord, kSeedHex + "\r\n", 1, ImportRefusal::NotHex},
                    UntouchedCase{"too_short", kOneRecord, "", 1, ImportRefusal::TooShort},
                    UntouchedCase{"count_out_of_range", kOneRecord, kSeedHex, 101, ImportRefusal::CountOutOfRange},
                    UntouchedCase{"not_a_stash", Bytes("4D 4A 00 00"), kSeedHex, 1, ImportRefusal::NotAStash},
                    UntouchedCase{"record_count_full", Bytes("4A 4D FF 7F"), kSeedHex, 1, ImportRefusal::RecordCountFull},
                    UntouchedCase{"row_byte_overflow", kOneRecord, "1000A0000500FF7CEF03", 50, ImportRefusal::RowByteOverflow},
                    UntouchedCase{"would_break_stash", kOneRecord, "1100A0000500F87CEF03", 1, ImportRefusal::WouldBreakStash}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyImport, AMissingFileIsReportedBeforeTheRecordText) {
    testing_support::ScratchDir dir;
    const fs::path path = dir.Path() / "stash.qxs";

    const core::ApplyImportResult result = core::ApplyImport(path, "odd", k1X1, 0, 0, 1);

    // The text has three characters and would be refused for its odd length, so NotFound with no
    // refusal shows that the file comes first.
    EXPECT_EQ(result.Error.Kind, FileErrorKind::NotFound);
    EXPECT_EQ(result.Refusal, ImportRefusal::None);
    EXPECT_FALSE(fs::exists(path));
}

TEST(ApplyImport, OnAReadOnlyMountFailsAndKeepsTheBytes) {
    std::string whyNot;
    auto mount = testing_support::TmpfsMount::Create(whyNot);
    // Where no mount can be made the test is skipped with the reason that Create left in whyNot,
    // and does not count as failed.
    if (!mount) GTEST_SKIP() << whyNot;
    const fs::path path = mount->Path() / "stash.qxs";
    {
        testing_support::ScratchDir staging;  // written while the mount is still writable
        fs::copy_file(staging.Write("s", kOneRecord), path);
    }
    ASSERT_TRUE(mount->MakeReadOnly());

    const core::ApplyImportResult failed = core::ApplyImport(path, kSeedHex, k1X1, 0, 0, 2);
    // Text, size and count are the same as in the import that succeeds above, so the failed write
    // is reported in Error alone, with a detail text.
    EXPECT_EQ(failed.Refusal, ImportRefusal::None);
    EXPECT_TRUE(failed.Error);
    EXPECT_FALSE(failed.Error.Detail.empty());
    EXPECT_EQ(ReadBytes(path), kOneRecord);

    // Importing nothing has nothing to write, so it succeeds even here.
    const core::ApplyImportResult nothing = core::ApplyImport(path, kSeedHex, k1X1, 0, 0, 0);
    EXPECT_EQ(nothing.Refusal, ImportRefusal::None);
    EXPECT_FALSE(nothing.Error);
    EXPECT_EQ(ReadBytes(path), kOneRecord);
}

}  // namespace
