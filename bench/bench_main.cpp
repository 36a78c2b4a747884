/*
 * Runs the registered benchmarks, then prints the ratios, limits and measures registered with it.
 * Registrations may come from static initialisers before main or from benchmarks as they run, and
 * wait in three containers until the end. RecordingReporter collects the times that main looks up
 * by name, so a registered name must match its key exactly. A missed target is marked in the text
 * and leaves the exit code at 0.
 */
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace bench_support {
namespace {

struct Ratio {
    std::string numerator;
    std::string denominator;
    double target;
};
struct Limit {
    std::string name;
    double limitMs;
};
struct Measure {
    double value;
    std::string unit;
    double target;
};

// Built on the first call, so static initialisers of other source files can register in whatever
// order they run.
std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> ratios;
    return ratios;
}
std::vector<Limit>& Limits() {
    static std::vector<Limit> limits;
    return limits;
}
std::map<std::string, Measure>& Measures() {
    static std::map<std::string, Measure> measures;
    return measures;
}

// Keeps each benchmark's real time per iteration in milliseconds, and prints the usual table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Also keeps the division below from meeting zero; a name left without a time is
            // passed over by main.
            if (run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            // Keyed by function name and aggregate ("Open_median"), without the "/repeats:5"
            // and "/min_time:1" parts of the printed name.
            std::string key = run.run_name.function_name;
            // Repetitions share the plain name, where the last one stays, while the median has a
            // key of its own.
            if (!run.aggregate_name.empty()) key += "_" + run.aggregate_name;
            timesMs[key] = seconds * 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> timesMs;
};

}  // namespace

void ReportRatio(std::string numerator, std::string denominator, double target) {
    Ratios().push_back({std::move(numerator), std::move(denominator), target});
}

void ReportLimit(std::string name, double limitMs) { Limits().push_back({std::move(name), limitMs}); }

void ReportMeasure(std::string name, double value, std::string unit, double target) {
    Measures()[std::move(name)] = Measure{value, std::move(unit), target};
}

}  // namespace bench_support

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so anything left ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& times = reporter.timesMs;
    for (const auto& ratio : bench_support::Ratios()) {
        const auto n = times.find(ratio.numerator);
        const auto d = times.find(ratio.denominator);
        // A benchmark that was filtered out or failed has no time, and its ratio is dropped.
        if (n == times.end() || d == times.end() || d->second <= 0) continue;
        // For example, 5.1 ms over 3 ms gives 1.70x, within a target of 2.
        const double factor = n->second / d->second;
        std::printf("ratio %s / %s = %.2fx (target <= %.3gx)%s\n", ratio.numerator.c_str(), ratio.denominator.c_str(),
                    factor, ratio.target, factor <= ratio.target ? "" : "  ** above target **");
    }
    for (const auto& limit : bench_support::Limits()) {
        const auto t = times.find(limit.name);
        if (t == times.end()) continue;
        // The limit itself is already too slow: 16 ms against 16 is marked, whereas ratios and
        // measures may equal their target.
        std::printf("figure %s = %.3f ms (target < %.3g ms)%s\n", limit.name.c_str(), t->second, limit.limitMs,
                    t->second < limit.limitMs ? "" : "  ** above target **");
    }
    for (const auto& [name, m] : bench_support::Measures()) {
        std::printf("figure %s = %.3g %s (target <= %.3g %s)%s\n", name.c_str(), m.value, m.unit.c_str(), m.target,
                    m.unit.c_str(), m.value <= m.target ? "" : "  ** above target **");
    }
    return 0;
}
