// The export with choices against Save of the same table: the collated
// 1,000,000-line list written with the jlc-bom preset (every reference
// written out and joined again) and as a .tab; and a workbook of 100,000
// rows in libxlsxwriter's constant-memory mode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/PartsListGenerator.h"
#include "core/collate/Collate.h"
#include "core/export/ExportFile.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"

namespace {

using namespace tallovar;

// The function-local static is built on the first call and then shared by every benchmark in this
// file.
bench::SizedFiles& Files() {
    static bench::SizedFiles files(".tab",
                                   [](std::size_t rows) { return bench::GeneratePartsList(rows); });
    return files;
}

// Loads outside any timed loop, and ignores the results of both the load and the collate. Collate
// is applied only when asked, so BM_SaveWorkbook gets the raw list.
CellTable Loaded(std::size_t rows, bool collate) {
    CellTable table;
    ClearGrid(table);
    (void)LoadTabFile(table, Files().PathFor(rows));
    if (collate) (void)Collate(table, bench::PartsListOptions());
    return table;
}

// After the collate: quantity in column 0, references in 1, value 2, package 3.
ExportOptions JlcBom() {
    ExportOptions options;
    options.preset = "jlc-bom";
    // bench::kRefColumn is 0, so the references are read from column 1 of the collated table.
    options.refColumn = bench::kRefColumn + 1;
    options.columns = ParseExportColumns("Comment=2,Footprint=3");
    return options;
}

// WriteTabText hands the text over in blocks to the callback, which only adds up their sizes. No
// disk write is timed, and the "bytes" counter keeps the size from the last iteration.
void BM_SaveCollated(benchmark::State& state) {
    const CellTable table = Loaded(static_cast<std::size_t>(state.range(0)), true);
    for (auto _ : state) {
        std::size_t bytes = 0;
        WriteTabText(table, [&](std::string_view block) { bytes += block.size(); });
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Uses the same size-summing sink as BM_SaveCollated, so the two differ only in the writer. A
// fresh ExportReport each iteration keeps reports from piling up across runs.
void BM_ExportCollatedJlcBom(benchmark::State& state) {
    const CellTable table = Loaded(static_cast<std::size_t>(state.range(0)), true);
    const ExportOptions options = JlcBom();
    for (auto _ : state) {
        std::size_t bytes = 0;
        ExportReport report;
        benchmark::DoNotOptimize(WriteExportCsv(
            table, options, SpreadsheetOptions{},
            [&](std::string_view block) { bytes += block.size(); }, report));
        benchmark::DoNotOptimize(bytes);
        state.counters["bytes"] = static_cast<double>(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Writes a real file in the temporary folder, replaced on each iteration and removed once timing
// ends.
void BM_SaveWorkbook(benchmark::State& state) {
    const CellTable table = Loaded(static_cast<std::size_t>(state.range(0)), false);
    const std::string path =
        (std::filesystem::temp_directory_path() / "tallovar-bench-export.xlsx").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveTableWorkbook(table, path));
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_SaveCollated)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCollatedJlcBom)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
// Iterations(1) limits this to a single timed write of 100,000 rows.
BENCHMARK(BM_SaveWorkbook)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
