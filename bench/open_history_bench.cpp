// What opening the largest stash costs when it has a history, the way the tool opens it
// (StashDocument::Open, then the undo state the window asks for), beside a plain scan of the
// same bytes: the history's part (its folder found, read, the file's state recognised) should
// stay small beside the scan.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench_main.h"
#include "core/backup/commit_stash.h"
#include "core/files/file_io.h"
#include "document/stash_document.h"
#include "disk_samples.h"
#include "stash_samples.h"

namespace {

namespace fs = std::filesystem;

using bench_samples::DiskFolder;

void OpenLargestStashWithHistory(benchmark::State& state) {
    // The document's file watcher needs an application object.
    static int argc = 1;
    static char name[] = "bench_open_history";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    DiskFolder folder;
    const fs::path stash = folder.Path / "stash.qxs";
    const fs::path data = folder.Path / "data";
    const std::vector<std::uint8_t> states[2] = {bench_samples::RealisticLargestStash(),
                                                 bench_samples::OtherState(bench_samples::RealisticLargestStash())};
    core::files::ReplaceFile(stash, states[0]);
    // A few steps made by the tool, the file on the newest: a history as a player's would be.
    const core::backup::StashPaths paths = core::backup::PathsFor(stash, data);
    for (int step = 0; step < 4; ++step) {
        if (!core::backup::CommitStash(paths, states[step % 2], states[1 - step % 2], "step").Ok()) {
            state.SkipWithError("the history could not be made");
            return;
        }
    }
    document::StashDocument document(data);
    for (auto _ : state) {
        if (document.Open(stash)) state.SkipWithError("the open failed");
        benchmark::DoNotOptimize(document.UndoState());
    }
    if (!document.UndoState().CanUndo) state.SkipWithError("the history was not found");
}
BENCHMARK(OpenLargestStashWithHistory)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ScanLargestStash(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench_samples::RealisticLargestStash();
    for (auto _ : state) benchmark::DoNotOptimize(core::ScanStash(bytes));
}
BENCHMARK(ScanLargestStash)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool kRatios = [] {
    bench_support::ReportRatio("OpenLargestStashWithHistory", "ScanLargestStash", 1.5);
    return true;
}();

}  // namespace
