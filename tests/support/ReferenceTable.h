#pragma once
// A plain, slow table that follows the table rules step by step, and the text
// rules it needs written out independently of core/text/Text: tests and fuzz
// targets replay an operation on it and compare the outcome with the real
// table. Rows keep their cells up to the last one written, so wide sparse
// tables stay cheap.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellTable.h"
#include "tests/support/TableState.h"

namespace tallovar::testing {

// The lines of a text by the program's rule: CR, LF or CR LF end a line; a
// final break makes no extra line.
inline std::vector<std::string> ReferenceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current.push_back(ch);
            open = true;
        }
    }
    if (open) lines.push_back(current);
    return lines;
}

// Bytes 0 to 32 are blanks.
inline bool BlankByte(char ch) {
    return static_cast<unsigned char>(ch) <= 32;
}

inline std::string ReferenceTrim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && BlankByte(text[begin]))
        ++begin;
    while (end > begin && BlankByte(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

inline bool ReferenceBlank(std::string_view text) {
    return ReferenceTrim(text).empty();
}

class ReferenceTable {
  public:
    explicit ReferenceTable(const TableSnapshot& snap) : s_(snap) {}
    explicit ReferenceTable(const CellTable& table) : s_(Capture(table)) {}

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

    // Growing adds empty cells of the default size; shrinking forgets what
    // leaves; a different count leaves the current cell selected.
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

    // The header row holds the column numbers, the data rows nothing and the
    // default height; column 0 of row 1 is selected.
    void ClearGrid() {
        if (s_.rowCount > 0) {
            auto& header = s_.rows[0];
            header.clear();
            for (int c = 0; c < s_.colCount; ++c)
                header.push_back(std::to_string(c));
        }
        for (int r = 1; r < s_.rowCount; ++r) {
            s_.heights[static_cast<std::size_t>(r)] = CellTable::kDefaultRowHeight;
            s_.rows[static_cast<std::size_t>(r)].clear();
        }
        s_.lastCol = 0;
        s_.anchor = s_.current = GridCoord{0, 1};
    }

    // The row text as the grid gives it: every cell followed by CR LF.
    [[nodiscard]] std::string ViewText(int r) const {
        std::string text;
        for (int c = 0; c < Cols(); ++c)
            text += Cell(c, r) + "\r\n";
        return text;
    }

    // Empties the row, then puts the lines of the text into its cells; an
    // empty line becomes a single space, lines past the last column drop.
    void FillFromText(int r, std::string_view text) {
        EmptyRow(r);
        const std::vector<std::string> lines = ReferenceLines(text);
        for (std::size_t c = 0; c < lines.size() && c < static_cast<std::size_t>(Cols()); ++c)
            SetCell(static_cast<long long>(c), r, lines[c].empty() ? " " : lines[c]);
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

}  // namespace tallovar::testing
