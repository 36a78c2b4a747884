// The collection's steps on the largest database: another player's 32,766 entries merged into
// ours of 32,766, half of theirs items we have (some at other positions, some in lower case)
// and a quarter of the rest named as one of ours; and the duplicates of a database of 32,766
// entries, half of them copies. Each is held to 100 ms, a pause the user barely notices
// after choosing the file; its share of that budget is printed after the table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/database/collection.h"
#include "database_samples.h"

namespace {

using core::DatabaseEntry;

constexpr int kEntries = bench_samples::kDatabaseEntries;
constexpr double kBudgetMs = 100.0;

std::string Hex(const std::vector<std::uint8_t>& bytes, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// A record of 10 to 40 bytes, as a stash holds an item.
std::vector<std::uint8_t> RandomRecord(std::mt19937& random) {
    std::uniform_int_distribution<int> length(10, 40), byte(0, 255);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length(random)));
    for (std::uint8_t& b : record) b = static_cast<std::uint8_t>(byte(random));
    return record;
}

// The record at another cell: byte 5 and the low digit of byte 6 as a position sets them.
std::vector<std::uint8_t> ElsewhereOnTheGrid(std::vector<std::uint8_t> record, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255), low(0, 15);
    record[5] = static_cast<std::uint8_t>(byte(random));
    record[6] = static_cast<std::uint8_t>((record[6] & 0xF0) | low(random));
    return record;
}

struct Samples {
    std::vector<std::vector<std::uint8_t>> OurRecords;
    std::vector<DatabaseEntry> Ours, Theirs, HalfCopies;
};

const Samples& Sample() {
    static const Samples samples = [] {
        std::mt19937 random(20261213);
        Samples s;
        for (int i = 0; i < kEntries; ++i) {
            s.OurRecords.push_back(RandomRecord(random));
            s.Ours.push_back({bench_samples::RandomField(random), "1X1", bench_samples::RandomField(random),
                              Hex(s.OurRecords.back(), false)});
        }
        std::uniform_int_distribution<int> anyOfOurs(0, kEntries - 1);
        for (int i = 0; i < kEntries; ++i) {
            const DatabaseEntry& ours = s.Ours[static_cast<std::size_t>(anyOfOurs(random))];
            if (i % 2 == 0) {
                // One of our items: as it is, elsewhere on the grid, or elsewhere in lower case.
                const std::vector<std::uint8_t>& record = s.OurRecords[static_cast<std::size_t>(i / 2)];
                const std::string data = i % 6 == 0 ? Hex(record, false) : Hex(ElsewhereOnTheGrid(record, random), i % 6 == 4);
                s.Theirs.push_back({ours.Name, "1X1", "", data});
            } else {
                const std::string name = i % 8 == 1 ? ours.Name : bench_samples::RandomField(random);
                s.Theirs.push_back({name, "2X2", bench_samples::RandomField(random), Hex(RandomRecord(random), false)});
            }
        }
        const std::size_t half = kEntries / 2;
        s.HalfCopies.assign(s.Ours.begin(), s.Ours.begin() + static_cast<std::ptrdiff_t>(half));
        for (std::size_t i = 0; i < half; ++i) {
            s.HalfCopies.push_back({s.Ours[i].Name, "1X1", "", Hex(ElsewhereOnTheGrid(s.OurRecords[i], random), false)});
        }
        return s;
    }();
    return samples;
}

// Runs step and reports its share of the budget. Freeing what a step made is the caller's
// business: done between the steps, out of the timing.
template <typename Step, typename Free>
void Measure(benchmark::State& state, const std::string& name, Step step, Free free) {
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        spent += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        free();
        state.ResumeTiming();
    }
    if (state.iterations() > 0) {
        const double ms = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(state.iterations());
        bench_support::ReportMeasure(name + " / 100 ms", ms / kBudgetMs, "x budget", 1.0);
    }
}

void PlanMerge32766(benchmark::State& state) {
    const core::EntryTable ours(Sample().Ours);
    core::MergePlan plan;
    std::size_t added = 0, skipped = 0;
    Measure(
        state, "PlanMerge32766",
        [&] {
            plan = core::PlanMerge(ours, Sample().Theirs);
            benchmark::DoNotOptimize(plan.Added.data());
        },
        [&] {
            added = plan.Added.size();
            skipped = plan.Skipped.size();
            plan = {};
        });
    state.counters["added"] = static_cast<double>(added);
    state.counters["skipped"] = static_cast<double>(skipped);
    if (skipped < kEntries / 2) state.SkipWithError("our items were not all found");
}

void DuplicateEntries32766(benchmark::State& state) {
    const core::EntryTable entries(Sample().HalfCopies);
    std::vector<std::size_t> duplicates;
    Measure(
        state, "DuplicateEntries32766",
        [&] {
            duplicates = core::DuplicateEntries(entries);
            benchmark::DoNotOptimize(duplicates.data());
        },
        [] {});
    state.counters["duplicates"] = static_cast<double>(duplicates.size());
    if (duplicates.size() < kEntries / 2) state.SkipWithError("the copies were not all found");
}

}  // namespace

// The limits are checked against the median of five runs, which a busy machine disturbs less.
BENCHMARK(PlanMerge32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(DuplicateEntries32766)->Unit(benchmark::kMillisecond)->Repetitions(5);

namespace {
const bool kLimits = [] {
    bench_support::ReportLimit("PlanMerge32766_median", kBudgetMs);
    bench_support::ReportLimit("DuplicateEntries32766_median", kBudgetMs);
    return true;
}();
}  // namespace
