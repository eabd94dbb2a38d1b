// Load, collate and save of generated parts lists of 10,000 to 1,000,000 rows.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/PartsListGenerator.h"
#include "core/CellTable.h"
#include "core/Collate.h"
#include "core/TabFile.h"

namespace {

using namespace tallovar;

// One generated file per size, written once and removed at exit.
class ListFiles {
  public:
    ~ListFiles() {
        for (const auto& [rows, path] : paths_)
            std::remove(path.c_str());
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    const std::string& PathFor(std::size_t rows) {
        auto found = paths_.find(rows);
        if (found != paths_.end()) return found->second;
        if (folder_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tallovar-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        }
        const std::string path = folder_ + "/parts-" + std::to_string(rows) + ".tab";
        const std::string text = bench::GeneratePartsList(rows);
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return paths_.emplace(rows, path).first->second;
    }
    [[nodiscard]] std::string Folder() const { return folder_; }

  private:
    std::string folder_;
    std::map<std::size_t, std::string> paths_;
};

ListFiles& Files() {
    static ListFiles files;
    return files;
}

CellTable LoadedTable(std::size_t rows, int& lastCol) {
    CellTable table;
    ClearGrid(table, lastCol);
    (void)LoadTabFile(table, lastCol, Files().PathFor(rows));
    return table;
}

void BM_LoadTabFile(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string& path = Files().PathFor(rows);
    for (auto _ : state) {
        CellTable table;
        int lastCol = 0;
        ClearGrid(table, lastCol);
        benchmark::DoNotOptimize(LoadTabFile(table, lastCol, path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_Collate(benchmark::State& state) {
    int lastCol = 0;
    const CellTable loaded = LoadedTable(static_cast<std::size_t>(state.range(0)), lastCol);
    const ColumnOptions options = bench::PartsListOptions();
    for (auto _ : state) {
        state.PauseTiming();
        CellTable table = loaded;
        int workLastCol = lastCol;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Collate(table, workLastCol, options));
        state.PauseTiming();
        table = CellTable();  // freeing the copy is not part of the collate
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveTabFile(benchmark::State& state) {
    int lastCol = 0;
    const CellTable table = LoadedTable(static_cast<std::size_t>(state.range(0)), lastCol);
    const std::string path = Files().Folder() + "/saved.tab";
    for (auto _ : state)
        SaveTabFile(table, path);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LoadTabFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTabFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
