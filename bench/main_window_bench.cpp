// Opening the largest realistic stash through the main window's reload path, timed until the
// list model is filled and the grid marked and layered, beside ScanStash alone on the same
// bytes; and the same open with a database that names every record, beside the building of
// that database's template index (which runs when the database changes, not at every open).
// And one keystroke in the find bar with the 32,766-entry database and the largest stash open:
// both lists filtered, the grid's search layer drawn and painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>

#include "bench_main.h"
#include "offscreen_app.h"
#include "database_samples.h"
#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "core/identify/template_index.h"
#include "core/import/import_plan.h"
#include "stash_samples.h"
#include "silent_dialogs.h"
#include "ui/main_window/find_bar.h"
#include "ui/main_window/main_window.h"

namespace {

QApplication& App() { return bench_support::OffscreenApp(); }

const std::vector<std::uint8_t>& Largest() {
    static const auto bytes = bench_samples::RealisticLargestStash();
    return bytes;
}

const std::vector<core::DatabaseEntry>& NamingEntries() {
    static const std::vector<core::DatabaseEntry> entries = bench_samples::EntriesNaming(Largest());
    return entries;
}

// The tool over a scratch folder holding the largest stash and a database of the given text,
// shown, with the stash's path in its file box.
struct ToolWithLargestStash {
    QTemporaryDir dir;
    bench_support::SilentDialogs dialogs;
    bench_support::NoDialogs launcher;
    std::unique_ptr<ui::Form1> window;

    explicit ToolWithLargestStash(const std::string& databaseText) {
        App();
        const QString path = dir.filePath("largest.qxs");
        core::files::ReplaceFile(core::files::ToPath(path), Largest());
        core::files::ReplaceFile(core::files::ToPath(dir.filePath("database.txt")),
                                 std::span(reinterpret_cast<const std::uint8_t*>(databaseText.data()), databaseText.size()));
        window = std::make_unique<ui::Form1>(core::files::ToPath(dir.path() + "/"), dialogs, launcher);
        window->Form_Load();
        window->show();
        window->TXT_fn->setText(path);
    }
};

void OpenLargestStashIn(benchmark::State& state, const std::vector<core::DatabaseEntry>& entries) {
    ToolWithLargestStash tool(core::FormatDatabaseText(entries));
    ui::Form1& window = *tool.window;
    for (auto _ : state) {
        window.ReloadStash();
        benchmark::DoNotOptimize(window.StashRows().rowCount());
    }
    if (window.StashRows().rowCount() != core::kMaxRecordCount) state.SkipWithError("the stash did not load");
    if (window.Layout().RecordCount() != static_cast<std::size_t>(core::kMaxRecordCount)) state.SkipWithError("no layers");
}

void OpenLargestStash(benchmark::State& state) { OpenLargestStashIn(state, {}); }
void OpenLargestStashNamed(benchmark::State& state) { OpenLargestStashIn(state, NamingEntries()); }

// Each iteration types one more or one fewer character, as a user does: the work between two
// frames. The indexes are built by the first keystroke, before the timing starts.
void FindBarKeystroke(benchmark::State& state) {
    ToolWithLargestStash tool(bench_samples::LargeDatabaseText());
    ui::Form1& window = *tool.window;
    window.ReloadStash();
    window.Act_find_Click();
    const QStringList typed = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a"), QString(),
                               QStringLiteral("中"), QStringLiteral("中文"), QStringLiteral("1000 a0"), QString()};
    window.Bar_find->Field->setText(QStringLiteral("x"));
    QApplication::processEvents();
    std::size_t next = 0;
    for (auto _ : state) {
        window.Bar_find->Field->setText(typed[static_cast<qsizetype>(next++ % typed.size())]);
        QApplication::processEvents();  // the repaint
    }
    if (window.DatabaseRows().rowCount() != bench_samples::kDatabaseEntries) state.SkipWithError("the database did not load");
    if (window.StashRows().rowCount() != core::kMaxRecordCount) state.SkipWithError("the stash did not load");
}

void BuildTemplateIndex(benchmark::State& state) {
    const std::vector<core::DatabaseEntry>& entries = NamingEntries();
    for (auto _ : state) benchmark::DoNotOptimize(core::TemplateIndex::Build(entries));
}

void ScanLargestStash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(core::ScanStash(Largest()));
}

const bool kRatios = [] {
    bench_support::ReportRatio("OpenLargestStash_median", "ScanLargestStash_median", 2.0);
    bench_support::ReportLimit("OpenLargestStash_median", 16.0);
    bench_support::ReportLimit("OpenLargestStashNamed_median", 16.0);
    bench_support::ReportLimit("FindBarKeystroke_median", 16.0);
    return true;
}();

}  // namespace

BENCHMARK(OpenLargestStash)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(OpenLargestStashNamed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FindBarKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BuildTemplateIndex)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ScanLargestStash)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
