// Writers of one database.txt at the same time: the window's ItemDatabase (in this process,
// with its watcher running in the event loop) and qx7-stash db add, 100 rounds each; two
// qx7-stash side by side; and a script that appends lines without the lock while the window
// saves. Every save must report success, and at the end every entry is in the file, once.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database/database_lines.h"
#include "core/files/gb18030.h"
#include "core/files/qt_path.h"
#include "document/item_database.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using core::files::ToQString;

constexpr int kRounds = 100;
constexpr qint64 kTimeLimitMs = 150000;  // about 25 s in a release build, 90 s under the sanitizers

// Runs qx7-stash db add for names prefix1 .. prefixN one after another, as a script's loop would.
class ProgramLoop {
public:
    ProgramLoop(fs::path database, std::string prefix, int rounds)
        : database_(std::move(database)), prefix_(std::move(prefix)), rounds_(rounds) {
        QObject::connect(&process_, &QProcess::finished, &process_, [this](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0) {
                failures_.push_back(prefix_ + std::to_string(done_ + 1) + ": exit " + std::to_string(code) + " " +
                                    process_.readAllStandardError().toStdString());
            }
            if (++done_ < rounds_) StartNext();
        });
    }
    void Start() { StartNext(); }
    bool Done() const { return done_ == rounds_; }
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    void StartNext() {
        const QString name = QString::fromStdString(prefix_ + std::to_string(done_ + 1));
        process_.start(QStringLiteral(QX_CLI_PROGRAM),
                       {"db", "add", "--db", ToQString(database_), "--name", name, "--size", "1X1", "--data", "00"});
    }

    fs::path database_;
    std::string prefix_;
    int rounds_;
    int done_ = 0;
    std::vector<std::string> failures_;
    QProcess process_;
};

// How often each entry name stands in the file, read as the tool reads it.
std::map<std::string, int> NamesInFile(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    std::map<std::string, int> names;
    for (const core::DatabaseEntry& entry :
         core::ParseDatabaseLines(text, core::LineEnds::AsWritten, core::files::DecodeGb18030).Entries()) {
        ++names[entry.Name];
    }
    return names;
}

// Every name prefix1 .. prefixN stands exactly once in names.
void ExpectEach(const std::map<std::string, int>& names, const std::string& prefix, int rounds) {
    int missing = 0, twice = 0;
    for (int i = 1; i <= rounds; ++i) {
        const auto found = names.find(prefix + std::to_string(i));
        missing += found == names.end();
        twice += found != names.end() && found->second > 1;
    }
    EXPECT_EQ(missing, 0) << "entries " << prefix << "* lost";
    EXPECT_EQ(twice, 0) << "entries " << prefix << "* written twice";
}

// Runs the event loop until done() or the time limit; false when the limit came first.
template <typename Done>
bool RunUntil(Done&& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kTimeLimitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class DatabaseRace : public testing::Test {
protected:
    void SetUp() override { path_ = dir_.Write("database.txt", std::string("伊斯|1X1|6号符文|1000A0000500F87CEF03\r\n")); }

    // The window's database adding prefix1 .. prefixN, one every intervalMs from the event loop;
    // each Add's error, if any, is kept.
    struct WindowAdds {
        document::ItemDatabase database;
        QTimer timer;
        int done = 0;
        std::vector<std::string> failures;
        explicit WindowAdds(const fs::path& path) : database(document::ItemDatabase::File{path}) {}
    };
    std::unique_ptr<WindowAdds> StartWindow(const std::string& prefix, int rounds, int intervalMs) {
        auto window = std::make_unique<WindowAdds>(path_);
        window->database.Open([] { return true; });
        window->timer.setInterval(intervalMs);
        QObject::connect(&window->timer, &QTimer::timeout, &window->timer, [w = window.get(), prefix, rounds] {
            const std::string name = prefix + std::to_string(++w->done);
            if (const auto error = w->database.Add({name, "1X1", "", "00"})) {
                w->failures.push_back(name + ": " + error.Detail);
            }
            if (w->done == rounds) w->timer.stop();
        });
        window->timer.start();
        return window;
    }

    testing_support::ScratchDir dir_;
    fs::path path_;
};

TEST_F(DatabaseRace, TheWindowAndTheProgramAddSideBySide) {
    const auto window = StartWindow("窗口", kRounds, 15);
    ProgramLoop program(path_, "命令", kRounds);
    program.Start();

    ASSERT_TRUE(RunUntil([&] { return program.Done() && window->done == kRounds; })) << "out of time";

    EXPECT_EQ(program.Failures(), std::vector<std::string>{});
    EXPECT_EQ(window->failures, std::vector<std::string>{});
    EXPECT_FALSE(window->database.Save());  // as at exit
    const std::map<std::string, int> names = NamesInFile(path_);
    ExpectEach(names, "窗口", kRounds);
    ExpectEach(names, "命令", kRounds);
    EXPECT_EQ(names.size(), std::size_t(2 * kRounds + 1));
    // The window's list holds the file's entries too: none dropped as if deleted.
    std::map<std::string, int> listed;
    for (const core::DatabaseEntry& entry : window->database.Entries()) ++listed[entry.Name];
    EXPECT_EQ(listed, names);
}

TEST_F(DatabaseRace, TwoProgramsAddSideBySide) {
    ProgramLoop first(path_, "甲", kRounds);
    ProgramLoop second(path_, "乙", kRounds);
    first.Start();
    second.Start();

    ASSERT_TRUE(RunUntil([&] { return first.Done() && second.Done(); })) << "out of time";

    EXPECT_EQ(first.Failures(), std::vector<std::string>{});
    EXPECT_EQ(second.Failures(), std::vector<std::string>{});
    const std::map<std::string, int> names = NamesInFile(path_);
    ExpectEach(names, "甲", kRounds);
    ExpectEach(names, "乙", kRounds);
    EXPECT_EQ(names.size(), std::size_t(2 * kRounds + 1));
}

// A script appends 1,500 lines with LF line ends (printf >> database.txt) in bursts, taking no
// lock, while the window saves: the save rereads and merges again whenever the file is not the
// one it merged, so every line stays.
TEST_F(DatabaseRace, LinesAppendedWithoutTheLockSurviveTheWindowsSaves) {
    constexpr int kLines = 1500;
    QProcess script;
    script.start(QStringLiteral("sh"),
                 {"-c",
                  QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); printf '外部%d|1X1||00\\n' $i >> \"$0\"; "
                                 "if [ $((i % 20)) -eq 0 ]; then sleep 0.01; fi; done")
                      .arg(kLines),
                  ToQString(path_)});
    ASSERT_TRUE(script.waitForStarted());
    const auto window = StartWindow("窗口", 60, 10);

    ASSERT_TRUE(RunUntil([&] { return script.state() == QProcess::NotRunning && window->done == 60; })) << "out of time";

    EXPECT_EQ(script.exitCode(), 0);
    EXPECT_EQ(window->failures, std::vector<std::string>{});
    EXPECT_FALSE(window->database.Save());
    const std::map<std::string, int> names = NamesInFile(path_);
    ExpectEach(names, "外部", kLines);
    ExpectEach(names, "窗口", 60);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
