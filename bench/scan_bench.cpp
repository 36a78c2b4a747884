// ScanStash beside the cheapest work over the same bytes, a memcpy, in one run. The ratios
// (printed after the table) are what the targets are checked against. The hex lines show what
// the list pays for the rows it paints: a table-driven encode and the library's own.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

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

// The yardstick of the realistic target: a plain table-driven hex encode, one look-up and one
// 2-byte store a byte, into a reused buffer. It lives here rather than calling the library, so
// that a faster library encoder does not move the yardstick too.
struct HexTable {
    char pairs[256][2];
    constexpr HexTable() : pairs{} {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            pairs[b][0] = digits[b >> 4];
            pairs[b][1] = digits[b & 0x0F];
        }
    }
};
constexpr HexTable kHex;

void TableHex(std::span<const std::uint8_t> bytes, std::string& out) {
    out.resize(bytes.size() * 2);
    char* dst = out.data();
    for (const std::uint8_t b : bytes) {
        std::memcpy(dst, kHex.pairs[b], 2);
        dst += 2;
    }
}

void TimeTableHex(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (auto _ : state) {
        hex.clear();
        TableHex(bytes, hex);
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The library's own encoder on the same bytes and the same way, beside the yardstick.
void TimeAppendHex(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (auto _ : state) {
        hex.clear();
        core::AppendHex(bytes, hex);
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void TimeMemcpy(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void ScanRealistic(benchmark::State& state) {
    TimeScan(state, Realistic());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Realistic().size()));
}

void HexEncodeRealistic(benchmark::State& state) { TimeTableHex(state, Realistic()); }
void AppendHexRealistic(benchmark::State& state) { TimeAppendHex(state, Realistic()); }
void MemcpyRealistic(benchmark::State& state) { TimeMemcpy(state, Realistic()); }

void ScanRandom64MiB(benchmark::State& state) {
    TimeScan(state, RandomBody());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RandomBody().size()));
}

void HexEncodeRandom64MiB(benchmark::State& state) { TimeTableHex(state, RandomBody()); }
void AppendHexRandom64MiB(benchmark::State& state) { TimeAppendHex(state, RandomBody()); }
void MemcpyRandom64MiB(benchmark::State& state) { TimeMemcpy(state, RandomBody()); }

}  // namespace

BENCHMARK(ScanRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(HexEncodeRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendHexRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(HexEncodeRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendHexRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyRandom64MiB)->Unit(benchmark::kMillisecond);

namespace {
const bool kRatios = [] {
    bench_support::ReportRatio("ScanRealistic", "MemcpyRealistic", 12.0);
    bench_support::ReportRatio("ScanRandom64MiB", "MemcpyRandom64MiB", 3.0);
    return true;
}();
}  // namespace
