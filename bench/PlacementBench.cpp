// The placement reader, Import Placement and Check Against Placement: as many
// records as the generated list has rows (25,000 to 200,000), to show that
// each grows linearly; and the inputs that once grew faster (a report with a
// wide header, reference cells holding ranges) at 1x, 2x and 4x.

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

// A space-aligned report whose header names range(0) columns (reference, X
// and Y first) above range(0) lines of three words each.
void BM_ReadSpaceAlignedWideHeader(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::string text = "Placement report\n\nRef PosX PosY";
    for (std::size_t c = 3; c < count; ++c) {
        text += " c";
        text += std::to_string(c);
    }
    text += '\n';
    for (std::size_t i = 0; i < count; ++i) {
        text += 'R';
        text += std::to_string(i);
        text += " 1.5 2.5\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlacementText(text, "report.txt").records.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// range(0) reference cells, each a range of 10,000 references.
CellTable RangeCells(std::size_t rows) {
    CellTable table(1, static_cast<int>(rows) + 1);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string prefix{'P', static_cast<char>('A' + i % 26),
                                 static_cast<char>('A' + i / 26 % 26)};
        std::string cell = prefix;
        cell += "1-";
        cell += prefix;
        cell += "10000";
        const std::string_view cells[] = {cell};
        table.AssignRow(static_cast<int>(i) + 1, cells);
    }
    return table;
}

// The check writes every range out: range(0) x 10,000 references.
void BM_CheckPlacementRanges(benchmark::State& state) {
    const CellTable table = RangeCells(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CheckAgainstPlacement(table, PlacementCheckOptions{.refColumn = 0}, {}).listReferences);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 10000);
}

// The import tells each range cell from one reference without writing it out.
void BM_ImportPlacementRangeCells(benchmark::State& state) {
    const CellTable table = RangeCells(static_cast<std::size_t>(state.range(0)));
    PlacementFile file;
    PlacementRecord record;
    record.reference = "PAA1";
    file.records.push_back(record);
    for (auto _ : state) {
        state.PauseTiming();
        CellTable work = table;
        state.ResumeTiming();
        PlacementImportReport report;
        ImportPlacement(work, file, 0, PlacementUnits::Millimetres, report);
        benchmark::DoNotOptimize(report.severalReferenceRows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReadSpaceAlignedWideHeader)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckPlacementRanges)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlacementRangeCells)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);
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
