// One record of the largest realistic stash moved by one cell and removed, each beside ScanStash
// alone on the same bytes: through the main window (selected, then Alt+arrow or Delete, timed
// until the list model is filled and the grid marked and layered again, and once more with the
// grid and the list painted), through the document alone (the edit and the write path with its
// backup, on the machine's own disk) and through the pure edit alone. At the end, the action with
// its write and backup taken apart: the pure edit (and the scan it gives) and the window's part
// from the document's taking in of the written bytes to the action's end, against 3x the scan.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <cstddef>
#include <vector>

#include "bench_main.h"
#include "offscreen_app.h"
#include "core/edit/record_edit.h"
#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "disk_samples.h"
#include "document/stash_document.h"
#include "silent_dialogs.h"
#include "stash_samples.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/row_list_view.h"
#include "ui/main_window/stash_grid_view.h"

namespace {

using bench_samples::DiskFolder;
using Clock = std::chrono::steady_clock;

// The best time an action took per iteration in any repetition, by benchmark name, for the
// figures derived from several benchmarks at the end.
std::map<std::string, double>& BestMs() {
    static std::map<std::string, double> best;
    return best;
}

// Times the actions of one repetition of a benchmark.
class ActionTimer {
public:
    explicit ActionTimer(std::string name) : name_(std::move(name)) {}
    ~ActionTimer() {
        if (count_ == 0 || name_.empty()) return;
        const double ms = std::chrono::duration<double, std::milli>(total_).count() / static_cast<double>(count_);
        auto [it, added] = BestMs().try_emplace(name_, ms);
        if (!added) it->second = std::min(it->second, ms);
    }
    template <typename Action>
    void Time(Action action) {
        const Clock::time_point start = Clock::now();
        action();
        Add(Clock::now() - start);
    }
    void Add(Clock::duration took) {
        total_ += took;
        ++count_;
    }
    bool Named() const { return !name_.empty(); }

private:
    std::string name_;
    Clock::duration total_{};
    long count_ = 0;
};

QApplication& App() { return bench_support::OffscreenApp(); }

const std::vector<std::uint8_t>& Largest() {
    static const auto bytes = bench_samples::RealisticLargestStash();
    return bytes;
}

const core::ScanResult& LargestScan() {
    static const core::ScanResult scan = core::ScanStash(Largest());
    return scan;
}

// The record moved: the first from the middle on whose row byte 5 can never become 0x10 (a row
// that is no multiple of 4) and that has a free column to its right, so that it goes back and
// forth between its own cell and the next one without any refusal.
std::size_t MovedRecord() {
    static const std::size_t record = [] {
        const std::vector<core::StashItem>& items = LargestScan().Items;
        for (std::size_t r = items.size() / 2; r < items.size(); ++r) {
            if (items[r].Y % 4 != 0 && items[r].Y < core::kGridSize && items[r].X + 1 < core::kGridSize) return r;
        }
        return items.size();
    }();
    return record;
}

// The record removed: the middle one.
std::size_t RemovedRecord() { return LargestScan().Items.size() / 2; }

// Where the moved record goes at iteration i: one cell right, then back.
int MovedX(long i) { return LargestScan().Items[MovedRecord()].X + (i % 2 == 0 ? 1 : 0); }

// The window's part of an action after the document has written the file and taken the new
// bytes in (its snapshotChanged signal), to the action's end: what the user waits for beyond
// the edit itself and its write.
class AfterTheWrite {
public:
    AfterTheWrite(const ui::Form1& window, std::string name) : timer_(std::move(name)) {
        if (timer_.Named()) {
            connection_ = QObject::connect(&const_cast<document::StashDocument&>(window.Document()),
                                           &document::StashDocument::snapshotChanged, [this] { written_ = Clock::now(); });
        }
    }
    ~AfterTheWrite() { QObject::disconnect(connection_); }
    void ActionEnded() {
        const Clock::time_point end = Clock::now();
        if (written_) timer_.Add(end - *written_);
        written_.reset();
    }

private:
    ActionTimer timer_;
    QMetaObject::Connection connection_;
    std::optional<Clock::time_point> written_;
};

// A window with the largest stash open, on the machine's own disk, as a user has it.
struct OpenWindow {
    QApplication& app = App();
    DiskFolder folder;
    std::filesystem::path stash = folder.Path / "largest.qxs";
    bench_support::SilentDialogs dialogs;
    bench_support::NoDialogs launcher;
    ui::Form1 window{folder.Path / "", dialogs, launcher};

