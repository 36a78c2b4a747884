// Two qx7-stash at once on two names of one stash file (hard links), each its first change: one
// backup folder and one history, whichever of them comes first or is refused.
#include <gtest/gtest.h>

#include "cli_process.h"
#include "core/files/qt_path.h"

namespace {

namespace fs = std::filesystem;
using namespace cli_testing;

const std::string kRune = "1000A0000500F87CEF03";  // 伊斯
const std::string kArmour = "1001A00005000822";

int FoldersIn(const fs::path& backups) {
    int folders = 0;
    std::error_code ec;
    for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) folders += it->is_directory();
    return folders;
}

TEST(StashNamesRaceTest, TwoProgramsChangingTwoNamesOfOneFileAtOnceKeepOneHistory) {
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CliProcess qx;
        const fs::path first = qx.WriteFile("仓库.qxs", StashOf({RecordAt(kRune, 3, 4), RecordAt(kArmour, 0, 0)}));
        const fs::path second = first.parent_path() / fs::path(u8"第二个名字.qxs");
        fs::create_hard_link(first, second);

        // Started together, without waiting in between: their look-ups and first changes overlap.
        QProcess clear, remove;
        const QString program = core::files::ToQString(qx.Folder() / fs::path(QX_CLI_PROGRAM).filename());
        clear.start(program, {"clear", Arg(first)});
        remove.start(program, {"remove", Arg(second), "--offset", "4"});
        ASSERT_TRUE(clear.waitForFinished(60000) && remove.waitForFinished(60000));

        // One of them may find the file changed under it and refuse (4); none fails.
        const int codes[] = {clear.exitCode(), remove.exitCode()};
        for (const int code : codes) EXPECT_TRUE(code == 0 || code == 4) << code;
        EXPECT_TRUE(codes[0] == 0 || codes[1] == 0);
        ASSERT_EQ(FoldersIn(qx.Folder() / "backups"), 1) << "one file, one history";
        const Finished firstLog = qx.Run({"history", Arg(first)});
        const Finished secondLog = qx.Run({"history", Arg(second)});
        EXPECT_EQ(firstLog.Code, 0) << firstLog.Err;
        EXPECT_EQ(firstLog.Out, secondLog.Out);
    }
}

}  // namespace
