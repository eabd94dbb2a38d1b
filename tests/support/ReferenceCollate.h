#pragma once
// Collate written out step by step on the plain reference table, as slow and
// literal as the rules read: the skip pass removes one row at a time, the
// group pass looks at every row against every later row, compaction goes
// through the row text, the columns shift one cell at a time. The fast
// collate must agree with it on everything a user can see.

#include <optional>
#include <string>
#include <vector>

#include "core/table/ColumnOptions.h"
#include "core/text/Text.h"
#include "tests/support/ReferenceTable.h"

namespace tallovar::testing {

struct ReferenceCollateOutcome {
    std::optional<std::string> message;
    std::optional<std::string> error;  // the text of the index error
    long long keyedRows = 0;           // rows with a key left after the skip pass
    std::vector<bool> marked;          // per kept row: it started a group
    std::vector<int> counts;           // per group
};

// Runs the steps on table. When the outcome holds a message or an error, the
// collate stopped and the real table must be as it was before; table is then
// left part-way.
inline ReferenceCollateOutcome ReferenceCollate(ReferenceTable& table,
                                                const ColumnOptions& options) {
    const long long C = options.CompRefIndex, S = options.SortIndex, K = options.SkipIndex;
    ReferenceCollateOutcome out;

    // Skip pass: a removal moves the rows below up by one, and the row that
    // moves into place is looked at at once; one data row always stays.
    if (options.DoSkip) {
        for (int r = 1; r <= table.Rows() - 1; ++r) {
            while (r <= table.Rows() - 1 && table.Rows() >= 3 &&
                   table.Cell(K, r) == options.Criteria) {
                for (int j = r; j <= table.Rows() - 2; ++j) {
                    const std::vector<std::string> below = table.RowCells(j + 1);
                    for (int c = 0; c < table.Cols(); ++c)
                        table.SetCell(c, j, below[static_cast<std::size_t>(c)]);
                }
                table.SetRowCount(table.Rows() - 1);
            }
        }
    }

    // Group pass: every later row with the same key joins the first one; a
    // merge into a negative reference column is an index error.
    for (int r = 1; r < table.Rows(); ++r)
        if (!ReferenceBlank(table.Cell(S, r))) ++out.keyedRows;
    for (int r = 1; r < table.Rows(); ++r) {
        const std::string key = ReferenceTrim(table.Cell(S, r));
        if (key.empty()) continue;
        out.counts.push_back(1);
        for (int j = r + 1; j < table.Rows(); ++j) {
            if (!SameTextAscii(ReferenceTrim(table.Cell(S, j)), key)) continue;
            ++out.counts.back();
            if (C < 0) {
                out.error = "List index out of bounds (" + std::to_string(C) + ")";
                return out;
            }
            table.SetCell(C, r, table.Cell(C, r) + " " + table.Cell(C, j));
            table.EmptyRow(j);
        }
    }

    // Compaction: the rows with text, through their row text, into the
    // cleared table.
    std::vector<std::string> kept;
    for (int r = 1; r < table.Rows(); ++r) {
        const std::string text = table.ViewText(r);
        if (ReferenceBlank(text)) continue;
        kept.push_back(text);
        out.marked.push_back(!ReferenceBlank(table.Cell(S, r)));
    }
    table.ClearGrid();
    if (kept.size() < 2) {
        out.message = "Can't sort less than two lines";
        return out;
    }
    table.SetRowCount(static_cast<int>(kept.size()) + 1);
    for (std::size_t i = 0; i < kept.size(); ++i)
        table.FillFromText(static_cast<int>(i) + 1, kept[i]);

    // The last column is kept: a table whose last column holds text grows by
    // one column before the shift.
    bool lastColumnUsed = false;
    for (int r = 1; r < table.Rows(); ++r)
        if (!ReferenceBlank(table.Cell(table.Cols() - 1, r))) lastColumnUsed = true;
    if (lastColumnUsed) table.SetColCount(table.Cols() + 1);

    // Every column, the header cell included, moves one to the right.
    for (int c = table.Cols() - 1; c >= 1; --c)
        for (int r = 0; r < table.Rows(); ++r)
            table.SetCell(c, r, table.Cell(c - 1, r));
    for (int r = 0; r < table.Rows(); ++r)
        table.SetCell(0, r, "");

    std::size_t g = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (out.marked[i])
            table.SetCell(0, static_cast<int>(i) + 1, std::to_string(out.counts[g++]));

    table.LastCol() = 0;
    for (int c = table.Cols() - 1; c >= 1 && table.LastCol() == 0; --c)
        for (int r = 1; r < table.Rows(); ++r)
            if (!ReferenceBlank(table.Cell(c, r))) table.LastCol() = c;
    return out;
}

}  // namespace tallovar::testing
