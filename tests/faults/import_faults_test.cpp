// ApplyImport under every fault a stash file can meet between the load and the confirm: the
// import fails with a reason, and the file (or whatever replaced it) stays as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/import/apply_import.h"
#include "fault_site.h"
#include "hex_bytes.h"

namespace {

namespace fs = std::filesystem;
using core::files::FileErrorKind;
using testing_support::Fault;
using testing_support::PathState;

const auto kOneRecord = testing_support::Bytes("4A 4D 01 00 10 00 A0 00 05 00 F8 7C EF 03");

struct ImportFaultCase {
    Fault fault;
    std::vector<FileErrorKind> reasons;  // any of these
};
void PrintTo(const ImportFaultCase& c, std::ostream* out) { *out << testing_support::FaultName(c.fault); }

class ImportFault : public testing::TestWithParam<ImportFaultCase> {};

TEST_P(ImportFault, FailsWithAReasonAndLeavesThePathAsItWas) {
    std::string whyNot;
    const auto site = testing_support::FaultSite::Create(whyNot);
    if (!site) GTEST_SKIP() << whyNot;
    const fs::path path = site->Write("stash.qxs", kOneRecord);
    ASSERT_TRUE(site->Apply(GetParam().fault, path, whyNot)) << whyNot;

    const core::ApplyImportResult result = core::ApplyImport(path, "1000A0000500F87CEF03", {1, 1}, 0, 0, 3);

    EXPECT_EQ(result.Refusal, core::ImportRefusal::None);
    EXPECT_TRUE(std::ranges::find(GetParam().reasons, result.Error.Kind) != GetParam().reasons.end())
        << "reason " << static_cast<int>(result.Error.Kind) << ": " << result.Error.Detail;
    EXPECT_EQ(PathState::Of(path), testing_support::UntouchedAfter(GetParam().fault, kOneRecord));
    std::vector<fs::path> leftBehind;
    if (GetParam().fault != Fault::Removed) leftBehind.push_back("stash.qxs");
    if (testing_support::HasSecondLink(GetParam().fault)) leftBehind.insert(leftBehind.begin(), testing_support::kHardLinkName);
    EXPECT_EQ(site->Names(), leftBehind);  // no temporary file stays behind
    if (testing_support::HasSecondLink(GetParam().fault)) {
        EXPECT_EQ(site->BytesThroughOtherLink(path), kOneRecord);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFault,
    testing::Values(ImportFaultCase{Fault::ReadOnlyFile, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::ReadOnlyFolder, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::Removed, {FileErrorKind::NotFound}},
                    ImportFaultCase{Fault::TurnedIntoFolder, {FileErrorKind::NotAFile}},
                    // An import only replaces: a full disk of either kind stops it, a second link or not.
                    ImportFaultCase{Fault::DiskFull, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::InodesFull, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::DiskFullHardLinked, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::InodesFullHardLinked, {FileErrorKind::WriteFailed}}),
    [](const auto& info) { return std::string(testing_support::FaultName(info.param.fault)); });

}  // namespace