    OpenWindow() {
        core::files::ReplaceFile(stash, Largest());
        window.Form_Load();
        window.show();
        QApplication::processEvents();
        Reopen();
    }
    // The file as generated, opened again through the reload path.
    void Reopen() {
        core::files::ReplaceFile(stash, Largest());
        window.TXT_fn->setText(core::files::ToQString(stash));
        window.ReloadStash();
    }
    bool Loaded(std::size_t records) {
        return window.StashRows().rowCount() == static_cast<int>(records) && window.Layout().RecordCount() == records;
    }
    // What the user sees: the grid and the visible rows of the list painted at once.
    void Paint() {
        window.Pic_stash->repaint();
        window.LV_stash->viewport()->repaint();
    }
};

void MoveOneRecordIn(benchmark::State& state, bool painted) {
    OpenWindow open;
    const std::size_t record = MovedRecord();
    if (record == LargestScan().Items.size() || !open.Loaded(LargestScan().Items.size())) {
        state.SkipWithError("the stash did not load");
        return;
    }
    const std::size_t selected[] = {record};
    open.window.SelectRecords(selected);
    long i = 0;
    ActionTimer timer(painted ? "MoveOneRecordInWindowPainted" : "MoveOneRecordInWindow");
    AfterTheWrite afterWrite(open.window, painted ? "" : "MoveOneRecordInWindowAfterTheWrite");
    for (auto _ : state) {
        timer.Time([&] {
            open.window.MoveSelectedBy(QPoint(i % 2 == 0 ? 1 : -1, 0));
            if (painted) open.Paint();
        });
        afterWrite.ActionEnded();
        benchmark::DoNotOptimize(open.window.StashRows().rowCount());
        if (open.window.Document().Snapshot()->Scan.Items[record].X != MovedX(i)) {
            state.SkipWithError("the record did not move");
            break;
        }
        ++i;
    }
    if (open.window.SelectedRecords() != std::vector<std::size_t>{record}) state.SkipWithError("the selection was lost");
    if (!open.Loaded(LargestScan().Items.size())) state.SkipWithError("the list or the grid lost records");
}

void MoveOneRecordInWindow(benchmark::State& state) { MoveOneRecordIn(state, false); }
void MoveOneRecordInWindowPainted(benchmark::State& state) { MoveOneRecordIn(state, true); }

void RemoveOneRecordIn(benchmark::State& state, bool painted) {
    OpenWindow open;
    const std::size_t removed[] = {RemovedRecord()};
    const std::size_t before = LargestScan().Items.size();
    ActionTimer timer(painted ? "RemoveOneRecordInWindowPainted" : "RemoveOneRecordInWindow");
    AfterTheWrite afterWrite(open.window, painted ? "" : "RemoveOneRecordInWindowAfterTheWrite");
    for (auto _ : state) {
        state.PauseTiming();
        open.Reopen();
        open.window.SelectRecords(removed);
        if (painted) open.Paint();
        state.ResumeTiming();
        timer.Time([&] {
            open.window.Act_removeFromStash_Click();
            if (painted) open.Paint();
        });
        afterWrite.ActionEnded();
        benchmark::DoNotOptimize(open.window.StashRows().rowCount());
        if (!open.Loaded(before - 1)) {
            state.SkipWithError("the record was not removed");
            break;
        }
    }
}

void RemoveOneRecordInWindow(benchmark::State& state) { RemoveOneRecordIn(state, false); }
void RemoveOneRecordInWindowPainted(benchmark::State& state) { RemoveOneRecordIn(state, true); }

// The document alone: the edit and its write with backup and history, then the new snapshot.
void MoveOneRecordInDocument(benchmark::State& state) {
    App();
    DiskFolder folder;
    const std::filesystem::path stash = folder.Path / "largest.qxs";
    core::files::ReplaceFile(stash, Largest());
    document::StashDocument document(folder.Path);
    if (document.Open(stash)) {
        state.SkipWithError("the stash did not open");
        return;
    }
    const std::size_t record = MovedRecord();
    long i = 0;
    ActionTimer timer("MoveOneRecordInDocument");
    for (auto _ : state) {
        const core::RecordMove move{record, MovedX(i), LargestScan().Items[record].Y};
        document::EditOutcome outcome;
        timer.Time([&] { outcome = document.Move(std::span(&move, 1)); });
        if (outcome.Refusal != core::EditRefusal::None || !outcome.Commit.Ok()) {
            state.SkipWithError("the move was not written");
            break;
        }
        ++i;
    }
}

void RemoveOneRecordInDocument(benchmark::State& state) {
    App();
    DiskFolder folder;
    const std::filesystem::path stash = folder.Path / "largest.qxs";
    document::StashDocument document(folder.Path);
    const std::size_t removed[] = {RemovedRecord()};
    ActionTimer timer("RemoveOneRecordInDocument");
    for (auto _ : state) {
        state.PauseTiming();
        core::files::ReplaceFile(stash, Largest());
        const bool opened = !document.Open(stash);
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the stash did not open");
            break;
        }
        document::EditOutcome outcome;
        timer.Time([&] { outcome = document.Remove(removed); });
        if (outcome.Refusal != core::EditRefusal::None || !outcome.Commit.Ok()) {
            state.SkipWithError("the removal was not written");
            break;
        }
    }
}

