// BuildImport of 100 copies into the realistic largest stash, beside ScanStash of the same
// bytes: the scan is what the reload right after an import costs anyway.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "core/import/import_writer.h"
#include "core/stash/stash_file.h"
#include "stash_samples.h"

namespace {

constexpr int kCopies = 100;
constexpr std::string_view kTemplate = "1000A0000500F87CEF03";

// Room for exactly the copies: the import fills the record count to its limit.
const std::vector<std::uint8_t>& Stash() {
    static const auto bytes = bench_samples::RealisticLargestStash(core::kMaxRecordCount - kCopies);
    return bytes;
}

void BuildImport100(benchmark::State& state) {
    for (auto _ : state) {
        core::ImportResult result = core::BuildImport(Stash(), kTemplate, {1, 1}, 0, 0, kCopies);
        if (result.Refusal != core::ImportRefusal::None) {
            state.SkipWithError("the import was refused");
            break;
        }
        benchmark::DoNotOptimize(result.Bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Stash().size()));
}

void ScanSameStash(benchmark::State& state) {
    core::ScanResult result;
    for (auto _ : state) {
        result = core::ScanStash(Stash());
        benchmark::DoNotOptimize(result.Items.data());
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Stash().size()));
}

}  // namespace

BENCHMARK(BuildImport100)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanSameStash)->Unit(benchmark::kMicrosecond);

namespace {
const bool kFigures = [] {
    // Checking the whole result must stay cheaper than the scan of the reload that follows,
    // and the whole import well within one frame, so the window never stalls.
    bench_support::ReportRatio("BuildImport100", "ScanSameStash", 1.0);
    bench_support::ReportLimit("BuildImport100", 16.0);
    return true;
}();
}  // namespace
