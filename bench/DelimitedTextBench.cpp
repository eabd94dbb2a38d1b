// The delimited-text import of generated parts lists of 10,000 to 1,000,000
// rows written as fully quoted CSV (every field in quotes, CR LF), read from a
// file in pieces and from bytes in memory, and the CSV export. BM_LoadTabFile
// (TableBench.cpp) loads the same rows from the tab-delimited twin.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/PartsListGenerator.h"
#include "core/CellTable.h"
#include "core/CsvWriter.h"
#include "core/DelimitedText.h"
#include "core/FileIO.h"
#include "core/Text.h"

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

// One file per size, written once and removed at exit.
class CsvFiles {
  public:
    ~CsvFiles() {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    const std::string& PathFor(std::size_t rows) {
        auto found = paths_.find(rows);
        if (found != paths_.end()) return found->second;
        if (folder_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tallovar-csv-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        }
        const std::string path = folder_ + "/parts-" + std::to_string(rows) + ".csv";
        const std::string text = QuotedCsv(rows);
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return paths_.emplace(rows, path).first->second;
    }
    [[nodiscard]] const std::string& Folder() const { return folder_; }

  private:
    std::string folder_;
    std::map<std::size_t, std::string> paths_;
};

CsvFiles& Files() {
    static CsvFiles files;
    return files;
}

void BM_ImportDelimitedFile(benchmark::State& state) {
    const std::string& path = Files().PathFor(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CellTable table;
        int lastCol = 0;
        ClearGrid(table, lastCol);
        DelimitedTextSummary summary;
        benchmark::DoNotOptimize(ImportDelimitedFile(table, lastCol, path, {}, summary));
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
        int lastCol = 0;
        ClearGrid(table, lastCol);
        state.ResumeTiming();
        DelimitedTextSummary summary;
        benchmark::DoNotOptimize(ImportDelimitedText(table, lastCol, std::move(copy), {}, summary));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_SaveCsvFile(benchmark::State& state) {
    const std::string& path = Files().PathFor(static_cast<std::size_t>(state.range(0)));
    CellTable table;
    int lastCol = 0;
    DelimitedTextSummary summary;
    (void)ImportDelimitedFile(table, lastCol, path, {}, summary);
    const std::string out = Files().Folder() + "/saved.csv";
    for (auto _ : state)
        SaveCsvFile(table, lastCol, CsvSeparator::Comma, out);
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