// The pure edits: bytes in, the new stash (scanned back to check it) out.
void MoveRecordsAlone(benchmark::State& state) {
    const core::RecordMove move{MovedRecord(), MovedX(0), LargestScan().Items[MovedRecord()].Y};
    ActionTimer timer("MoveRecordsAlone");
    for (auto _ : state) {
        timer.Time([&] {
            const core::EditResult result = core::MoveRecords(Largest(), LargestScan(), std::span(&move, 1));
            if (result.Refusal != core::EditRefusal::None) state.SkipWithError("the move was refused");
            benchmark::DoNotOptimize(core::ScanAfterEdit(result.Bytes, LargestScan(), {}));
        });
    }
}

void RemoveRecordsAlone(benchmark::State& state) {
    const std::size_t removed[] = {RemovedRecord()};
    ActionTimer timer("RemoveRecordsAlone");
    for (auto _ : state) {
        timer.Time([&] {
            const core::EditResult result = core::RemoveRecords(Largest(), LargestScan(), removed);
            if (result.Refusal != core::EditRefusal::None) state.SkipWithError("the removal was refused");
            benchmark::DoNotOptimize(core::ScanAfterEdit(result.Bytes, LargestScan(), removed));
        });
    }
}

void ScanLargestStash(benchmark::State& state) {
    ActionTimer timer("ScanLargestStash");
    for (auto _ : state) timer.Time([] { benchmark::DoNotOptimize(core::ScanStash(Largest())); });
}

// The action with its write and backup taken apart: the pure edit (with the scan it gives)
// and the window's part after the write, each at its best, beside the scan.
void ActionsWithoutTheWrite(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BestMs().size());
    const auto best = [](const char* name) {
        const auto it = BestMs().find(name);
        return it == BestMs().end() ? 0.0 : it->second;
    };
    const double scan = best("ScanLargestStash");
    if (scan <= 0) return;
    for (const char* edit : {"Move", "Remove"}) {
        const std::string kind = edit;
        const double pure = best((kind + "RecordsAlone").c_str());
        const double window = best((kind + "OneRecordInWindowAfterTheWrite").c_str());
        bench_support::ReportMeasure(kind + "OneRecordInWindowLessTheWrite", (pure + window) / scan, "x scan", 3.0);
    }
}

const bool kRatios = [] {
    for (const char* name : {"MoveOneRecordInWindow", "MoveOneRecordInWindowPainted", "RemoveOneRecordInWindow",
                             "RemoveOneRecordInWindowPainted", "MoveOneRecordInDocument", "RemoveOneRecordInDocument",
                             "MoveRecordsAlone", "RemoveRecordsAlone"}) {
        bench_support::ReportRatio(std::string(name) + "_median", "ScanLargestStash_median", 3.0);
    }
    return true;
}();

}  // namespace

BENCHMARK(ScanLargestStash)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MoveRecordsAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RemoveRecordsAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MoveOneRecordInDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RemoveOneRecordInDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MoveOneRecordInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MoveOneRecordInWindowPainted)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RemoveOneRecordInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(RemoveOneRecordInWindowPainted)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ActionsWithoutTheWrite)->Iterations(1);
