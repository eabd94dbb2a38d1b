#pragma once
// Everything a command can change in a table (counts, cells, sizes,
// selection, LastCol), captured so that a test can say "nothing changed" or
// "these two agree" in one comparison, with text that shows where they differ;
// and small helpers that build tables.

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellTable.h"

namespace tallovar::testing {

// Rows keep their cells up to the last non-empty one, so a wide sparse table
// costs what its text costs.
struct TableSnapshot {
    int colCount = 0;
    int rowCount = 0;
    int lastCol = 0;
    GridCoord anchor;
    GridCoord current;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> heights;
    std::vector<int> widths;

    friend bool operator==(const TableSnapshot&, const TableSnapshot&) = default;
};

inline TableSnapshot Capture(const CellTable& table) {
    TableSnapshot snap;
    snap.colCount = table.ColCount();
    snap.rowCount = table.RowCount();
    snap.lastCol = table.LastCol();
    snap.anchor = table.Anchor();
    snap.current = table.Current();
    snap.rows.resize(static_cast<std::size_t>(table.RowCount()));
    for (int r = 0; r < table.RowCount(); ++r) {
        const CellRow& row = table.RowCells(r);
        auto& cells = snap.rows[static_cast<std::size_t>(r)];
        const int stored = static_cast<int>(
            std::min<std::size_t>(row.StoredCount(), static_cast<std::size_t>(table.ColCount())));
        for (int c = 0; c < stored; ++c)
            cells.emplace_back(table.CellView(c, r));
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        snap.heights.push_back(table.RowHeight(r));
    }
    for (int c = 0; c < table.ColCount(); ++c)
        snap.widths.push_back(table.ColWidth(c));
    return snap;
}

// Bytes outside printable ASCII, quotes and backslashes as \xNN.
inline std::string Quoted(std::string_view text) {
    std::string out(1, '"');
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte >= 127 || ch == '"' || ch == '\\') {
            static const char* const kHex = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += ch;
        }
    }
    out.push_back('"');
    return out;
}

// The whole state as one text: equal texts mean equal tables, and a failing
// EXPECT_EQ shows where they differ.
inline std::string Describe(const TableSnapshot& snap) {
    // Appended piece by piece: GCC 12 warns falsely on "text" + std::string.
    std::string out;
    auto add = [&out](std::string_view piece) { out.append(piece); };
    auto number = [&out](int value) { out.append(std::to_string(value)); };
    add("cols ");
    number(snap.colCount);
    add(", rows ");
    number(snap.rowCount);
    add(", lastCol ");
    number(snap.lastCol);
    add(", anchor ");
    number(snap.anchor.Col);
    add(":");
    number(snap.anchor.Row);
    add(", current ");
    number(snap.current.Col);
    add(":");
    number(snap.current.Row);
    add("\nwidths");
    for (const int width : snap.widths) {
        add(" ");
        number(width);
    }
    add("\n");
    for (std::size_t r = 0; r < snap.rows.size(); ++r) {
        number(static_cast<int>(r));
        add(" (h");
        number(snap.heights[r]);
        add("):");
        for (const std::string& cell : snap.rows[r]) {
            add(" ");
            add(Quoted(cell));
        }
        add("\n");
    }
    return out;
}

inline std::string TableState(const CellTable& table) {
    return Describe(Capture(table));
}

// The first place where two snapshots differ, for failure messages that must
// stay short on large tables.
inline std::string Difference(const TableSnapshot& a, const TableSnapshot& b) {
    std::ostringstream out;
    if (a.colCount != b.colCount) out << "colCount " << a.colCount << " vs " << b.colCount << "; ";
    if (a.rowCount != b.rowCount) out << "rowCount " << a.rowCount << " vs " << b.rowCount << "; ";
    if (a.lastCol != b.lastCol) out << "lastCol " << a.lastCol << " vs " << b.lastCol << "; ";
    if (a.anchor != b.anchor || a.current != b.current)
        out << "selection (" << a.anchor.Col << "," << a.anchor.Row << ")-(" << a.current.Col << ","
            << a.current.Row << ") vs (" << b.anchor.Col << "," << b.anchor.Row << ")-("
            << b.current.Col << "," << b.current.Row << "); ";
    if (a.heights != b.heights) out << "row heights differ; ";
    if (a.widths != b.widths) out << "column widths differ; ";
    const std::size_t rows = std::min(a.rows.size(), b.rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        if (a.rows[r] == b.rows[r]) continue;
        const std::size_t cols = std::max(a.rows[r].size(), b.rows[r].size());
        for (std::size_t c = 0; c < cols; ++c) {
            const std::string x = c < a.rows[r].size() ? a.rows[r][c] : std::string();
            const std::string y = c < b.rows[r].size() ? b.rows[r][c] : std::string();
            if (x != y) {
                out << "cell(" << c << ", " << r << ") " << Quoted(x) << " vs " << Quoted(y)
                    << "; ";
                break;
            }
        }
        break;
    }
    return out.str();
}

// Builds a table of the given size whose data rows start with the given cells.
inline CellTable TableWithRows(int colCount, const std::vector<std::vector<std::string>>& rows,
                               int rowCount = -1) {
    CellTable table(colCount, rowCount < 0 ? static_cast<int>(rows.size()) + 1 : rowCount);
    ClearGrid(table);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    return table;
}

// Writes the given cells into row, from column 0.
inline void SetRow(CellTable& table, int row, std::initializer_list<std::string> cells) {
    int c = 0;
    for (const std::string& cell : cells)
        table.SetCell(c++, row, cell);
}

// The window's table after start-up with old content in every data row, a
// taller row, a selection and LastCol past the content: what a load must not
// let show through.
inline CellTable TableWithOldContent() {
    CellTable table;
    ClearGrid(table);
    for (int r = 1; r < table.RowCount(); ++r)
        SetRow(table, r, {"old", "old", "old", "old"});
    table.SetRowHeight(3, 60);
    table.SetSelection(GridRect{1, 2, 3, 4});
    table.SetLastCol(5);
    return table;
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

// Each data row's cells up to its last non-empty one, joined by '|'.
inline std::vector<std::string> DataLines(const CellTable& table) {
    std::vector<std::string> lines;
    for (int r = 1; r < table.RowCount(); ++r) {
        std::string line;
        const std::vector<std::string> cells = RowCells(table, r);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) line += '|';
            line += cells[c];
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tallovar::testing
