// Opening the largest realistic stash through the main window's reload path, timed until the
// list model is filled and the grid marked, beside ScanStash alone on the same bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include "bench_main.h"
#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "stash_samples.h"
#include "silent_dialogs.h"
#include "ui/main_window/main_window.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_main_window";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

const std::vector<std::uint8_t>& Largest() {
    static const auto bytes = bench_samples::RealisticLargestStash();
    return bytes;
}

void OpenLargestStash(benchmark::State& state) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath("largest.qxs");
    core::files::ReplaceFile(core::files::ToPath(path), Largest());
    bench_support::SilentDialogs dialogs;
    bench_support::NoDialogs launcher;
    ui::Form1 window(core::files::ToPath(dir.path() + "/"), dialogs, launcher);
    window.Form_Load();
    window.show();
    window.TXT_fn->setText(path);
    for (auto _ : state) {
        window.ReloadStash();
        benchmark::DoNotOptimize(window.StashRows().rowCount());
    }
    if (window.StashRows().rowCount() != core::kMaxRecordCount) state.SkipWithError("the stash did not load");
}

void ScanLargestStash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::ScanStash(Largest()));
}

const bool kRatios = [] {
    bench_support::ReportRatio("OpenLargestStash_median", "ScanLargestStash_median", 2.0);
    bench_support::ReportLimit("OpenLargestStash_median", 16.0);
    return true;
}();

}  // namespace

BENCHMARK(OpenLargestStash)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ScanLargestStash)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
