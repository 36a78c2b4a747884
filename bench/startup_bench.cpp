// Start-up of the tool to a shown main window, beside a bare QMainWindow program, and the
// memory the tool takes to open a hostile file: whole processes, started and waited for.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <vector>

#include "bench_main.h"
#include "core/files/file_io.h"
#include "core/files/qt_path.h"

namespace {

// Timed from starting the process until it says its window is shown; its exit is waited for
// with the clock stopped.
void RunProbe(benchmark::State& state, const char* which) {
    const QString probe = QStringLiteral(QX_STARTUP_PROBE);
    for (auto _ : state) {
        QProcess process;
        process.start(probe, {QString::fromLatin1(which)});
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

void StartTool(benchmark::State& state) { RunProbe(state, "tool"); }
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

const bool kRatios = [] {
    bench_support::ReportRatio("StartTool_median", "StartMainWindowWithText_median", 1.15);
    // For scale: what a window pays to show any text at all (font system start-up).
    bench_support::ReportRatio("StartMainWindowWithText_median", "StartBareMainWindow_median", 1.3);
    return true;
}();

}  // namespace

// The work happens in the child processes, so iterations are counted, not timed by CPU.
BENCHMARK(StartTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartBareMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartMainWindowWithText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(OpenHostile64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
