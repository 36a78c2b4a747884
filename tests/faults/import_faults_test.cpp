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
    const std::vector<fs::path> leftBehind = GetParam().fault == Fault::Removed ? std::vector<fs::path>{}
                                                                                 : std::vector<fs::path>{"stash.qxs"};
    EXPECT_EQ(site->Names(), leftBehind);  // no temporary file stays behind
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportFault,
    testing::Values(ImportFaultCase{Fault::ReadOnlyFile, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::ReadOnlyFolder, {FileErrorKind::WriteFailed}},
                    ImportFaultCase{Fault::Removed, {FileErrorKind::NotFound}},
                    ImportFaultCase{Fault::TurnedIntoFolder, {FileErrorKind::NotAFile}},
                    // The new bytes fit the write buffer; the full disk shows when they are flushed.
                    ImportFaultCase{Fault::DiskFull, {FileErrorKind::WriteFailed, FileErrorKind::CommitFailed}}),
    [](const auto& info) { return std::string(testing_support::FaultName(info.param.fault)); });

}  // namespace
