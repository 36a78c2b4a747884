// ScanStash beside the cheapest work over the same bytes: a memcpy and a table-driven hex
// encode. The ratios (printed after the table) are what the targets are checked against; the
// other lines show where the scan's time goes.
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

// The least any scan returning this shape can cost: the same items, each string of the same
// length as the scan's but filled with one character instead of encoded, and no search. Timed
// exactly like TimeScan, so the fresh memory each round's strings take is paid here too.
void TimeItemsOnly(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    // lengths is sized before the scan that fills it, so that it lies below the memory the
    // items take and not above it, where it would keep the allocator from handing the freed
    // items back to the system between rounds as it does in TimeScan.
    const std::size_t count = core::ScanStash(bytes).Items.size();
    std::vector<std::size_t> lengths(count);
    {
        const core::ScanResult result = core::ScanStash(bytes);
        for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = result.Items[i].Hex.size();
    }
    std::vector<core::StashItem> items;
    for (auto _ : state) {
        items.reserve(lengths.size());
        for (const std::size_t length : lengths) items.push_back(core::StashItem{0, 0, std::string(length, 'A')});
        benchmark::DoNotOptimize(items.data());
        state.PauseTiming();
        items = std::vector<core::StashItem>();  // frees the list too, as result = {} does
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

void ItemsOnlyRealistic(benchmark::State& state) { TimeItemsOnly(state, Realistic()); }
void HexEncodeRealistic(benchmark::State& state) { TimeTableHex(state, Realistic()); }
void AppendHexRealistic(benchmark::State& state) { TimeAppendHex(state, Realistic()); }
void MemcpyRealistic(benchmark::State& state) { TimeMemcpy(state, Realistic()); }

void ScanRandom64MiB(benchmark::State& state) {
    TimeScan(state, RandomBody());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * RandomBody().size()));
}

void ItemsOnlyRandom64MiB(benchmark::State& state) { TimeItemsOnly(state, RandomBody()); }
void HexEncodeRandom64MiB(benchmark::State& state) { TimeTableHex(state, RandomBody()); }
void AppendHexRandom64MiB(benchmark::State& state) { TimeAppendHex(state, RandomBody()); }
void MemcpyRandom64MiB(benchmark::State& state) { TimeMemcpy(state, RandomBody()); }

}  // namespace

BENCHMARK(ScanRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(ItemsOnlyRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(HexEncodeRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendHexRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemsOnlyRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(HexEncodeRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendHexRandom64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyRandom64MiB)->Unit(benchmark::kMillisecond);

namespace {
const bool kRatios = [] {
    bench_support::ReportRatio("ScanRealistic", "HexEncodeRealistic", 2.0);
    bench_support::ReportRatio("ScanRandom64MiB", "MemcpyRandom64MiB", 3.0);
    return true;
}();
}  // namespace
