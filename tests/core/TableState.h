#pragma once
// The whole visible state of a table as one text, so that a test can compare
// two tables with EXPECT_EQ and see where they differ.

#include <string>
#include <vector>

#include "core/CellTable.h"

namespace tallovar::testing {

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

inline std::string TableState(const CellTable& table, int lastCol) {
    // Appended piece by piece: GCC 12 warns falsely on "text" + std::string.
    std::string out;
    auto add = [&out](std::string_view piece) { out.append(piece); };
    auto number = [&out](int value) { out.append(std::to_string(value)); };
    add("cols ");
    number(table.ColCount());
    add(", rows ");
    number(table.RowCount());
    add(", lastCol ");
    number(lastCol);
    add(", anchor ");
    number(table.Anchor().Col);
    add(":");
    number(table.Anchor().Row);
    add(", current ");
    number(table.Current().Col);
    add(":");
    number(table.Current().Row);
    add("\nwidths");
    for (int c = 0; c < table.ColCount(); ++c) {
        add(" ");
        number(table.ColWidth(c));
    }
    add("\n");
    for (int r = 0; r < table.RowCount(); ++r) {
        number(r);
        add(" (h");
        number(table.RowHeight(r));
        add("):");
        int last = table.ColCount() - 1;
        while (last >= 0 && table.CellView(last, r).empty())
            --last;
        for (int c = 0; c <= last; ++c) {
            add(" ");
            add(Quoted(table.CellView(c, r)));
        }
        add("\n");
    }
    return out;
}

// Builds a table of the given size whose data rows start with the given cells.
inline CellTable TableWithRows(int colCount, const std::vector<std::vector<std::string>>& rows,
                               int rowCount = -1) {
    CellTable table(colCount, rowCount < 0 ? static_cast<int>(rows.size()) + 1 : rowCount);
    int lastCol = 0;
    ClearGrid(table, lastCol);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    return table;
}

}  // namespace tallovar::testing
