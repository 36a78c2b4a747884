// CompareStashes over the realistic largest stash, its records named by a database that knows
// them all: against itself less 100 records, and against itself with 100 records moved to other
// cells, the records spread over the file. A comparison is made while the user waits (a step of
// the history shown, a file changed by another program found at open), so each is held to one
// frame of 16 ms; its share of that budget is printed after the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/compare/stash_compare.h"
#include "core/edit/record_edit.h"
#include "core/grid/grid_layout.h"
#include "stash_samples.h"

namespace {

constexpr double kBudgetMs = 16.0;
constexpr std::size_t kChanged = 100;

struct Scanned {
    std::vector<std::uint8_t> Bytes;
    core::ScanResult Scan;

    explicit Scanned(std::vector<std::uint8_t> bytes) : Bytes(std::move(bytes)), Scan(core::ScanStash(Bytes)) {}
    core::ScannedStash View() const { return {Bytes, Scan.Items}; }
};

// kChanged records spread evenly over records.
std::vector<std::size_t> Spread(std::size_t records) {
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < kChanged; ++i) picked.push_back(i * records / kChanged + records / (2 * kChanged));
    return picked;
}

// Each picked record one column to the right, wrapping at the grid's edge. Cell (4, y) with y a
// multiple of 4 is left out: it writes 0x10, a record start's first byte, into byte 5.
std::vector<core::RecordMove> MovesOf(const core::ScanResult& scan, const std::vector<std::size_t>& picked) {
    std::vector<core::RecordMove> moves;
    for (const std::size_t r : picked) {
        const core::StashItem& item = scan.Items[r];
        int x = (item.X + 1) % core::kGridSize;
        if (x == 4 && item.Y % 4 == 0) x = 5;
        moves.push_back({r, x, item.Y});
    }
    return moves;
}

struct Samples {
    Scanned Largest{bench_samples::RealisticLargestStash()};
    core::EntryTable Entries{bench_samples::EntriesNaming(Largest.Bytes)};
    core::TemplateIndex Index = core::TemplateIndex::Build(Entries);
    Scanned LessHundred{core::RemoveRecords(Largest.Bytes, Largest.Scan, Spread(Largest.Scan.Items.size())).Bytes};
    Scanned HundredMoved{
        core::MoveRecords(Largest.Bytes, Largest.Scan, MovesOf(Largest.Scan, Spread(Largest.Scan.Items.size()))).Bytes};
};

const Samples& Sample() {
    static const Samples samples;
    return samples;
}

// Compares the largest stash with other and reports the share of the budget; says so when the
// difference is not what other was made to hold.
template <typename Expected>
void CompareWith(benchmark::State& state, const Scanned& other, const std::string& name, Expected expected) {
    const Samples& s = Sample();
    core::StashDifference difference;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        difference = core::CompareStashes(s.Largest.View(), other.View(), s.Index, s.Entries);
        benchmark::DoNotOptimize(difference.Added.data());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) {
        bench_support::ReportMeasure(name + " / 16 ms", ms / static_cast<double>(state.iterations()) / kBudgetMs,
                                     "x budget", 1.0);
    }
    state.counters["records"] = static_cast<double>(s.Largest.Scan.Items.size());
    if (!expected(difference)) state.SkipWithError("the difference is not the one made");
}

void CompareLargestLess100(benchmark::State& state) {
    CompareWith(state, Sample().LessHundred, "CompareLargestLess100", [](const core::StashDifference& d) {
        return d.Removed.size() == kChanged && d.Added.empty() && d.Moved.empty() && d.Changed.empty() &&
               !d.Removed.front().Name.empty();
    });
}

void CompareLargestHundredMoved(benchmark::State& state) {
    CompareWith(state, Sample().HundredMoved, "CompareLargestHundredMoved", [](const core::StashDifference& d) {
        return d.Moved.size() == kChanged && d.Added.empty() && d.Removed.empty() && d.Changed.empty();
    });
}

}  // namespace

// The limits are checked against the median of five runs, which a busy machine disturbs less.
BENCHMARK(CompareLargestLess100)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(CompareLargestHundredMoved)->Unit(benchmark::kMillisecond)->Repetitions(5);

namespace {
const bool kLimits = [] {
    bench_support::ReportLimit("CompareLargestLess100_median", kBudgetMs);
    bench_support::ReportLimit("CompareLargestHundredMoved_median", kBudgetMs);
    return true;
}();
}  // namespace
