// qx7-stash as a program: help, version and wrong usage, and what it links against.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "cli_process.h"

namespace {

namespace fs = std::filesystem;
using cli_testing::CliProcess;
using cli_testing::Finished;

TEST(ProgramTest, HelpVersionAndWrongUsage) {
    struct Case {
        QStringList arguments;
        int code;
        const char* out;  // the start of standard output
        const char* err;  // a part of standard error
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "用法：qx7-stash 命令", ""},
        {{"list", "x.qxs", "-h"}, 0, "用法：qx7-stash 命令", ""},
        {{"--version"}, 0, "qx7-stash 1.", ""},
        // After "--" a "--help" is a file's name, for the command line read from argv as from Qt.
        {{"list", "--", "--help"}, 1, "", "文件不存在"},
        {{}, 2, "", "用法错误：缺少命令。"},
        {{"erase", "x.qxs"}, 2, "", "未知的命令：“erase”"},
        {{"list", "x.qxs", "--all"}, 2, "", "没有选项“--all”"},
        {{"import", "x.qxs", "--count"}, 2, "", "选项“--count”缺少取值"},
    };
    const CliProcess qx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Finished finished = qx.Run(c.arguments);
        EXPECT_EQ(finished.Code, c.code);
        EXPECT_EQ(finished.Out.substr(0, std::string(c.out).size()), c.out) << finished.Out;
        EXPECT_NE(finished.Err.find(c.err), std::string::npos) << finished.Err;
        if (c.code == 2) {
            EXPECT_NE(finished.Err.find("qx7-stash --help"), std::string::npos);
        }
    }
    // None of these touched the data folder.
    EXPECT_FALSE(fs::exists(qx.Database()));
}

TEST(ProgramTest, LinksQtCoreButNeitherGuiNorWidgetsAndSitsBesideTheTool) {
    QProcess readelf;
    readelf.start("readelf", {"--dynamic", QX_CLI_PROGRAM});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const std::string dynamic = readelf.readAllStandardOutput().toStdString();
    EXPECT_NE(dynamic.find("libQt6Core.so"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libQt6Gui"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libQt6Widgets"), std::string::npos) << dynamic;

#ifdef QX_TOOL_PROGRAM
    EXPECT_EQ(fs::path(QX_CLI_PROGRAM).parent_path(), fs::path(QX_TOOL_PROGRAM).parent_path());
#endif
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
