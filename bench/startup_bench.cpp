// Start-up of the tool to a shown main window, beside a bare QMainWindow program: whole
// processes, started and waited for.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>

#include "bench_main.h"

namespace {

void RunProbe(benchmark::State& state, const char* which) {
    const QString probe = QStringLiteral(QX_STARTUP_PROBE);
    for (auto _ : state) {
        QProcess process;
        process.start(probe, {QString::fromLatin1(which)});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the probe did not start and quit cleanly");
            return;
        }
    }
}

void StartTool(benchmark::State& state) { RunProbe(state, "tool"); }
void StartBareMainWindow(benchmark::State& state) { RunProbe(state, "bare"); }
void StartMainWindowWithText(benchmark::State& state) { RunProbe(state, "text"); }

const bool kRatios = [] {
    bench_support::ReportRatio("StartTool_median", "StartBareMainWindow_median", 1.3);
    // For scale: what a window pays to show any text at all (font system start-up).
    bench_support::ReportRatio("StartMainWindowWithText_median", "StartBareMainWindow_median", 1.3);
    return true;
}();

}  // namespace

// The work happens in the child processes, so iterations are counted, not timed by CPU.
BENCHMARK(StartTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartBareMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(StartMainWindowWithText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
