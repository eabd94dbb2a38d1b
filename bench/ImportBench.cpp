// Paste import, module-position import and copy text on generated parts lists
// of 10,000 to 1,000,000 rows.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PartsListGenerator.h"
#include "core/io/CopyText.h"
#include "core/io/PasteImport.h"
#include "core/placement/ModulePositions.h"
#include "core/table/CellTable.h"
#include "core/text/Text.h"

namespace {

using namespace tallovar;

constexpr std::uint64_t kPositionSeed = 7;

// A module-position file for a table of tableRows generated rows: records
// references of every step-th row (spelt in lower case now and then, as
// position files and parts lists often disagree on case), every 20th record a
// reference the list lacks; laid out as the board tools write them.
std::vector<std::string> PositionLines(std::size_t tableRows, std::size_t records) {
    const std::string list = bench::GeneratePartsList(tableRows);
    std::vector<std::string_view> references;
    references.reserve(tableRows);
    ForEachLine(list, [&](std::string_view line) {
        references.push_back(line.substr(0, line.find('\t')));
    });
    bench::SplitMix64 random(kPositionSeed);
    const std::size_t step = tableRows / records;
    std::vector<std::string> lines{
        "### Module positions - generated ###", "## Unit = mm, Angle = deg.",
        "# Ref     Val       Package                PosX       PosY       Rot  Side"};
    char record[160];
    for (std::size_t i = 0; i < records; ++i) {
        std::string reference(references[i * step]);
        if (i % 20 == 19) reference = "TP" + std::to_string(i);
        if (random.Below(4) == 0)
            for (char& ch : reference)
                ch = AsciiLower(ch);
        std::snprintf(
            record, sizeof record, "%-9s %-9s %-22s %9.4f %10.4f %9.4f  %s", reference.c_str(),
            "10k", "R_0603_1608Metric", static_cast<double>(random.Below(100000)) / 1000.0,
            static_cast<double>(random.Below(100000)) / 1000.0,
            static_cast<double>(random.Below(4) * 90), random.Below(2) ? "top" : "bottom");
        lines.emplace_back(record);
    }
    lines.emplace_back("## End");
    return lines;
}

void BM_PasteImport(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string text = bench::GeneratePartsList(rows);
    CellTable table;
    ClearGrid(table);
    for (auto _ : state)
        benchmark::DoNotOptimize(PasteImport(table, text, bench::kValueColumn, false, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// One record per row. Importing the same file again writes the same cells,
// so every iteration does the whole work.
void BM_ImportModulePositions(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    CellTable table = bench::PastedPartsList(rows);
    const std::vector<std::string> records = RecordLines(PositionLines(rows, rows));
    const ColumnOptions options = bench::PartsListOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportModulePositions(table, records, options));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The command as the window runs it: a 10,000-record file read from disk into
// a 100,000-row table.
void BM_ImportModulePositionFile10kInto100k(benchmark::State& state) {
    CellTable table = bench::PastedPartsList(100000);
    std::string folder =
        (std::filesystem::temp_directory_path() / "tallovar-pos-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/board.pos";
    {
        std::ofstream file(path, std::ios::binary);
        for (const std::string& line : PositionLines(100000, 10000))
            file << line << '\n';
    }
    const ColumnOptions options = bench::PartsListOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportModulePositionFile(table, path, options));
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * 10000);
}

// One record of 400,000 fields (a 2.8 MB file) into a small table: its
// cells go into the row in one step, where writing them one by one rebuilt
// the row for each and took minutes.
void BM_ImportRecordWithManyFields(benchmark::State& state) {
    std::string record = "R1 a b c";
    for (int i = 0; i < 400000; ++i)
        record += " f" + std::to_string(i % 10000);
    const std::vector<std::string> lines{record};
    const ColumnOptions options{.CompRefIndex = 0};
    for (auto _ : state) {
        state.PauseTiming();
        CellTable table;
        ClearGrid(table);
        table.SetCell(0, 1, "R1");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ImportModulePositions(table, lines, options));
    }
}

// 200,000 rows share one reference, and each of 200,000 records names it and
// rewrites the reference column of the row it finds, so every record finds
// the next row. A chain walked per record made this quadratic (half a minute).
void BM_ImportRewritingOneReference(benchmark::State& state) {
    constexpr int kRows = 200000;
    const std::vector<std::string> lines(kRows, "R a b Y c");
    const ColumnOptions options{.CompRefIndex = 2};  // the fields land in columns 1 and 2
    for (auto _ : state) {
        state.PauseTiming();
        CellTable table(3, kRows + 1);
        for (int row = 1; row <= kRows; ++row)
            table.SetCell(2, row, "R");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ImportModulePositions(table, lines, options));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Copy of a table pasted from the generated list. With a single selected
// cell (block false): every data row, every one of the 30 columns; otherwise
// the block of the eight used columns over every data row.
void CopyBenchmark(benchmark::State& state, bool block) {
    CellTable table = bench::PastedPartsList(static_cast<std::size_t>(state.range(0)));
    if (block) table.SetSelection(GridRect{0, 1, 7, table.RowCount() - 1});
    std::size_t size = 0;
    for (auto _ : state) {
        const std::optional<std::string> text = CopyText(table);
        size = text ? text->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void BM_CopyWholeTable(benchmark::State& state) {
    CopyBenchmark(state, false);
}
void BM_CopyBlock(benchmark::State& state) {
    CopyBenchmark(state, true);
}

}  // namespace

BENCHMARK(BM_PasteImport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportModulePositions)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportModulePositionFile10kInto100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRecordWithManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRewritingOneReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWholeTable)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBlock)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
