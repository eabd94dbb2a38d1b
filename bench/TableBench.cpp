// Load, collate and save of generated parts lists of 10,000 to 1,000,000 rows.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PartsListGenerator.h"
#include "core/collate/Collate.h"
#include "core/collate/CollateGroups.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"
#include "tests/support/CraftedKeys.h"

namespace {

using namespace tallovar;

bench::SizedFiles& Files() {
    static bench::SizedFiles files(".tab",
                                   [](std::size_t rows) { return bench::GeneratePartsList(rows); });
    return files;
}

CellTable LoadedTable(std::size_t rows) {
    CellTable table;
    ClearGrid(table);
    (void)LoadTabFile(table, Files().PathFor(rows));
    return table;
}

void BM_LoadTabFile(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string& path = Files().PathFor(rows);
    for (auto _ : state) {
        CellTable table;
        ClearGrid(table);
        benchmark::DoNotOptimize(LoadTabFile(table, path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_Collate(benchmark::State& state) {
    const ColumnOptions options = bench::PartsListOptions();
    for (auto _ : state) {
        // Each run collates a freshly opened table, laid out in memory as
        // opening a file lays it out.
        state.PauseTiming();
        CellTable table = LoadedTable(static_cast<std::size_t>(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(Collate(table, options));
        state.PauseTiming();
        table = CellTable();  // freeing the copy is not part of the collate
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The list named by TALLOVAR_BENCH_LIST, or nothing (the benchmark then
// skips with an error).
const char* SideBySideList(benchmark::State& state) {
    const char* path = std::getenv("TALLOVAR_BENCH_LIST");
    if (path == nullptr) state.SkipWithError("TALLOVAR_BENCH_LIST names no list");
    return path;
}

// The side-by-side job: grouped by column 1, lines whose column 3 holds NF
// dropped.
const ColumnOptions kSideBySideJob{
    .CompRefIndex = 0, .SortIndex = 1, .DoSkip = true, .SkipIndex = 3, .Criteria = "NF"};

// The list named by TALLOVAR_BENCH_LIST (one the side-by-side benchmark
// made), opened and collated as the side-by-side job does it: grouped by
// column 1, lines whose column 3 holds NF dropped. Phase by phase, for
// profiling that job.
void BM_SideBySideList(benchmark::State& state) {
    const char* path = SideBySideList(state);
    if (path == nullptr) return;
    const ColumnOptions options = kSideBySideJob;
    const bool collate = state.range(0) != 0;
    for (auto _ : state) {
        CellTable table;
        ClearGrid(table);
        if (collate) state.PauseTiming();
        benchmark::DoNotOptimize(LoadTabFile(table, path));
        if (collate) {
            state.ResumeTiming();
            benchmark::DoNotOptimize(Collate(table, options));
        }
        state.PauseTiming();
        table = CellTable();  // freeing is not part of either
        state.ResumeTiming();
    }
}

// The skip and group pass alone of the side-by-side job on the list named by
// TALLOVAR_BENCH_LIST, in one pass from the front (range(0) 0) or in two
// halves at once (1), for the group index's look-ups.
void BM_SideBySideGrouping(benchmark::State& state) {
    const char* path = SideBySideList(state);
    if (path == nullptr) return;
    const ColumnOptions options = kSideBySideJob;
    CellTable table;
    ClearGrid(table);
    (void)LoadTabFile(table, path);
    const std::size_t halvesFrom = state.range(0) != 0 ? 0 : static_cast<std::size_t>(-1);
    for (auto _ : state)
        benchmark::DoNotOptimize(GroupCollateRows(table, options, true, 1, halvesFrom));
    state.SetItemsProcessed(state.iterations() * table.RowCount());
}

// A collate of rows whose keys all differ: keys crafted against a fixed hash
// (range(1) 1) against the candidates they were picked from, in order (0). With the index's hash
// keyed at random both take the same time; the fixed hash took minutes on the crafted ones.
void BM_CollateCraftedKeys(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> keys;
    if (state.range(1) != 0) {
        keys = testing::KeysCrowdingAFixedHash(rows);
    } else {
        for (std::size_t i = 0; i < rows; ++i)
            keys.push_back(testing::CandidateKey(i));
    }
    const ColumnOptions options{.CompRefIndex = 0, .SortIndex = 1};
    for (auto _ : state) {
        state.PauseTiming();
        CellTable table(2, static_cast<int>(rows) + 1);
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string_view cells[] = {"R", keys[i]};
            table.AssignRow(static_cast<int>(i) + 1, cells);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(Collate(table, options));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveTabFile(benchmark::State& state) {
    const CellTable table = LoadedTable(static_cast<std::size_t>(state.range(0)));
    const std::string path = Files().Folder() + "/saved.tab";
    for (auto _ : state)
        SaveTabFile(table, path);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LoadTabFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySideList)->ArgName("collate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SideBySideGrouping)->ArgName("halves")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollateCraftedKeys)
    ->ArgNames({"rows", "crafted"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTabFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
