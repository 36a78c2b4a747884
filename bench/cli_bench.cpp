// qx7-stash list --json of the largest realistic stash, as a whole process, beside xxd -p of
// the same file: a script's cost of reading a stash as data against a plain hex dump. The
// same listing with a database that names every record (32,766 entries to read and index)
// is timed for scale.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>

#include "bench_main.h"
#include "core/database/item_database.h"
#include "core/files/file_io.h"
#include "core/files/qt_path.h"
#include "stash_samples.h"

namespace {

namespace fs = std::filesystem;

// A copy of the program in a folder of its own (its data folder, with the seed database), the
// largest stash, and a database naming every record.
struct Setting {
    QTemporaryDir dir;
    QString program;
    QString stash;
    QString namingDatabase;

    Setting() {
        const fs::path folder = core::files::ToPath(dir.path());
        fs::copy_file(QX_CLI_PROGRAM, folder / "qx7-stash");
        program = dir.filePath("qx7-stash");
        stash = dir.filePath("largest.qxs");
        const std::vector<std::uint8_t> bytes = bench_samples::RealisticLargestStash();
        core::files::ReplaceFile(folder / "largest.qxs", bytes);
        const std::string text = core::FormatDatabaseText(bench_samples::EntriesNaming(bytes));
        namingDatabase = dir.filePath("naming.txt");
        core::files::ReplaceFile(folder / "naming.txt",
                                 std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
};

const Setting& TheSetting() {
    static const Setting setting;
    return setting;
}

// Runs the command to the end, its output thrown away as a pipe reader would.
void RunToEnd(benchmark::State& state, const QString& program, const QStringList& arguments, int expectedExit) {
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != expectedExit) {
            state.SkipWithError("the command failed");
            return;
        }
    }
}

void CliListJson(benchmark::State& state) {
    const Setting& s = TheSetting();
    RunToEnd(state, s.program, {"list", s.stash, "--json"}, 0);
}

void CliListJsonNamed(benchmark::State& state) {
    const Setting& s = TheSetting();
    RunToEnd(state, s.program, {"list", s.stash, "--json", "--db", s.namingDatabase}, 0);
}

void XxdPlain(benchmark::State& state) { RunToEnd(state, "xxd", {"-p", TheSetting().stash}, 0); }

const bool kRatios = [] {
    bench_support::ReportRatio("CliListJson_median", "XxdPlain_median", 1.3);
    return true;
}();

}  // namespace

BENCHMARK(CliListJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(CliListJsonNamed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(XxdPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
