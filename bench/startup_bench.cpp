// Start-up of the tool to a shown main window, with the seed database and with one of 32,766
// entries, beside a bare QMainWindow program; the memory the tool takes to open a hostile file
// and to hold the large database: whole processes, started and waited for.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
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

// Timed from starting the process until it says its window is shown; its exit is waited for
// with the clock stopped.
void RunProbe(benchmark::State& state, const char* which, const QStringList& more = {}) {
    const QString probe = QStringLiteral(QX_STARTUP_PROBE);
    for (auto _ : state) {
        QProcess process;
        process.start(probe, QStringList{QString::fromLatin1(which)} + more);
        while (!process.canReadLine() && process.waitForReadyRead(30000)) {
        }
        state.PauseTiming();
        const bool shown = process.readLine().startsWith("shown");
        if (!shown || !process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the probe did not start and quit cleanly");
            return;
        }
        state.ResumeTiming();
    }
}

void StartTool(benchmark::State& state) { RunProbe(state, "tool", {SeedDatabaseFolder().Argument()}); }
void StartToolLargeDatabase(benchmark::State& state) {
    if (!LargeDatabaseFolder().Ok()) state.SkipWithError("cannot write the sample database");
    RunProbe(state, "tool", {LargeDatabaseFolder().Argument()});
}
void StartBareMainWindow(benchmark::State& state) { RunProbe(state, "bare"); }
void StartMainWindowWithText(benchmark::State& state) { RunProbe(state, "text"); }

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

const bool kRatios = [] {
    bench_support::ReportRatio("StartTool_median", "StartMainWindowWithText_median", 1.15);
    bench_support::ReportRatio("StartToolLargeDatabase_median", "StartMainWindowWithText_median", 1.3);
    // For scale: what a window pays to show any text at all (font system start-up).
    bench_support::ReportRatio("StartMainWindowWithText_median", "StartBareMainWindow_median", 1.3);
    return true;
}();

}  // namespace

// The work happens in the child processes, so iterations are counted, not timed by CPU.
BENCHMARK(StartTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartToolLargeDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartBareMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartMainWindowWithText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(OpenHostile64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(DatabaseMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
