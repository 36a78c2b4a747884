// Start-up of the tool to a shown main window, with the seed database and with one of 32,766
// entries, beside a bare QMainWindow program; the memory the tool takes to open a hostile file
// and to hold the large database: whole processes, started and waited for.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

#include "bench_main.h"
#include "core/database/database_file.h"
#include "database_samples.h"
#include "core/files/file_io.h"
#include "core/files/qt_path.h"

namespace {

// A folder holding a database.txt of the given text, for the life of the benchmark program.
class DatabaseFolder {
public:
    explicit DatabaseFolder(std::string_view text) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        ok_ = dir_.isValid() && !core::files::ReplaceFile(core::DatabasePath(Path()), bytes);
    }
    bool Ok() const { return ok_; }
    std::filesystem::path Path() const { return core::files::ToPath(dir_.path() + QStringLiteral("/")); }
    QString Argument() const { return dir_.path() + QStringLiteral("/"); }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

const DatabaseFolder& LargeDatabaseFolder() {
    static const DatabaseFolder folder(bench_samples::LargeDatabaseText());
    return folder;
}

const DatabaseFolder& SeedDatabaseFolder() {
    static const DatabaseFolder folder(core::kSeedDatabaseText);
    return folder;
}

struct Shown {
    double ms;     // from starting the probe until it says its window is shown
    double ownMs;  // of which since its application object was made, as it says
};

// One run of the probe with these arguments; its exit is waited for, untimed. Nothing when it
// does not start and quit cleanly.
std::optional<Shown> TimeToShown(const QStringList& arguments) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(QX_STARTUP_PROBE), arguments);
    while (!process.canReadLine() && process.waitForReadyRead(30000)) {
    }
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const QByteArray line = process.readLine().trimmed();
    if (!line.startsWith("shown ") || !process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    return Shown{ms, line.mid(6).toDouble()};
}

