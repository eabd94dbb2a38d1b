#pragma once
// Everything a command can change in a table, captured so that tests can say
// "nothing changed" in one comparison, and small helpers that build tables.

#include <initializer_list>
#include <string>
#include <vector>

#include "TableState.h"
#include "core/CellTable.h"

namespace tallovar::testing {

// The whole state as one text: equal texts mean equal tables, and a failing
// comparison shows where they differ.
using TableSnapshot = std::string;

inline TableSnapshot Snapshot(const CellTable& table, int lastCol) {
    return TableState(table, lastCol);
}

// Writes the given cells into row, from column 0.
inline void SetRow(CellTable& table, int row, std::initializer_list<std::string> cells) {
    int c = 0;
    for (const std::string& cell : cells)
        table.SetCell(c++, row, cell);
}

// The cells of row from column 0 up to its last non-empty one.
inline std::vector<std::string> RowCells(const CellTable& table, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < table.ColCount(); ++c)
        cells.emplace_back(table.CellView(c, row));
    while (!cells.empty() && cells.back().empty())
        cells.pop_back();
    return cells;
}

}  // namespace tallovar::testing
