#include "core/collate/Collate.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/collate/CollateGroups.h"
#include "core/collate/KeptRows.h"
#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// What a stored cell costs at the least: its end (4 bytes) and one byte.
constexpr double kBytesPerFilledCell = 5;

using Group = CollateGroup;
using RowGroups = CollateGroups;

// The rows a collate stands for: each group's rows and each row without a key.
int RowsKept(const RowGroups& rows, int firstRow) {
    int kept = 0;
    for (const Group& group : rows.groups)
        kept += group.count;
    for (auto r = static_cast<std::size_t>(firstRow); r < rows.groupOf.size(); ++r)
        if (rows.keep[r] && rows.groupOf[r] == kNoGroup) ++kept;
    return kept;
}

int FilledRows(const CellTable& table, int firstRow) {
    int filled = 0;
    for (int r = firstRow; r < table.RowCount(); ++r)
        if (!IsBlank(table.RowCells(r).Text())) ++filled;
    return filled;
}

void CountCollate(CommandOutcome& outcome, int rowsIn, const RowGroups& rows, int firstRow) {
    const auto groups = static_cast<long long>(rows.groups.size());
    const long long skipped = rowsIn - RowsKept(rows, firstRow);
    outcome.SetCount("rowsIn", rowsIn);
    outcome.SetCount("groups", groups);
    outcome.SetCount("rowsSkipped", skipped);
    outcome.summary = "Collated " + std::to_string(rowsIn) + " rows into " +
                      std::to_string(groups) + " groups, " + std::to_string(skipped) +
                      " rows skipped";
}

// Runs first on this thread and second beside it on another, on a big table;
// one after the other without a thread to be had.
template <typename First, typename Second>
void RunBeside(bool big, First first, Second second) {
    std::future<void> secondDone;
    if (big) {
        try {
            secondDone = std::async(std::launch::async, second);
        } catch (const std::system_error&) {
            big = false;
        }
    }
    // Should first throw, the future waits for second as it goes.
    first();
    if (big)
        secondDone.get();
    else
        second();
}

}  // namespace

std::optional<std::string> Collate(CellTable& table, const ColumnOptions& options,
                                   CommandOutcome* outcome) {
    // A header row stays first; it is neither grouped nor counted.
    const bool header = table.FirstRowIsHeader() && table.RowCount() > 1;
    const int firstRow = header ? 2 : 1;
    const int rowsIn = outcome != nullptr ? FilledRows(table, firstRow) : 0;
    const int refCol = options.CompRefIndex;
    const int rowCount = table.RowCount();
    const int colCount = table.ColCount();
    // Without room for them in the table, the references are not joined.
    const bool joinRefs = refCol < colCount;
    const RowGroups rows = GroupCollateRows(table, options, joinRefs, firstRow);
    const LargeVector<std::uint8_t>& keep = rows.keep;

    // Everything that could stop the collate is known before the table changes:
    // too few rows, a result too big to hold, a row too long to store, and
    // whether the last column needs room to move into.
    const auto keptCount = static_cast<int>(std::count(keep.begin(), keep.end(), 1));
    if (keptCount - (header ? 1 : 0) < 2) {
        std::string refusal = "Can't sort less than two lines";
        if (outcome != nullptr) outcome->refusal = refusal;
        return refusal;
    }
    // Every kept row fills all its columns (an empty cell comes back as a
    // space), so a few rows of a very wide table can need more memory than
    // is left: refuse rather than be killed half-way.
    if (!FitsInAvailableMemory(static_cast<double>(keptCount) * colCount * kBytesPerFilledCell))
        throw std::bad_alloc();

    // Most kept rows are written as lines while the reference lists are
    // joined beside them; the lists then go into the lines.
    std::optional<CollateReferenceLists> refLists;
    const auto joinLists = [&] {
        if (joinRefs) refLists.emplace(table, refCol, rows);
    };
    std::optional<KeptRowLines> lines;
    if (KeptRowLines::Fit(colCount)) {
        lines.emplace(table, rows, colCount, joinRefs ? refCol : -1, header,
                      static_cast<std::size_t>(keptCount));
        RunBeside(
            rows.groupOf.size() >= kGroupInHalvesFrom, [&] { lines->Write(); }, joinLists);
        // A list with a tab or a line break in it: every row takes its cells.
        if (refLists && !refLists->FitInLines()) lines.reset();
    } else {
        joinLists();
    }
    auto refsOf = [&](int r) -> std::optional<std::string_view> {
        return refLists ? refLists->OfRow(rows, r) : std::nullopt;
    };
    KeptRowCells kept(table, colCount, refCol);
    bool lastColumnUsed = false;
    for (int r = 1, k = 0; r < rowCount && !lastColumnUsed; ++r) {
        if (!keep[static_cast<std::size_t>(r)]) continue;
        const auto line = static_cast<std::size_t>(k++);
        lastColumnUsed = lines && lines->Has(line) ? lines->FillsLastColumn(line, refsOf(r))
                                                   : kept.FillsLastColumn(r, refsOf(r));
    }

    // The new rows are built beside the table, each group's quantity in
    // column 0, and put in at the end.
    const int newColCount = lastColumnUsed ? colCount + 1 : colCount;
    const auto limit = static_cast<std::size_t>(newColCount);
    const RowArena::Hold arena = RowArena::Create();
    if (lines) lines->HandTo(*arena);
    RowList result;
    result.reserve(static_cast<std::size_t>(keptCount) + 1);  // + the header row, put in later
    int newLastCol = 0;
    QuantityText quantity;
    for (int r = 1, k = 0; r < rowCount; ++r) {
        if (!keep[static_cast<std::size_t>(r)]) continue;
        const auto line = static_cast<std::size_t>(k++);
        if (lines && lines->Has(line)) {
            const char* text = lines->Finish(line, refsOf(r), lastColumnUsed, newLastCol);
            CellRow& row = result.emplace_back();
            if (text != nullptr) row.AssignView(text, *arena);
            continue;
        }
        std::vector<std::string_view>& cells = kept.Build(r, refsOf(r));
        cells[0] = KeptRowQuantity(rows, r, header, quantity);
        for (std::size_t c = std::min(cells.size(), limit); c-- > 1;) {
            if (!IsBlank(cells[c])) {
                newLastCol = std::max(newLastCol, static_cast<int>(c));
                break;
            }
        }
        result.emplace_back().AssignInArena(cells, limit, *arena);
    }

    PutCollatedRows(table, newColCount, std::move(result));
    table.SetLastCol(newLastCol);
    table.SetPlacementCol(-1);
    if (outcome != nullptr) CountCollate(*outcome, rowsIn, rows, firstRow);
    return std::nullopt;
}

void PutCollatedRows(CellTable& table, int colCount, RowList rows) {
    table.SetColCount(colCount);
    table.ReplaceDataRows(std::move(rows));
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(colCount));
    labels.emplace_back();
    for (int c = 1; c < colCount; ++c)
        labels.push_back(std::to_string(c - 1));
    const std::vector<std::string_view> header(labels.begin(), labels.end());
    table.AssignRow(0, header);
    table.SetSelection(GridRect{0, 1, 0, 1});
}

}  // namespace tallovar
