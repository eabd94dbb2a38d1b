// The collate with options, the placement check and the placement import on keys and references
// crafted against a fixed hash (crafted:1) against as many ordinary ones, the
// candidates they were picked from (crafted:0). With every lookup by text
// keyed at random both take the same time.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/placement/PlacementCheck.h"
#include "core/placement/PlacementImport.h"
#include "core/table/CellTable.h"
#include "tests/support/CraftedKeys.h"

namespace {

using namespace tallovar;

std::vector<std::string> Keys(std::size_t count, bool crafted, bool groupHash) {
    if (crafted)
        return groupHash ? testing::KeysCrowdingAFixedKeyHash(count)
                         : testing::KeysCrowdingAFixedHash(count);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i)
        keys.push_back(testing::CandidateKey(i));
    return keys;
}

// range(0) rows, each a reference and a key of its own: every key a group,
// every reference looked up once for doubles.
void BM_BomCraftedKeys(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const bool crafted = state.range(1) != 0;
    const std::vector<std::string> refs = Keys(rows, crafted, false);
    const std::vector<std::string> keys = Keys(rows, crafted, true);
    const CollateOptions options{.keyColumns = {1}, .refColumn = 0};
    for (auto _ : state) {
        state.PauseTiming();
        CellTable table(2, static_cast<int>(rows) + 1);
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string_view cells[] = {refs[i], keys[i]};
            table.AssignRow(static_cast<int>(i) + 1, cells);
        }
        CollateReport report;
        state.ResumeTiming();
        benchmark::DoNotOptimize(CollateWithOptions(table, options, report));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A list of rows references, one a row, and a file placing each of them
// (in capitals when asked).
struct ListAndFile {
    CellTable table;
    PlacementFile file;
};

ListAndFile CraftedListAndFile(std::size_t rows, bool crafted, bool capitals) {
    const std::vector<std::string> refs = Keys(rows, crafted, false);
    ListAndFile out{CellTable(1, static_cast<int>(rows) + 1), {}};
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string_view cells[] = {refs[i]};
        out.table.AssignRow(static_cast<int>(i) + 1, cells);
        PlacementRecord record;
        record.reference = refs[i];
        if (capitals)
            for (char& ch : record.reference)
                ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        out.file.records.push_back(record);
    }
    return out;
}

// range(0) references in the list and as many placements.
void BM_PlacementCheckCraftedKeys(benchmark::State& state) {
    const ListAndFile input =
        CraftedListAndFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0, false);
    const std::vector<PlacementFile> files{input.file};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CheckAgainstPlacement(input.table, PlacementCheckOptions{.refColumn = 0}, files));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// range(0) rows of a reference each and as many placements, in capitals.
void BM_PlacementImportCraftedKeys(benchmark::State& state) {
    const ListAndFile input =
        CraftedListAndFile(static_cast<std::size_t>(state.range(0)), state.range(1) != 0, true);
    for (auto _ : state) {
        state.PauseTiming();
        CellTable work = input.table;
        state.ResumeTiming();
        PlacementImportReport report;
        ImportPlacement(work, input.file, 0, PlacementUnits::Millimetres, report);
        benchmark::DoNotOptimize(report.placed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_BomCraftedKeys)
    ->ArgNames({"rows", "crafted"})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacementCheckCraftedKeys)
    ->ArgNames({"rows", "crafted"})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacementImportCraftedKeys)
    ->ArgNames({"rows", "crafted"})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);
