// What a change of the largest stash costs through the one write path (lock, compare, backup
// synced with its folder, history, compare once more, replace synced with its folder), on the
// machine's own disk, what an undo costs, and the share of it that the last compare and the
// folder syncs take.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/backup/commit_stash.h"
#include "core/files/file_io.h"
#include "core/files/platform.h"
#include "disk_samples.h"
#include "stash_samples.h"

namespace {

namespace fs = std::filesystem;

using bench_samples::DiskFolder;
using bench_samples::OtherState;

// The largest stash on disk, in the first of two states that differ by one record, with the
// paths of its backups.
struct LargestStashOnDisk {
    DiskFolder folder;
    const std::vector<std::uint8_t> states[2] = {bench_samples::RealisticLargestStash(),
                                                 OtherState(bench_samples::RealisticLargestStash())};
    core::backup::StashPaths paths;

    LargestStashOnDisk() {
        const fs::path stash = folder.Path / "stash.qxs";
        core::files::ReplaceFile(stash, states[0]);
        paths = core::backup::PathsFor(stash, folder.Path / "data");
    }
};

void BM_CommitLargestStash(benchmark::State& state) {
    const LargestStashOnDisk disk;
    const auto& paths = disk.paths;
    const auto& states = disk.states;
    int at = 0;
    for (auto _ : state) {
        const auto result = core::backup::CommitStash(paths, states[at], states[1 - at], "step");
        if (!result.Ok()) state.SkipWithError("the commit failed");
        at = 1 - at;
    }
}
BENCHMARK(BM_CommitLargestStash)->Unit(benchmark::kMillisecond)->UseRealTime();

// An undo of the largest stash: the state before read from its backup (and checked), written
// back through the same path. The redo that brings the next round back to the same place is
// not timed.
void BM_UndoLargestStash(benchmark::State& state) {
    const LargestStashOnDisk disk;
    const auto& paths = disk.paths;
    const auto& states = disk.states;
    if (!core::backup::CommitStash(paths, states[0], states[1], "step").Ok()) state.SkipWithError("the commit failed");
    for (auto _ : state) {
        if (!core::backup::UndoStash(paths, states[1]).Ok()) state.SkipWithError("the undo failed");
        state.PauseTiming();
        if (!core::backup::RedoStash(paths, states[0]).Ok()) state.SkipWithError("the redo failed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoLargestStash)->Unit(benchmark::kMillisecond)->UseRealTime();

// The compare right before the replace: the whole file read again.
void BM_LastCompareLargestStash(benchmark::State& state) {
    DiskFolder folder;
    const std::vector<std::uint8_t> bytes = bench_samples::RealisticLargestStash();
    const fs::path stash = folder.Path / "stash.qxs";
    core::files::ReplaceFile(stash, bytes);
    for (auto _ : state) {
        const core::files::ReadResult now = core::files::ReadWholeFile(stash);
        benchmark::DoNotOptimize(std::ranges::equal(now.Bytes, bytes));
    }
}
BENCHMARK(BM_LastCompareLargestStash)->Unit(benchmark::kMillisecond)->UseRealTime();

// One folder sync after a rename; a commit makes three (backup, history, stash).
void BM_FolderSyncAfterRename(benchmark::State& state) {
    DiskFolder folder;
    const fs::path names[2] = {folder.Path / "a", folder.Path / "b"};
    core::files::ReplaceFile(names[0], std::vector<std::uint8_t>{1, 2, 3});
    int at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::rename(names[at], names[1 - at]);  // a name changed, as by a commit
        at = 1 - at;
        state.ResumeTiming();
        benchmark::DoNotOptimize(core::files::SyncFolder(folder.Path));
    }
}
BENCHMARK(BM_FolderSyncAfterRename)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
