// ScanStash beside the cheapest work over the same bytes: a memcpy and a table-driven hex
// encode. The ratios (printed as counters) are what the targets are checked against.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/stash/stash_file.h"
#include "bench_main.h"
#include "stash_samples.h"

namespace {

const std::vector<std::uint8_t>& Realistic() {
    static const auto bytes = bench_samples::RealisticLargestStash();
    return bytes;
}

const std::vector<std::uint8_t>& RandomBody() {
    static const auto bytes = bench_samples::RandomBytesBehindHeader(64u << 20);
    return bytes;
}

// Times the scan itself; freeing the previous result (the caller's business) is left out.
void TimeScan(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    core::ScanResult result;
    for (auto _ : state) {
        result = core::ScanStash(bytes);
        benchmark::DoNotOptimize(result.Items.data());
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
}

void ScanRealistic(benchmark::State& state) {
    TimeScan(state, Realistic());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Realistic().size()));
}

void HexEncodeRealistic(benchmark::State& state) {
    std::string hex;
    for (auto _ : state) {
        hex.clear();
        core::AppendHex(Realistic(), hex);
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Realistic().size()));
}

void MemcpyRealistic(benchmark::State& state) {
    std::vector<std::uint8_t> copy(Realistic().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), Realistic().data(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Realistic().size()));
}

void ScanRandom64MiB(benchmark::State& state) {
    TimeScan(state, RandomBody());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RandomBody().size()));
}

void MemcpyRandom64MiB(benchmark::State& state) {
    std::vector<std::uint8_t> copy(RandomBody().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), RandomBody().data(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RandomBody().size()));
}

}  // namespace

BENCHMARK(ScanRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(HexEncodeRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyRandom64MiB)->Unit(benchmark::kMillisecond);

namespace {
const bool kRatios = [] {
    bench_support::ReportRatio("ScanRealistic", "HexEncodeRealistic", 2.0);
    bench_support::ReportRatio("ScanRandom64MiB", "MemcpyRandom64MiB", 3.0);
    return true;
}();
}  // namespace
