// qx7-stash db add killed, or made to fail, at each file-changing system call it makes (strace),
// atomic and in place through a second hard link. After each: database.txt holds every entry it
// held before, plus the new one or not, each line whole; only a kill inside the in-place write
// may leave it cut short, and then its old bytes are whole in database.txt.old, which the next
// run puts back. A failure that was reported left the file as it was, unless the message says
// it may be damaged and names the copy that holds the old bytes. The next run (db list) then
// finds the old or the new file, and every old entry in it. db undo, killed or failed the same
// way, leaves the file before or after it, and the next db undo reaches the state before the add.
#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <tuple>

#include "core/files/qt_path.h"
#include "scratch_dir.h"
#include "strace_points.h"

namespace {

namespace fs = std::filesystem;
using core::files::ToQString;

const std::string kBefore = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n# 注释\r\n丙|1X2||CC\r\n";
const std::string kAfter = kBefore + "新|1X1||00\r\n";

std::string Text(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

struct Case {
    bool linked;  // a second hard link: the save writes in place
    const char* name;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DatabaseCrashPoints : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (const auto whyNot = testing_support::WhyStraceCannotRun()) GTEST_SKIP() << *whyNot;
    }

    // database.txt as it was before the command, alone in its folder (with its second link).
    void Prepare() {
        for (const auto& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
        dir_.Write("database.txt", kBefore);
        if (GetParam().linked) fs::create_hard_link(file_, dir_.Path() / "second link");
    }

    QStringList Add() const {
        return {"db", "add", "--db", ToQString(file_), "--name", "新", "--size", "1X1", "--data", "00"};
    }
    QStringList Undo() const { return {"db", "undo", "--db", ToQString(file_)}; }
    testing_support::StracePoints Points(const QStringList& arguments) const {
        return testing_support::StracePoints(QStringLiteral(QX_CLI_PROGRAM), arguments, environment_);
    }
    testing_support::StracePoints Points() const { return Points(Add()); }
    // The program run untouched: its exit code.
    int Run(const QStringList& arguments) const {
        QProcess program;
        program.setProcessEnvironment(environment_);
        program.start(QStringLiteral(QX_CLI_PROGRAM), arguments);
        return program.waitForFinished(30000) ? program.exitCode() : -1;
    }

    // The checks after one injected run; where describes it for the failure message.
    void Check(const testing_support::StracedRun& run, const std::string& where) {
        SCOPED_TRACE(where + " err: " + run.Err);
        const std::string file = Text(file_);
        if (GetParam().linked) {
            ASSERT_EQ(Text(dir_.Path() / "second link"), file) << "the links split";
        }
        const bool damagedAndSaid = run.Err.find("文件可能已损坏") != std::string::npos;
        // The rename is done but the folder could not be synced: written, and said to be unsure.
        const bool writtenAndSaid = run.Err.find("物品数据库已写入") != std::string::npos;
        if (!run.Killed && (run.ExitCode == 0 || writtenAndSaid)) {
            ASSERT_EQ(file, kAfter) << "success reported, yet the entry is not saved";
        }
        if (!run.Killed && run.ExitCode != 0) {
            // 5: written, but not confirmed on disk; a script must not add the entry again.
            ASSERT_EQ(run.ExitCode, writtenAndSaid ? 5 : 1);
            ASSERT_TRUE(writtenAndSaid || run.Err.find("无法保存物品数据库") != std::string::npos);
            if (!damagedAndSaid && !writtenAndSaid) {
                ASSERT_EQ(file, kBefore) << "a failure reported, yet the file changed";
            }
        }
        if (file != kBefore && file != kAfter) {
            ASSERT_TRUE(GetParam().linked && (run.Killed || damagedAndSaid))
                << "only a write in place, killed or said to be damaged, may leave the file cut short";
            ASSERT_EQ(Text(dir_.Path() / "database.txt.old"), kBefore) << "the old bytes are not whole in the copy";
            if (damagedAndSaid) {
                ASSERT_NE(run.Err.find(fs::path(dir_.Path() / "database.txt.old").string()), std::string::npos)
                    << "the message does not name the copy";
            }
        }

        // The next run finishes what the kill stopped and lists every entry.
        QProcess list;
        list.setProcessEnvironment(environment_);
        list.start(QStringLiteral(QX_CLI_PROGRAM), {"db", "list", "--db", ToQString(file_)});
        ASSERT_TRUE(list.waitForFinished(30000));
        ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
        const std::string listed = list.readAllStandardOutput().toStdString();
        const std::string next = Text(file_);
        ASSERT_TRUE(next == kBefore || next == kAfter) << "the next run left: " << next;
        if (!run.Killed && run.ExitCode == 0) {
            ASSERT_EQ(next, kAfter) << "the next run took back a save reported done";
        }
        ASSERT_FALSE(fs::exists(dir_.Path() / "database.txt.old"));
        if (GetParam().linked) {
            ASSERT_EQ(Text(dir_.Path() / "second link"), next) << "the links split";
        }
        const std::string entries = "甲\t1X1\t一\tAA\n乙\t2X2\t二\tBB\n丙\t1X2\t\tCC\n";
        ASSERT_EQ(listed, next == kAfter ? entries + "新\t1X1\t\t00\n" : entries);
    }

    testing_support::ScratchDir dir_;
    testing_support::ScratchDir home_;  // the per-user data folder, for a copy the folder refuses
    fs::path file_ = dir_.Path() / "database.txt";
    QProcessEnvironment environment_ = testing_support::EnvironmentWithHome(home_.Path());
};

TEST_P(DatabaseCrashPoints, AKillOrAFailureAtEveryFileChangingCallLosesNoEntry) {
    Prepare();
    const std::vector<testing_support::StracePoints::Point> points = Points().Points();
    ASSERT_FALSE(points.empty());
    int killedRuns = 0, failedRuns = 0, cutShort = 0;
    for (const auto& point : points) {
        for (const QString& error : testing_support::StracePoints::InjectionsAt(point)) {
            Prepare();
            const testing_support::StracedRun run = Points().Run(point.Syscall, point.N, error);
            if (run.InRuntimeProbe()) continue;
            cutShort += fs::exists(dir_.Path() / "database.txt.old") && Text(file_) != kBefore && Text(file_) != kAfter;
            Check(run, point.Syscall.toStdString() + " #" + std::to_string(point.N) + " " +
                           (error.isEmpty() ? std::string("kill") : error.toStdString()));
            if (HasFatalFailure()) return;
            killedRuns += run.Killed;
            failedRuns += !run.Killed && run.ExitCode != 0;
        }
    }
    std::cout << GetParam().name << ": " << points.size() << " file-changing calls, " << killedRuns << " runs killed ("
              << cutShort << " cut short), " << failedRuns << " failures reported\n";
    EXPECT_GT(killedRuns, 0);
}

TEST_P(DatabaseCrashPoints, AKillOrAFailureAtEveryCallOfAnUndoLosesNothing) {
    const auto prepare = [&] {
        Prepare();
        ASSERT_EQ(Run(Add()), 0);
    };
    prepare();
    const std::vector<testing_support::StracePoints::Point> points = Points(Undo()).Points();
    ASSERT_FALSE(points.empty());
    for (const auto& point : points) {
        for (const QString& error : {QString(), QStringLiteral("EIO")}) {
            prepare();
            if (HasFatalFailure()) return;
            const testing_support::StracedRun run = Points(Undo()).Run(point.Syscall, point.N, error);
            if (run.InRuntimeProbe()) continue;
            SCOPED_TRACE(point.Syscall.toStdString() + " #" + std::to_string(point.N) + " " +
                         (error.isEmpty() ? std::string("kill") : error.toStdString()) + " err: " + run.Err);
            const std::string file = Text(file_);
            const bool damagedAndSaid = run.Err.find("文件可能已损坏") != std::string::npos;
            const bool writtenAndSaid = run.Err.find("物品数据库已写入") != std::string::npos;
            if (file != kBefore && file != kAfter) {
                ASSERT_TRUE(GetParam().linked && (run.Killed || damagedAndSaid)) << "only a write in place may cut the file short";
                ASSERT_EQ(Text(dir_.Path() / "database.txt.old"), kAfter);
            }
            if (!run.Killed && run.ExitCode == 0) {
                ASSERT_EQ(file, kBefore) << "an undo reported, yet not written";
            }
            if (!run.Killed && run.ExitCode != 0 && !damagedAndSaid && !writtenAndSaid) {
                ASSERT_EQ(file, kAfter) << "a failure reported, yet the file changed";
            }
            // Whatever the undo got to, the next one ends before the add; only a write in place
            // said to be unsure on disk may be put back to the state before it.
            const int next = Run(Undo());
            ASSERT_TRUE(next == 0 || next == 4) << next;
            if (!(GetParam().linked && writtenAndSaid && Text(file_) == kAfter)) {
                ASSERT_EQ(Text(file_), kBefore);
            }
        }
    }
}

// Every write to the file itself fails, the write of the old bytes back included. In place, the
// message says the file may be damaged and names database.txt.old, which the next run puts
// back; an atomic save never writes into the file itself, and succeeds.
TEST_P(DatabaseCrashPoints, WritesIntoTheFileThatAllFailNameTheCopy) {
    Prepare();
    QProcess add;
    add.setProcessEnvironment(testing_support::ForStrace(environment_));
    add.start("strace", QStringList{"-f", "-qq", "-o", "/dev/null", "-P", ToQString(file_), "-e", "trace=write,pwrite64",
                                    "-e", "inject=write,pwrite64:error=EIO:when=1+", QStringLiteral(QX_CLI_PROGRAM)} +
                            Add());
    ASSERT_TRUE(add.waitForFinished(30000));
    testing_support::StracedRun run;
    run.ExitCode = add.exitCode();
    run.Err = add.readAllStandardError().toStdString();
    if (GetParam().linked) {
        EXPECT_NE(run.Err.find("文件可能已损坏"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("保持不变"), std::string::npos) << run.Err;
    } else {
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
    }
    Check(run, "every write to the file fails");
}

// db add killed at each file-changing call, then another program appends a line before the next
// run (db list): the line stays in database.txt, after the entries from before the add (or with
// the add, when it was done). A write in place that the next run puts back keeps what the file
// held then, the line included, in database.txt.interrupted.
TEST_P(DatabaseCrashPoints, ALineAppendedAfterAKillStaysInTheFile) {
    Prepare();
    const std::vector<testing_support::StracePoints::Point> points = Points().Points();
    ASSERT_FALSE(points.empty());
    const std::string late = "外部|1X1||EE\r\n";
    int putBack = 0;
    for (const auto& point : points) {
        Prepare();
        const testing_support::StracedRun run = Points().Run(point.Syscall, point.N);
        if (run.InRuntimeProbe()) continue;
        SCOPED_TRACE(point.Syscall.toStdString() + " #" + std::to_string(point.N) + " err: " + run.Err);
        std::ofstream(file_, std::ios::binary | std::ios::app) << late;

        ASSERT_EQ(Run({"db", "list", "--db", ToQString(file_)}), 0);
        const std::string next = Text(file_);
        ASSERT_TRUE(next == kBefore + late || next == kAfter + late) << "the next run left: " << next;
        if (GetParam().linked) {
            ASSERT_EQ(Text(dir_.Path() / "second link"), next) << "the links split";
        }
        const fs::path kept = dir_.Path() / "database.txt.interrupted";
        if (fs::exists(kept)) {
            ++putBack;
            ASSERT_TRUE(Text(kept).ends_with(late));
        }
        ASSERT_FALSE(fs::exists(dir_.Path() / "database.txt.old"));
        ASSERT_FALSE(fs::exists(dir_.Path() / "database.txt.new"));
    }
    // In place, the kills after the write and before its copy goes are put back.
    EXPECT_EQ(putBack > 0, GetParam().linked);
}

INSTANTIATE_TEST_SUITE_P(Saves, DatabaseCrashPoints,
                         testing::Values(Case{false, "atomic"}, Case{true, "in_place"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each command that changes the database, run after the commands that lead up to it, with a
// kill or a failure at each of its file-changing calls; then one db undo. The history records
// each step (or an undo's or a redo's move) before the file is replaced, so whatever the command
// got to, that undo takes back the newest step the file holds: the command's own when its change
// reached the file, else the one before it, and never the one before while keeping the
// command's change.
const std::string kSeed = "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n# 注释\r\n丙|1X2||CC\r\n重|1X1||AA\r\n";
const std::string kFirst = kSeed + "先|1X1||0A\r\n";  // after the step before the command
const std::string kAdded = kFirst + "新|1X1||00\r\n";
const std::string kOtherDatabase = "新|1X1||00\r\n甲|1X1||AA\r\n乙|1X1||0B\r\n";

const QStringList kAddFirst = {"add", "--name", "先", "--size", "1X1", "--data", "0A"};
const QStringList kAddNew = {"add", "--name", "新", "--size", "1X1", "--data", "00"};

struct Step {
    const char* name;
    std::vector<QStringList> leadUp;  // db commands run untouched first
    QStringList command;              // the db command cut short ("other.txt": kOtherDatabase's file)
    std::string before, after;        // the file before and after it
    std::string undoneFromAfter, undoneFromBefore;  // what one db undo makes of either
    bool movesTheCursor = false;      // an undo or a redo
};

const Step kSteps[] = {
    {"add", {kAddFirst}, kAddNew, kFirst, kAdded, kFirst, kSeed},
    {"merge", {kAddFirst}, {"merge", "other.txt"}, kFirst, kFirst + "新|1X1||00\r\n乙 (2)|1X1||0B\r\n", kFirst, kSeed},
    {"dedupe", {kAddFirst}, {"dedupe"}, kFirst, "甲|1X1|一|AA\r\n乙|2X2|二|BB\r\n# 注释\r\n丙|1X2||CC\r\n先|1X1||0A\r\n", kFirst, kSeed},
    {"edit", {kAddFirst}, {"edit", "--name", "乙", "--new-name", "改", "--size", "1X1"}, kFirst,
     "甲|1X1|一|AA\r\n改|1X1|二|BB\r\n# 注释\r\n丙|1X2||CC\r\n重|1X1||AA\r\n先|1X1||0A\r\n", kFirst, kSeed},
    {"undo", {kAddFirst, kAddNew}, {"undo"}, kAdded, kFirst, kSeed, kFirst, true},
    {"redo", {kAddFirst, kAddNew, {"undo"}}, {"redo"}, kFirst, kAdded, kFirst, kSeed, true},
};

void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

class DatabaseStepsCutShort : public testing::TestWithParam<std::tuple<Case, Step>> {
protected:
    void SetUp() override {
        if (const auto whyNot = testing_support::WhyStraceCannotRun()) GTEST_SKIP() << *whyNot;
        other_.Write("other.txt", kOtherDatabase);
    }
    const Step& TheStep() const { return std::get<1>(GetParam()); }
    bool Linked() const { return std::get<0>(GetParam()).linked; }

    // db arguments, on this database, with other.txt named in full.
    QStringList Db(QStringList arguments) const {
        for (QString& argument : arguments) {
            if (argument == "other.txt") argument = ToQString(other_.Path() / "other.txt");
        }
        return QStringList{"db"} + arguments + QStringList{"--db", ToQString(file_)};
    }
    testing_support::StracedRun Run(const QStringList& arguments) const {
        QProcess program;
        program.setProcessEnvironment(environment_);
        program.start(QStringLiteral(QX_CLI_PROGRAM), Db(arguments));
        testing_support::StracedRun run;
        if (!program.waitForFinished(30000)) return run;
        run.ExitCode = program.exitCode();
        run.Err = program.readAllStandardError().toStdString();
        return run;
    }
    testing_support::StracePoints Points() const {
        return testing_support::StracePoints(QStringLiteral(QX_CLI_PROGRAM), Db(TheStep().command), environment_);
    }

    // The seed alone in its folder (with its second link) and the commands before this one run.
    void Prepare() {
        for (const auto& entry : fs::directory_iterator(dir_.Path())) fs::remove_all(entry.path());
        dir_.Write("database.txt", kSeed);
        if (Linked()) fs::create_hard_link(file_, dir_.Path() / "second link");
        for (const QStringList& command : TheStep().leadUp) {
            const testing_support::StracedRun run = Run(command);
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
        }
        ASSERT_EQ(Text(file_), TheStep().before);
    }

    testing_support::ScratchDir dir_;
    testing_support::ScratchDir home_;
    testing_support::ScratchDir other_;
    fs::path file_ = dir_.Path() / "database.txt";
    QProcessEnvironment environment_ = testing_support::EnvironmentWithHome(home_.Path());
};

TEST_P(DatabaseStepsCutShort, OneUndoAfterAKillOrAFailureAtEveryCallTakesBackTheNewestStepTheFileHolds) {
    const Step& step = TheStep();
    Prepare();
    if (HasFatalFailure()) return;
    const std::vector<testing_support::StracePoints::Point> points = Points().Points();
    ASSERT_FALSE(points.empty());
    ASSERT_EQ(Text(file_), step.after) << "the command run untouched";
    int killedRuns = 0, reachedTheFile = 0;
    for (const auto& point : points) {
        for (const QString& error : testing_support::StracePoints::InjectionsAt(point)) {
            Prepare();
            if (HasFatalFailure()) return;
            const testing_support::StracedRun run = Points().Run(point.Syscall, point.N, error);
            if (run.InRuntimeProbe()) continue;
            SCOPED_TRACE(point.Syscall.toStdString() + " #" + std::to_string(point.N) + " " +
                         (error.isEmpty() ? std::string("kill") : error.toStdString()) + " err: " + run.Err);
            const std::string file = Text(file_);
            const bool damagedAndSaid = run.Err.find("文件可能已损坏") != std::string::npos;
            const bool writtenAndSaid = run.Err.find("物品数据库已写入") != std::string::npos;
            if (!run.Killed && (run.ExitCode == 0 || writtenAndSaid)) {
                ASSERT_EQ(file, step.after) << "said to be done";
            }
            if (!run.Killed && run.ExitCode != 0) {
                ASSERT_EQ(run.ExitCode, writtenAndSaid ? 5 : 1);
                if (!damagedAndSaid && !writtenAndSaid) {
                    ASSERT_EQ(file, step.before) << "a failure reported, yet the file changed";
                }
            }
            if (!run.Killed && run.ExitCode == 0) {
                ASSERT_EQ(run.Err.find("未能记入撤销历史"), std::string::npos) << "a failure that passes misses the history";
            }
            // The next run first puts back an in-place write that a copy of the old bytes says
            // was cut short.
            const fs::path oldCopy = dir_.Path() / "database.txt.old";
            const std::string found = fs::exists(oldCopy) ? Text(oldCopy) : file;
            ASSERT_TRUE(found == step.before || found == step.after) << found;
            if (file != step.before && file != step.after) {
                ASSERT_TRUE(Linked() && (run.Killed || damagedAndSaid)) << "only a write in place may cut the file short";
            }

            const testing_support::StracedRun undo = Run({"undo"});
            ASSERT_EQ(undo.ExitCode, 0) << undo.Err;
            ASSERT_EQ(Text(file_), found == step.after ? step.undoneFromAfter : step.undoneFromBefore)
                << "the file held the state " << (found == step.after ? "after" : "before") << " the command";
            if (Linked()) {
                ASSERT_EQ(Text(dir_.Path() / "second link"), Text(file_)) << "the links split";
            }
            killedRuns += run.Killed;
            reachedTheFile += found == step.after;
        }
    }
    std::cout << step.name << ": " << points.size() << " file-changing calls, " << killedRuns << " runs killed, "
              << reachedTheFile << " runs whose change reached the file\n";
    EXPECT_GT(killedRuns, 0);
    EXPECT_GT(reachedTheFile, 0);
}

// A read-only bind mount over a folder while it lives.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const fs::path& folder) : folder_(ToQString(folder)) {
        mounted_ = QProcess::execute("mount", {"--bind", folder_, folder_}) == 0;
        readOnly_ = mounted_ && QProcess::execute("mount", {"-o", "remount,ro,bind", folder_}) == 0;
    }
    ~ReadOnlyMount() {
        if (mounted_) QProcess::execute("umount", {folder_});
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    bool ReadOnly() const { return readOnly_; }

private:
    QString folder_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

// With the backups folder read-only, a change is saved (the entries are the player's) and the
// message says its step is not in the history; an undo or a redo, whose move the history cannot
// record, writes nothing and says why, since the next undo would take the same step again.
TEST_P(DatabaseStepsCutShort, AHistoryThatCannotBeWrittenIsSaidAndTakesNoStepWrong) {
    const Step& step = TheStep();
    Prepare();
    if (HasFatalFailure()) return;
    const ReadOnlyMount mount(dir_.Path() / "backups");
    if (!mount.ReadOnly()) GTEST_SKIP() << "no read-only bind mount here";
    const testing_support::StracedRun run = Run(step.command);
    if (step.movesTheCursor) {
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("无法撤销或重做"), std::string::npos) << run.Err;
        EXPECT_EQ(Text(file_), step.before);
        return;
    }
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Err.find("这次修改未能记入撤销历史"), std::string::npos) << run.Err;
    EXPECT_EQ(Text(file_), step.after);
    // The history stands on the state before the change: an undo now would take back the step
    // before it and keep this change, so it is refused while the history cannot follow.
    const testing_support::StracedRun undo = Run({"undo"});
    EXPECT_EQ(undo.ExitCode, 1);
    EXPECT_NE(undo.Err.find("无法撤销或重做"), std::string::npos) << undo.Err;
    EXPECT_EQ(Text(file_), step.after);
}

INSTANTIATE_TEST_SUITE_P(Steps, DatabaseStepsCutShort,
                         testing::Combine(testing::Values(Case{false, "atomic"}, Case{true, "in_place"}), testing::ValuesIn(kSteps)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