void RunProbe(benchmark::State& state, const QStringList& arguments) {
    for (auto _ : state) {
        const std::optional<Shown> shown = TimeToShown(arguments);
        if (!shown) {
            state.SkipWithError("the probe did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(shown->ms / 1e3);
    }
}

QStringList ToolArguments(const DatabaseFolder& folder) { return {QStringLiteral("tool"), folder.Argument()}; }

void StartTool(benchmark::State& state) { RunProbe(state, ToolArguments(SeedDatabaseFolder())); }
void StartToolLargeDatabase(benchmark::State& state) {
    if (!LargeDatabaseFolder().Ok()) state.SkipWithError("cannot write the sample database");
    RunProbe(state, ToolArguments(LargeDatabaseFolder()));
}
void StartBareMainWindow(benchmark::State& state) { RunProbe(state, {QStringLiteral("bare")}); }
void StartMainWindowWithText(benchmark::State& state) { RunProbe(state, {QStringLiteral("text")}); }

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The targets' ratios, from the four programs started in turns, in an order that moves on by one
// every round. Run one after another, each program's runs would meet a different state of the
// machine: a busy VM drifts by a tenth over the minute the benchmarks above take, and a process
// started right after the tool's exit starts 0.5-1 ms slower than one after the label's.
void StartInTurns(benchmark::State& state) {
    if (!LargeDatabaseFolder().Ok()) {
        state.SkipWithError("cannot write the sample database");
        return;
    }
    struct Program {
        explicit Program(QStringList startedWith) : arguments(std::move(startedWith)) {}
        QStringList arguments;
        std::vector<double> ms, ownMs;
    };
    std::vector<Program> programs = {Program(ToolArguments(SeedDatabaseFolder())), Program(ToolArguments(LargeDatabaseFolder())),
                                     Program({QStringLiteral("bare")}), Program({QStringLiteral("text")})};
    constexpr std::size_t kRounds = 60;
    for (auto _ : state) {
        for (std::size_t round = 0; round < kRounds; ++round) {
            for (std::size_t turn = 0; turn < programs.size(); ++turn) {
                Program& program = programs[(round + turn) % programs.size()];
                const std::optional<Shown> shown = TimeToShown(program.arguments);
                if (!shown) {
                    state.SkipWithError("a probe did not start and quit cleanly");
                    return;
                }
                program.ms.push_back(shown->ms);
                program.ownMs.push_back(shown->ownMs);
            }
        }
    }
    const double tool = Median(programs[0].ms), large = Median(programs[1].ms);
    const double bare = Median(programs[2].ms), text = Median(programs[3].ms);
    state.counters["tool_ms"] = tool;
    state.counters["large_ms"] = large;
    state.counters["text_ms"] = text;
    // For the profile: what each program does after its application object is made, without the
    // start of the process and Qt's libraries, which they share.
    state.counters["tool_own_ms"] = Median(programs[0].ownMs);
    state.counters["text_own_ms"] = Median(programs[3].ownMs);
    bench_support::ReportMeasure("Start-up beside the window with one label, in turns", tool / text, "x", 1.15);
    bench_support::ReportMeasure("Start-up with the 32,766-entry database beside the window with one label, in turns", large / text,
                                 "x", 1.3);
    // For scale: what a window pays to show any text at all (font system start-up).
    bench_support::ReportMeasure("The window with one label beside the bare window, in turns", text / bare, "x", 1.3);
}

// A file of exactly 64 MiB, the most the tool reads, made of 7-byte records: 9,586,980 of them,
// far past what the list holds, so the open ends in "格式错误" with the grid marked.
std::vector<std::uint8_t> TinyRecords64MiB() {
    constexpr std::size_t kSize = 64u << 20;
    std::vector<std::uint8_t> bytes(kSize);
    bytes[0] = 0x4A;
    bytes[1] = 0x4D;
    const std::uint8_t record[7] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x24, 0x08};  // cell (9, 0)
    for (std::size_t at = 4; at + 7 <= kSize; at += 7) std::copy(std::begin(record), std::end(record), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// The probe opens the file in a window of its own; the growth of its resident memory's high
// mark is set against the file's size.
void OpenHostile64MiB(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny-records.qxs"));
    const std::vector<std::uint8_t> bytes = TinyRecords64MiB();
    if (core::files::ReplaceFile(core::files::ToPath(path), bytes)) {
        state.SkipWithError("cannot write the sample file");
        return;
    }
    double worstGrowth = 0;
    double worstMessageMs = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(QX_OPEN_PROBE), {path});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the open probe did not finish cleanly");
            return;
        }
        const QString out = QString::fromLatin1(process.readAllStandardOutput());
        const auto field = [&](const char* name) {
            return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(name))).match(out).captured(1).toDouble();
        };
        worstGrowth = std::max(worstGrowth, (field("peak_kib") - field("idle_kib")) * 1024.0 / static_cast<double>(bytes.size()));
        worstMessageMs = std::max(worstMessageMs, field("message_ms"));
    }
    bench_support::ReportMeasure("OpenHostile64MiB peak memory above idle", worstGrowth, "x file", 1.5);
    bench_support::ReportMeasure("OpenHostile64MiB time to its message", worstMessageMs, "ms", 1000);
}

// The tool's resident memory once its window shows the database's list, with the large database
// and with the seed one; the difference is set against the large file's size. The least of a
// few runs of each, as the system's own noise only adds.
void DatabaseMemory(benchmark::State& state) {
    const auto leastResident = [&](const DatabaseFolder& folder) {
        long least = -1;
        for (int run = 0; run < 3; ++run) {
            QProcess process;
            process.start(QStringLiteral(QX_STARTUP_PROBE), {QStringLiteral("memory"), folder.Argument()});
            if (!process.waitForFinished(60000) || process.exitCode() != 0) return -1L;
            const QString out = QString::fromLatin1(process.readAllStandardOutput());
            const long kib = QRegularExpression(QStringLiteral("rss_kib=(\\d+)")).match(out).captured(1).toLong();
            if (kib > 0 && (least < 0 || kib < least)) least = kib;
        }
        return least;
    };
    for (auto _ : state) {
        const long large = leastResident(LargeDatabaseFolder());
        const long seed = leastResident(SeedDatabaseFolder());
        if (large < 0 || seed < 0) {
            state.SkipWithError("the memory probe did not finish cleanly");
            return;
        }
        const double fileSize = static_cast<double>(bench_samples::LargeDatabaseText().size());
        bench_support::ReportMeasure("Tool memory for the 32,766-entry database", static_cast<double>(large - seed) * 1024.0 / fileSize,
                                     "x file", 2.0);
    }
}

}  // namespace

// The work happens in the child processes: each is timed until its window shows, not by CPU.
BENCHMARK(StartTool)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartToolLargeDatabase)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartBareMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartMainWindowWithText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartInTurns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(OpenHostile64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DatabaseMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
