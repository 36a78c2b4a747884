// Load and save of a database of 32,766 entries, and the pure steps inside them. The whole
// load or save is held to a frame's time, 16 ms. A change saved as the tool saves it (reread,
// merge with the base, write) is held to 20 ms, with and without a change made outside.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/database/database_file.h"
#include "core/database/item_database.h"
#include "core/database/merge3.h"
#include "document/item_database.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 32766;

// 2 to 40 characters, each a CJK ideograph or a printable ASCII character other than "|".
std::string RandomField(std::mt19937& random) {
    std::uniform_int_distribution<int> length(2, 40);
    std::uniform_int_distribution<int> chinese(0x4E00, 0x9FA5);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::bernoulli_distribution isChinese(0.5);
    std::string field;
    for (int n = length(random); n > 0; --n) {
        if (isChinese(random)) {
            const int code = chinese(random);
            field += static_cast<char>(0xE0 | (code >> 12));
            field += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            field += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            const int c = ascii(random);
            field += static_cast<char>(c == '|' ? '!' : c);
        }
    }
    return field;
}

const std::vector<core::DatabaseEntry>& Entries() {
    static const auto entries = [] {
        std::mt19937 random(20261213);
        std::vector<core::DatabaseEntry> list;
        list.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            list.push_back({RandomField(random), RandomField(random), RandomField(random), RandomField(random)});
        }
        return list;
    }();
    return entries;
}

const std::string& Text() {
    static const std::string text = core::FormatDatabaseText(Entries());
    return text;
}

// A folder of its own under the system's temporary folder, removed at exit.
class BenchFolder {
public:
    BenchFolder() : path_(fs::temp_directory_path() / ("qx_database_bench_" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& Folder() {
    static const BenchFolder folder;
    return folder.Path();
}

void ParseDatabaseText32766(benchmark::State& state) {
    std::vector<core::DatabaseEntry> entries;
    for (auto _ : state) {
        entries = core::ParseDatabaseText(Text());
        benchmark::DoNotOptimize(entries.data());
        state.PauseTiming();
        entries = {};  // freeing the result is the caller's business
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

void FormatDatabaseText32766(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = core::FormatDatabaseText(Entries());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

void IsValidUtf8Database32766(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::IsValidUtf8(Text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

void LoadDatabase32766(benchmark::State& state) {
    if (core::SaveDatabase(core::DatabasePath(Folder()), Entries(), {}, false).Error) state.SkipWithError("cannot write the sample");
    core::DatabaseLoad load;
    for (auto _ : state) {
        load = core::LoadDatabase(core::DatabasePath(Folder()));
        benchmark::DoNotOptimize(load.Document.Entries.data());
        state.PauseTiming();
        if (load.Document.Entries.size() != Entries().size()) state.SkipWithError("wrong entry count");
        load = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

void SaveDatabase32766(benchmark::State& state) {
    for (auto _ : state) {
        const core::DatabaseSave save = core::SaveDatabase(core::DatabasePath(Folder()), Entries(), {}, false);
        if (save.Error) state.SkipWithError(save.Error.Detail.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

// One change a time (an entry added, then removed again, so that the size stays), each saved
// by ItemDatabase: reread, compare with the base, merge when the file changed, write.
void SaveChange32766(benchmark::State& state, bool changedOutside) {
    // The database's file watcher needs an application object.
    static int argc = 1;
    static char name[] = "bench_database";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const fs::path path = core::DatabasePath(Folder());
    if (core::SaveDatabase(core::DatabasePath(Folder()), Entries(), {}, false).Error) state.SkipWithError("cannot write the sample");
    document::ItemDatabase database(Folder());
    database.Open([] { return false; });
    if (database.Entries().size() != Entries().size()) state.SkipWithError("wrong entry count");
    const core::DatabaseEntry added{"新条目", "1X1", "基准", "1000A0000500F87CEF03"};
    bool add = true;
    for (auto _ : state) {
        if (changedOutside) {
            // Another program appends a line, out of the timing.
            state.PauseTiming();
            std::ofstream(path, std::ios::binary | std::ios::app) << "外部|1X1||00\r\n";
            state.ResumeTiming();
        }
        const core::files::FileError error = add ? database.Add(added) : database.Remove(0);
        if (error) state.SkipWithError(error.Detail.c_str());
        add = !add;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

void SaveChange32766(benchmark::State& state) { SaveChange32766(state, false); }
void SaveChangeMergingOutsideChange32766(benchmark::State& state) { SaveChange32766(state, true); }

// The merge alone: one line added on each side of 32,766.
void Merge3Database32766(benchmark::State& state) {
    const std::vector<std::string_view> base = core::SplitDatabaseLines(Text(), core::LineEnds::CrLf);
    std::vector<std::string_view> ours = base, theirs = base;
    ours.insert(ours.begin() + 100, "ours|1X1||00");
    theirs.push_back("theirs|1X1||00");
    for (auto _ : state) benchmark::DoNotOptimize(core::Merge3(base, ours, theirs).data());
}

}  // namespace

BENCHMARK(ParseDatabaseText32766)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatDatabaseText32766)->Unit(benchmark::kMillisecond);
BENCHMARK(IsValidUtf8Database32766)->Unit(benchmark::kMillisecond);
// The limits are checked against the median of five runs, which a busy machine disturbs less.
BENCHMARK(LoadDatabase32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SaveDatabase32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Merge3Database32766)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveChange32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SaveChangeMergingOutsideChange32766)->Unit(benchmark::kMillisecond)->Repetitions(5);

namespace {
const bool kLimits = [] {
    bench_support::ReportLimit("LoadDatabase32766_median", 16.0);
    bench_support::ReportLimit("SaveDatabase32766_median", 16.0);
    bench_support::ReportLimit("SaveChange32766_median", 20.0);
    bench_support::ReportLimit("SaveChangeMergingOutsideChange32766_median", 20.0);
    return true;
}();
}  // namespace
