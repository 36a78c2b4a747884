// The search box's work per keystroke: PrepareQuery and Match over the 32,766-entry database
// and over the realistic largest stash (its records named by a database that knows them all),
// for a Chinese name part, a Latin word, hex with a blank, a text that matches nothing and a
// single character; and each index's build, made once per database change or stash open.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_main.h"
#include "core/database/entry_table.h"
#include "core/grid/grid_layout.h"
#include "core/identify/template_index.h"
#include "core/search/item_search.h"
#include "database_samples.h"
#include "stash_samples.h"

namespace {

const core::EntryTable& DatabaseTable() {
    static const core::EntryTable table(bench_samples::LargeDatabaseEntries());
    return table;
}

// The largest stash with the entries naming its records, and its layout, as the window has them.
struct OpenStash {
    std::vector<std::uint8_t> Bytes = bench_samples::RealisticLargestStash();
    core::ScanResult Scan = core::ScanStash(Bytes);
    core::EntryTable Entries{bench_samples::EntriesNaming(Bytes)};
    core::GridLayout Layout = core::GridLayout::Build(Bytes, Scan.Items, core::TemplateIndex::Build(Entries), Entries);
};

const OpenStash& Stash() {
    static const OpenStash stash;
    return stash;
}

const core::SearchIndex& DatabaseIndex() {
    static const core::SearchIndex index = core::SearchIndex::ForEntries(DatabaseTable());
    return index;
}

const core::SearchIndex& StashIndex() {
    static const core::SearchIndex index =
        core::SearchIndex::ForRecords(Stash().Bytes, Stash().Scan.Items, Stash().Layout, Stash().Entries);
    return index;
}

// Two ideographs from the middle of a name of the database: a part of a real name.
std::string ChineseNamePart() {
    for (std::size_t i = 100; i < DatabaseTable().size(); ++i) {
        const std::string_view name = DatabaseTable()[i].Name;
        for (std::size_t at = 0; at + 6 <= name.size(); ++at) {
            const auto lead = [&](std::size_t k) { return static_cast<unsigned char>(name[k]) >= 0xE0; };
            if (lead(at) && lead(at + 3)) return std::string(name.substr(at, 6));
        }
    }
    return "物品";
}

// One keystroke's work; its share of the 16 ms frame is printed after the table.
void Search(benchmark::State& state, const core::SearchIndex& index, const std::string& typed, const std::string& name) {
    std::size_t matched = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<std::uint8_t> rows = index.Match(core::PrepareQuery(typed));
        benchmark::DoNotOptimize(rows.data());
        matched = rows.size();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0) {
        bench_support::ReportMeasure(name + " / 16 ms", ms / static_cast<double>(state.iterations()) / 16.0, "x frame", 1.0);
    }
    if (matched != index.RowCount()) state.SkipWithError("a row was left out");
    std::size_t hits = 0;
    for (const std::uint8_t hit : index.Match(core::PrepareQuery(typed))) hits += hit;
    state.counters["rows"] = static_cast<double>(index.RowCount());
    state.counters["matches"] = static_cast<double>(hits);
}

void BuildDatabaseIndex(benchmark::State& state) {
    for (auto _ : state) {
        core::SearchIndex index = core::SearchIndex::ForEntries(DatabaseTable());
        benchmark::DoNotOptimize(&index);
    }
}

void BuildStashIndex(benchmark::State& state) {
    const OpenStash& stash = Stash();
    for (auto _ : state) {
        core::SearchIndex index = core::SearchIndex::ForRecords(stash.Bytes, stash.Scan.Items, stash.Layout, stash.Entries);
        benchmark::DoNotOptimize(&index);
    }
}

struct Query {
    const char* Name;
    std::string Typed;
};

// The queries typed into each list's box; the stash's names are those of EntriesNaming.
const std::vector<Query> kDatabaseQueries = {{"ChineseNamePart", ChineseNamePart()}, {"LatinWord", "key"},
                                             {"HexWithBlank", "7c ef"}, {"NoMatch", "qx7 无此物"}, {"OneCharacter", "a"}};
const std::vector<Query> kStashQueries = {{"ChineseNamePart", "品123"}, {"LatinWord", "key"}, {"HexWithBlank", "7c ef"},
                                          {"NoMatch", "qx7 无此物"}, {"OneCharacter", "a"}};

void RegisterSearches(const std::string& list, const std::vector<Query>& queries, const core::SearchIndex& (*index)()) {
    for (const Query& query : queries) {
        const std::string name = list + "/" + query.Name;
        benchmark::RegisterBenchmark(name.c_str(), [typed = query.Typed, name, index](benchmark::State& state) {
            Search(state, index(), typed, name);
        })->Unit(benchmark::kMillisecond);
        bench_support::ReportLimit(name, 16.0);
    }
}

const bool kRegistered = [] {
    RegisterSearches("SearchDatabase32766", kDatabaseQueries, DatabaseIndex);
    RegisterSearches("SearchLargestStash", kStashQueries, StashIndex);
    // A build happens once per database change or stash open, not per keystroke; within a frame
    // all the same.
    benchmark::RegisterBenchmark("BuildDatabaseIndex32766", BuildDatabaseIndex)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BuildLargestStashIndex", BuildStashIndex)->Unit(benchmark::kMillisecond);
    bench_support::ReportLimit("BuildDatabaseIndex32766", 16.0);
    bench_support::ReportLimit("BuildLargestStashIndex", 16.0);
    return true;
}();

}  // namespace
