// Load and save of a database of 32,766 entries, and the pure steps inside them. A load, the
// tool's own or LoadDatabase's, is held to half a frame, 8 ms; a whole save to a frame, 16 ms.
// A change saved as the tool saves it (reread, merge with the base, write) is held to 10 ms,
// with and without a change made outside.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_main.h"
#include "database_samples.h"
#include "core/database/database_file.h"
#include "core/database/item_database.h"
#include "core/database/merge3.h"
#include "document/item_database.h"

namespace {

namespace fs = std::filesystem;

// The database's file watcher needs an application object.
void MakeApplication() {
    static int argc = 1;
    static char name[] = "bench_database";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

const std::vector<core::DatabaseEntry>& Entries() { return bench_samples::LargeDatabaseEntries(); }
const std::string& Text() { return bench_samples::LargeDatabaseText(); }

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

// The tool's own load: ItemDatabase::Open, as the window's start-up runs it, and the list's entries.
void OpenDatabase32766(benchmark::State& state) {
    MakeApplication();
    if (core::SaveDatabase(core::DatabasePath(Folder()), Entries(), {}, false).Error) state.SkipWithError("cannot write the sample");
    for (auto _ : state) {
        document::ItemDatabase database(Folder());
        database.Open([] { return false; });
        const core::EntryTable table = database.Table();
        benchmark::DoNotOptimize(table.size());
        state.PauseTiming();
        if (table.size() != Entries().size()) state.SkipWithError("wrong entry count");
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
    MakeApplication();
    const fs::path path = core::DatabasePath(Folder());
    if (core::SaveDatabase(core::DatabasePath(Folder()), Entries(), {}, false).Error) state.SkipWithError("cannot write the sample");
    document::ItemDatabase database(Folder());
    database.Open([] { return false; });
    if (database.Table().size() != Entries().size()) state.SkipWithError("wrong entry count");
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

// The same through a second hard link: each save writes in place, after the copies of the old
// bytes and of the new ones.
void SaveChangeInPlace32766(benchmark::State& state) {
    MakeApplication();
    const BenchFolder folder;
    const fs::path path = core::DatabasePath(folder.Path());
    if (core::SaveDatabase(path, Entries(), {}, false).Error) state.SkipWithError("cannot write the sample");
    fs::create_hard_link(path, folder.Path() / "second link");
    document::ItemDatabase database(folder.Path());
    database.Open([] { return false; });
    const core::DatabaseEntry added{"新条目", "1X1", "基准", "1000A0000500F87CEF03"};
    bool add = true;
    for (auto _ : state) {
        const core::files::FileError error = add ? database.Add(added) : database.Remove(0);
        if (error) state.SkipWithError(error.Detail.c_str());
        add = !add;
    }
}

// An undo, then a redo, of an entry added to 32,766, each merged into the file and saved.
void UndoRedo32766(benchmark::State& state) {
    MakeApplication();
    const BenchFolder folder;
    if (core::SaveDatabase(core::DatabasePath(folder.Path()), Entries(), {}, false).Error) {
        state.SkipWithError("cannot write the sample");
    }
    document::ItemDatabase database(folder.Path());
    database.Open([] { return false; });
    if (database.Add({"新条目", "1X1", "基准", "1000A0000500F87CEF03"})) state.SkipWithError("cannot add");
    bool undo = true;
    for (auto _ : state) {
        const document::StepOutcome outcome = undo ? database.Undo() : database.Redo();
        if (!outcome.Taken || outcome.Error) state.SkipWithError("the step was not taken");
        undo = !undo;
    }
}

// The merge alone: one line added on each side of 32,766.
void Merge3Database32766(benchmark::State& state) {
    const std::vector<std::string_view> base = core::SplitDatabaseLines(Text(), core::LineEnds::CrLf);
    std::vector<std::string_view> ours = base, theirs = base;
    ours.insert(ours.begin() + 100, "ours|1X1||00");
    theirs.push_back("theirs|1X1||00");
    for (auto _ : state) benchmark::DoNotOptimize(core::Merge3(base, ours, theirs).data());
}

// Another program rewrote all of a 200,000-line file meanwhile: every line changed (0), or every
// line kept but in reverse order (1). Either merge stays bounded in time.
void Merge3Rewritten200000(benchmark::State& state) {
    std::vector<std::string> baseText, theirsText;
    for (int i = 0; i < 200000; ++i) {
        baseText.push_back("条目" + std::to_string(i) + "|1X1||00");
        theirsText.push_back(state.range(0) == 0 ? "改过" + std::to_string(i) + "|1X1||00" : baseText.back());
    }
    if (state.range(0) == 1) std::ranges::reverse(theirsText);
    const std::vector<std::string_view> base(baseText.begin(), baseText.end());
    const std::vector<std::string_view> theirs(theirsText.begin(), theirsText.end());
    std::vector<std::string_view> ours = base;
    ours.insert(ours.begin() + 100, "ours|1X1||00");
    for (auto _ : state) benchmark::DoNotOptimize(core::Merge3(base, ours, theirs).data());
}

}  // namespace

BENCHMARK(ParseDatabaseText32766)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatDatabaseText32766)->Unit(benchmark::kMillisecond);
BENCHMARK(IsValidUtf8Database32766)->Unit(benchmark::kMillisecond);
// The limits are checked against the median of five runs, which a busy machine disturbs less.
BENCHMARK(LoadDatabase32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(OpenDatabase32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SaveDatabase32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Merge3Database32766)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveChangeInPlace32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(UndoRedo32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Merge3Rewritten200000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveChange32766)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SaveChangeMergingOutsideChange32766)->Unit(benchmark::kMillisecond)->Repetitions(5);

namespace {
const bool kLimits = [] {
    bench_support::ReportLimit("LoadDatabase32766_median", 8.0);
    bench_support::ReportLimit("OpenDatabase32766_median", 8.0);
    bench_support::ReportLimit("SaveDatabase32766_median", 16.0);
    bench_support::ReportLimit("SaveChange32766_median", 10.0);
    bench_support::ReportLimit("SaveChangeMergingOutsideChange32766_median", 10.0);
    return true;
}();
}  // namespace
