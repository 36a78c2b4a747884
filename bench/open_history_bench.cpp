// What opening the largest stash costs when it has a history, the way the tool opens it
// (StashDocument::Open, and the undo state the window asks for when told), beside a plain scan of the
// same bytes: the history's part (its folder found, read, the file's state recognised) should
// stay small beside the scan. The parts of the open are timed apart too.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench_main.h"
#include "core/backup/commit_stash.h"
#include "core/backup/history.h"
#include "core/backup/sha1.h"
#include "core/files/file_io.h"
#include "disk_samples.h"
#include "document/stash_document.h"
#include "stash_samples.h"

namespace {

namespace fs = std::filesystem;

// The largest stash on the disk with a history of steps made by the tool, the file on the
// newest; made once for all the benchmarks here.
struct StashWithHistory {
    bench_samples::DiskFolder Folder;
    fs::path Stash = Folder.Path / "stash.qxs";
    fs::path Data = Folder.Path / "data";
    std::vector<std::uint8_t> Bytes = bench_samples::RealisticLargestStash();
    bool Made = false;

    explicit StashWithHistory(int steps) {
        const std::vector<std::uint8_t> states[2] = {Bytes, bench_samples::OtherState(Bytes)};
        if (core::files::ReplaceFile(Stash, Bytes)) return;
        const core::backup::StashPaths paths = core::backup::PathsFor(Stash, Data);
        for (int step = 0; step < steps; ++step) {
            if (!core::backup::CommitStash(paths, states[step % 2], states[1 - step % 2], "step").Ok()) return;
        }
        Made = true;
    }
};

// A few steps, as after a session or two.
const StashWithHistory& Sample(benchmark::State& state) {
    static const StashWithHistory sample(4);
    if (!sample.Made) state.SkipWithError("the history could not be made");
    return sample;
}

// As many steps as backups are kept for one stash: a player's after long use.
const StashWithHistory& FullSample(benchmark::State& state) {
    static const StashWithHistory sample(core::backup::BackupLimits{}.PerStash);
    if (!sample.Made) state.SkipWithError("the history could not be made");
    return sample;
}

void OpenAsTheToolDoes(benchmark::State& state, const StashWithHistory& sample) {
    // The document's file watcher needs an application object.
    static int argc = 1;
    static char name[] = "bench_open_history";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    document::StashDocument document(sample.Data);
    // The window asks for the undo state when it is told of the new snapshot.
    core::backup::UndoState undo;
    QObject::connect(&document, &document::StashDocument::snapshotChanged, [&] { undo = document.UndoState(); });
    for (auto _ : state) {
        if (document.Open(sample.Stash)) state.SkipWithError("the open failed");
        benchmark::DoNotOptimize(undo);
    }
    if (!undo.CanUndo || !document.UndoState().CanUndo) state.SkipWithError("the history was not found");
}

void OpenLargestStashWithHistory(benchmark::State& state) { OpenAsTheToolDoes(state, Sample(state)); }
BENCHMARK(OpenLargestStashWithHistory)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OpenLargestStashWithFullHistory(benchmark::State& state) { OpenAsTheToolDoes(state, FullSample(state)); }
BENCHMARK(OpenLargestStashWithFullHistory)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ScanLargestStash(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench_samples::RealisticLargestStash();
    for (auto _ : state) benchmark::DoNotOptimize(core::ScanStash(bytes));
}
BENCHMARK(ScanLargestStash)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The parts of the open besides the scan.
void ReadLargestStash(benchmark::State& state) {
    const StashWithHistory& sample = Sample(state);
    for (auto _ : state) benchmark::DoNotOptimize(core::files::ReadWholeFile(sample.Stash));
}
BENCHMARK(ReadLargestStash)->Unit(benchmark::kMicrosecond)->UseRealTime();

void FindHistoryFolder(benchmark::State& state) {
    const StashWithHistory& sample = Sample(state);
    for (auto _ : state) benchmark::DoNotOptimize(core::backup::PathsFor(sample.Stash, sample.Data));
}
BENCHMARK(FindHistoryFolder)->Unit(benchmark::kMicrosecond)->UseRealTime();

// LoadHistory, as the history view reads it; ReadHistoryAsWritten, as the open reads it (its
// backups not looked at).
using HistoryReader = core::backup::History (*)(const core::backup::StashPaths&);
void ReadHistoryOf(benchmark::State& state, const StashWithHistory& sample, HistoryReader read) {
    const core::backup::StashPaths paths = core::backup::PathsFor(sample.Stash, sample.Data);
    for (auto _ : state) benchmark::DoNotOptimize(read(paths));
}
void ReadHistory(benchmark::State& state) { ReadHistoryOf(state, Sample(state), core::backup::LoadHistory); }
BENCHMARK(ReadHistory)->Unit(benchmark::kMicrosecond)->UseRealTime();
void ReadFullHistory(benchmark::State& state) { ReadHistoryOf(state, FullSample(state), core::backup::LoadHistory); }
BENCHMARK(ReadFullHistory)->Unit(benchmark::kMicrosecond)->UseRealTime();
void ReadHistoryAsWritten(benchmark::State& state) {
    ReadHistoryOf(state, Sample(state), core::backup::ReadHistoryAsWritten);
}
BENCHMARK(ReadHistoryAsWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();
void ReadFullHistoryAsWritten(benchmark::State& state) {
    ReadHistoryOf(state, FullSample(state), core::backup::ReadHistoryAsWritten);
}
BENCHMARK(ReadFullHistoryAsWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

void StateHashLargestStash(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench_samples::RealisticLargestStash();
    for (auto _ : state) benchmark::DoNotOptimize(core::backup::StateHash(bytes));
}
BENCHMARK(StateHashLargestStash)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What each open hashed before, once or twice.
void Sha1LargestStash(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bench_samples::RealisticLargestStash();
    for (auto _ : state) benchmark::DoNotOptimize(core::backup::Sha1Hex(bytes));
}
BENCHMARK(Sha1LargestStash)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bool kRatios = [] {
    bench_support::ReportRatio("OpenLargestStashWithHistory", "ScanLargestStash", 1.5);
    bench_support::ReportRatio("OpenLargestStashWithFullHistory", "ScanLargestStash", 1.5);
    return true;
}();

}  // namespace
