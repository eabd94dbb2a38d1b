// The delimited-text import of generated parts lists of 10,000 to 1,000,000
// rows written as fully quoted CSV (every field in quotes, CR LF), read from a
// file in pieces and from bytes in memory, and the CSV export. BM_LoadTabFile
// (TableBench.cpp) loads the same rows from the tab-delimited twin.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/PartsListGenerator.h"
#include "core/io/CsvWriter.h"
#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "core/table/CellTable.h"
#include "core/text/Text.h"

namespace {

using namespace tallovar;

// The generated list with every field quoted and its quotes doubled.
std::string QuotedCsv(std::size_t rows) {
    const std::string tab = bench::GeneratePartsList(rows);
    std::string csv;
    csv.reserve(tab.size() + tab.size() / 4);
    ForEachLine(tab, [&](std::string_view line) {
        csv.push_back('"');
        for (const char ch : line) {
            if (ch == '\t') {
                csv.append("\",\"");
                continue;
            }
            if (ch == '"') csv.push_back('"');
            csv.push_back(ch);
        }
        csv.append("\"\r\n");
    });
    return csv;
}

bench::SizedFiles& Files() {
    static bench::SizedFiles files(".csv", QuotedCsv);
    return files;
}

void BM_ImportDelimitedFile(benchmark::State& state) {
    const std::string& path = Files().PathFor(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CellTable table;
        ClearGrid(table);
        DelimitedTextSummary summary;
        benchmark::DoNotOptimize(ImportDelimitedFile(table, path, {}, summary));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Clipboard text: the bytes are in memory already (their copy is not timed).
void BM_ImportDelimitedText(benchmark::State& state) {
    const std::string bytes =
        ReadWholeFileBytes(Files().PathFor(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = bytes;
        CellTable table;
        ClearGrid(table);
        state.ResumeTiming();
        DelimitedTextSummary summary;
        benchmark::DoNotOptimize(ImportDelimitedText(table, std::move(copy), {}, summary));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_SaveCsvFile(benchmark::State& state) {
    const std::string& path = Files().PathFor(static_cast<std::size_t>(state.range(0)));
    CellTable table;
    DelimitedTextSummary summary;
    (void)ImportDelimitedFile(table, path, {}, summary);
    const std::string out = Files().Folder() + "/saved.csv";
    for (auto _ : state)
        SaveCsvFile(table, CsvSeparator::Comma, out);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(out)));
}

}  // namespace

BENCHMARK(BM_ImportDelimitedFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDelimitedText)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCsvFile)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
