// What the window's undo history costs on a generated 1,000,000-line parts
// list: 20 steps of one-cell edits (the rows shared with the table), 20 steps
// of whole-table commands (a collate, then re-opening the list, each step
// holding a table the window has let go of), and the recovery file written at
// close. Memory is what the history holds by its own account (Bytes) and the
// growth of the process's resident memory over the 20 steps.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/window/RecoveryFile.h"
#include "app/window/UndoHistory.h"
#include "bench/PartsListGenerator.h"
#include "core/collate/Collate.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"

namespace {

using namespace tallovar;

constexpr std::size_t kLines = 1000000;
constexpr int kSteps = 20;

const std::string& ListFile() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "tallovar-undo-bench.tab").string();
        const std::string text = bench::GeneratePartsList(kLines);
        std::ofstream(file, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return file;
    }();
    return path;
}

double ResidentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

struct Loaded {
    CellTable table;
};

void Load(Loaded& loaded) {
    ClearGrid(loaded.table);
    (void)LoadTabFile(loaded.table, ListFile());
}

// One step as the window takes it: the state before, the command, the check
// that something changed, the push.
template <typename Command>
void Step(UndoHistory& history, Loaded& loaded, Command&& command) {
    UndoState before{loaded.table.Contents()};
    command();
    if (!loaded.table.Holds(before.Table)) history.Push("step", std::move(before), loaded.table);
}

void Report(benchmark::State& state, const UndoHistory& history, const CellTable& table,
            double residentBefore) {
    state.counters["steps"] = static_cast<double>(history.UndoSteps());
    state.counters["history_MB"] = static_cast<double>(history.Bytes(table)) / 1048576.0;
    state.counters["rss_growth_MB"] = ResidentMegabytes() - residentBefore;
}

void BM_TwentyCellEditSteps(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Loaded loaded;
        Load(loaded);
        UndoHistory history;
        const double resident = ResidentMegabytes();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            Step(history, loaded, [&] { loaded.table.SetCell(1, 1 + i * 40000, "4k7"); });
        state.PauseTiming();
        Report(state, history, loaded.table, resident);
        state.ResumeTiming();
    }
}

void BM_TwentyWholeTableSteps(benchmark::State& state) {
    const ColumnOptions options = bench::PartsListOptions();
    for (auto _ : state) {
        state.PauseTiming();
        Loaded loaded;
        Load(loaded);
        UndoHistory history;
        const double resident = ResidentMegabytes();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            if (i % 2 == 0)
                Step(history, loaded, [&] { (void)Collate(loaded.table, options); });
            else
                Step(history, loaded, [&] { Load(loaded); });
        }
        state.PauseTiming();
        Report(state, history, loaded.table, resident);
        state.ResumeTiming();
    }
}

// The commands alone, for the difference the history makes.
void BM_TwentyWholeTableCommandsWithoutHistory(benchmark::State& state) {
    const ColumnOptions options = bench::PartsListOptions();
    for (auto _ : state) {
        state.PauseTiming();
        Loaded loaded;
        Load(loaded);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            if (i % 2 == 0)
                (void)Collate(loaded.table, options);
            else
                Load(loaded);
        }
    }
}

// What closing the window with the list open adds: the recovery file.
void BM_WriteRecoveryFile(benchmark::State& state) {
    Loaded loaded;
    Load(loaded);
    const std::string path =
        (std::filesystem::temp_directory_path() / "tallovar-undo-bench-recovery/Recovery.tab")
            .string();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteRecoveryFile(loaded.table, path));
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace

BENCHMARK(BM_TwentyCellEditSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TwentyWholeTableSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TwentyWholeTableCommandsWithoutHistory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteRecoveryFile)->Unit(benchmark::kMillisecond)->Iterations(5);
