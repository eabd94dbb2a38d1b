#pragma once
// Everything a command can change in a table, captured so that tests can say
// "nothing changed" in one comparison, and small helpers that build tables.

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/CellTable.h"

namespace tallovar::testing {

struct TableSnapshot {
    int ColCount = 0;
    int RowCount = 0;
    int LastCol = 0;
    GridCoord Anchor;
    GridCoord Current;
    std::vector<std::vector<std::string>> Cells;  // [row][col]
    std::vector<int> RowHeights;
    std::vector<int> ColWidths;
    friend bool operator==(const TableSnapshot&, const TableSnapshot&) = default;
};

inline TableSnapshot Snapshot(const CellTable& table, int lastCol) {
    TableSnapshot shot;
    shot.ColCount = table.ColCount();
    shot.RowCount = table.RowCount();
    shot.LastCol = lastCol;
    shot.Anchor = table.Anchor();
    shot.Current = table.Current();
    for (int r = 0; r < table.RowCount(); ++r) {
        std::vector<std::string>& row = shot.Cells.emplace_back();
        for (int c = 0; c < table.ColCount(); ++c)
            row.emplace_back(table.CellView(c, r));
        shot.RowHeights.push_back(table.RowHeight(r));
    }
    for (int c = 0; c < table.ColCount(); ++c)
        shot.ColWidths.push_back(table.ColWidth(c));
    return shot;
}

inline std::ostream& operator<<(std::ostream& out, const TableSnapshot& shot) {
    out << "{cols " << shot.ColCount << ", rows " << shot.RowCount << ", lastCol " << shot.LastCol
        << ", anchor " << shot.Anchor.Col << ',' << shot.Anchor.Row << ", current "
        << shot.Current.Col << ',' << shot.Current.Row << "}";
    return out;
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
