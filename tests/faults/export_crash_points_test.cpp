// qx7-stash db export killed, or made to fail, at each file-changing system call it makes
// (strace). After each: the export's file is not there or holds the whole export, success is
// said only when it does, and nothing but the hidden temporary file of a kill is left beside
// it. A file that stands at the name beforehand is never touched at any point.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/files/qt_path.h"
#include "scratch_dir.h"
#include "strace_points.h"

namespace {

namespace fs = std::filesystem;
using core::files::ToQString;

const std::string kDatabase = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n";
const std::string kExported = "\xEF\xBB\xBF" + kDatabase;

std::string Text(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The names in folder besides the database and the export, which a killed run may leave: only
// the hidden temporary file.
std::vector<std::string> Others(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The database's lock, which a run killed or failed at its removal leaves as a lock does.
        if (name != "database.txt" && name != "给朋友.txt" && name != "database.txt.lock") names.push_back(name);
    }
    return names;
}

class ExportCrashPoints : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (const auto whyNot = testing_support::WhyStraceCannotRun()) GTEST_SKIP() << *whyNot;
    }

    void Prepare() {
        for (const auto& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
        dir_.Write("database.txt", kDatabase);
        if (ExistsBefore()) dir_.Write("给朋友.txt", std::string("别人的"));
    }
    bool ExistsBefore() const { return GetParam(); }

    testing_support::ScratchDir home_;
    testing_support::ScratchDir dir_;
    fs::path out_ = dir_.Path() / "给朋友.txt";
    QProcessEnvironment environment_ = testing_support::EnvironmentWithHome(home_.Path());
};

TEST_P(ExportCrashPoints, AKillOrAFailureAtEveryCallLeavesNoFileOrTheWholeExport) {
    Prepare();
    const testing_support::StracePoints points(
        QStringLiteral(QX_CLI_PROGRAM), {"db", "export", "--db", ToQString(dir_.Path() / "database.txt"), "--out", ToQString(out_)},
        environment_);
    const auto all = points.Points();
    ASSERT_FALSE(all.empty());
    for (const auto& point : all) {
        for (const QString& error : {QString(), QStringLiteral("ENOSPC"), QStringLiteral("EIO")}) {
            Prepare();
            const testing_support::StracedRun run = points.Run(point.Syscall, point.N, error);
            if (run.InRuntimeProbe()) continue;
            SCOPED_TRACE(point.Syscall.toStdString() + " #" + std::to_string(point.N) + " " +
                         (error.isEmpty() ? "kill" : error.toStdString()) + " err: " + run.Err);
            EXPECT_EQ(Text(dir_.Path() / "database.txt"), kDatabase);
            const bool stopped = run.Killed || run.StoppedBySanitizer();
            if (ExistsBefore()) {
                EXPECT_EQ(Text(out_), "别人的") << "the file that was there changed";
                EXPECT_TRUE(stopped || run.ExitCode != 0);
            } else if (fs::exists(out_)) {
                EXPECT_EQ(Text(out_), kExported) << "an export cut short";
            } else {
                EXPECT_TRUE(stopped || run.ExitCode != 0) << "success said, yet nothing exported";
            }
            const std::vector<std::string> others = Others(dir_.Path());
            if (!stopped) {
                EXPECT_TRUE(others.empty()) << others.front();
            }
            for (const std::string& name : others) EXPECT_TRUE(name.starts_with(".qx7-")) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportCrashPoints, testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("over_a_file") : std::string("new_file"); });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
