#pragma once
// A plain, slow table that follows the table rules step by step: the targets
// replay an operation on it and compare the outcome with the real table. Rows
// keep their cells up to the last one written, so wide sparse tables stay
// cheap.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/CellTable.h"
#include "fuzz/FuzzSupport.h"

namespace tallovar::fuzz {

class TableModel {
  public:
    explicit TableModel(const TableSnapshot& snap) : s_(snap) {}
    explicit TableModel(const CellTable& table, int lastCol) : s_(Capture(table, lastCol)) {}

    [[nodiscard]] int Cols() const { return s_.colCount; }
    [[nodiscard]] int Rows() const { return s_.rowCount; }
    int& LastCol() { return s_.lastCol; }

    // Reads outside the table, negative indexes included, give the empty text
    // (the callers check the indexes that must fail before they read).
    [[nodiscard]] std::string Cell(long long c, long long r) const {
        if (c < 0 || r < 0 || c >= s_.colCount || r >= s_.rowCount) return {};
        const auto& row = s_.rows[static_cast<std::size_t>(r)];
        return static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)]
                                                        : std::string();
    }

    // Writes outside the table do nothing.
    void SetCell(long long c, long long r, std::string_view text) {
        if (c < 0 || r < 0 || c >= s_.colCount || r >= s_.rowCount) return;
        auto& row = s_.rows[static_cast<std::size_t>(r)];
        if (row.size() <= static_cast<std::size_t>(c)) {
            if (text.empty()) return;
            row.resize(static_cast<std::size_t>(c) + 1);
        }
        row[static_cast<std::size_t>(c)] = std::string(text);
        Normalize(row);
    }

    void EmptyRow(int r) { s_.rows[static_cast<std::size_t>(r)].clear(); }
    [[nodiscard]] std::vector<std::string> RowCells(int r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < s_.colCount; ++c)
            cells.push_back(Cell(c, r));
        return cells;
    }

    void SetColCount(int count) {
        if (count == s_.colCount) return;
        for (auto& row : s_.rows) {
            if (row.size() > static_cast<std::size_t>(count))
                row.resize(static_cast<std::size_t>(count));
            Normalize(row);
        }
        s_.colCount = count;
        s_.widths.resize(static_cast<std::size_t>(count), CellTable::kDefaultColWidth);
        Collapse();
    }

    void SetRowCount(int count) {
        if (count == s_.rowCount) return;
        s_.rowCount = count;
        s_.rows.resize(static_cast<std::size_t>(count));
        s_.heights.resize(static_cast<std::size_t>(count), CellTable::kDefaultRowHeight);
        Collapse();
    }

    void ClearGrid() {
        auto& header = s_.rows[0];
        header.clear();
        for (int c = 0; c < s_.colCount; ++c)
            header.push_back(std::to_string(c));
        for (int r = 1; r < s_.rowCount; ++r) {
            s_.heights[static_cast<std::size_t>(r)] = CellTable::kDefaultRowHeight;
            s_.rows[static_cast<std::size_t>(r)].clear();
        }
        s_.lastCol = 0;
        s_.anchor = s_.current = GridCoord{0, 1};
    }

    [[nodiscard]] const TableSnapshot& Snapshot() const { return s_; }

  private:
    static void Normalize(std::vector<std::string>& row) {
        while (!row.empty() && row.back().empty())
            row.pop_back();
    }
    void Collapse() {
        s_.current.Col = std::min(s_.current.Col, std::max(0, s_.colCount - 1));
        s_.current.Row = std::min(s_.current.Row, std::max(0, s_.rowCount - 1));
        s_.anchor = s_.current;
    }

    TableSnapshot s_;
};

}  // namespace tallovar::fuzz
