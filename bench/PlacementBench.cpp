// The placement reader, Import Placement and Check Against Placement: as many
// records as the generated list has rows (25,000 to 200,000), to show that
// each grows linearly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PartsListGenerator.h"
#include "core/placement/PlacementCheck.h"
#include "core/placement/PlacementImport.h"
#include "core/table/CellTable.h"
#include "core/text/Text.h"

namespace {

using namespace tallovar;

constexpr std::uint64_t kPlacementSeed = 11;

// An ASCII position file with one record per list row, in a shuffled-looking
// order (a stride through the list), a quarter spelt in lower case and every
// 20th a reference the list lacks.
std::string PlacementText(std::size_t rows) {
    const std::string list = bench::GeneratePartsList(rows);
    std::vector<std::string_view> references;
    ForEachLine(list, [&](std::string_view line) {
        references.push_back(line.substr(0, line.find('\t')));
    });
    bench::SplitMix64 random(kPlacementSeed);
    std::string text =
        "### Footprint positions - generated ###\n## Unit = mm, Angle = deg.\n"
        "# Ref     Val       Package                PosX       PosY       Rot  Side\n";
    char record[160];
    const std::size_t stride = 7919;  // a prime: visits every row once
    for (std::size_t i = 0; i < references.size(); ++i) {
        std::string reference(references[(i * stride) % references.size()]);
        if (i % 20 == 19) reference = "TP" + std::to_string(i);
        if (random.Below(4) == 0)
            for (char& ch : reference)
                ch = AsciiLower(ch);
        std::snprintf(
            record, sizeof record, "%-9s %-9s %-22s %9.4f %10.4f %9.4f  %s\n", reference.c_str(),
            "10k", "R_0603_1608Metric", static_cast<double>(random.Below(100000)) / 1000.0,
            static_cast<double>(random.Below(100000)) / 1000.0,
            static_cast<double>(random.Below(4) * 90), random.Below(2) ? "top" : "bottom");
        text += record;
    }
    return text + "## End\n";
}

void BM_ReadPlacementText(benchmark::State& state) {
    const std::string text = PlacementText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlacementText(text, "board.pos").records.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Importing the same records again writes the same four columns.
void BM_ImportPlacement(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const CellTable table = bench::PastedPartsList(rows);
    const PlacementFile file = ReadPlacementText(PlacementText(rows), "board.pos");
    for (auto _ : state) {
        state.PauseTiming();
        CellTable work = table;  // shares the rows: a handle a row
        state.ResumeTiming();
        PlacementImportReport report;
        ImportPlacement(work, file, 0, PlacementUnits::Millimetres, report);
        benchmark::DoNotOptimize(report.placed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CheckAgainstPlacement(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const CellTable table = bench::PastedPartsList(rows);
    const std::vector<PlacementFile> files = {ReadPlacementText(PlacementText(rows), "board.pos")};
    for (auto _ : state) {
        const PlacementCheckReport report =
            CheckAgainstPlacement(table, PlacementCheckOptions{.refColumn = 0}, files);
        benchmark::DoNotOptimize(report.listOnly.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReadPlacementText)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlacement)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAgainstPlacement)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);
