#pragma once
// The status line's texts: what a command did to the table, in a few words.
// The message and error boxes stay as they are; this only adds the summary.

#include <QString>
#include <string>

namespace tallovar {

class CellTable;

// "R rows, C columns": the data rows and the columns of the table.
[[nodiscard]] QString TableSize(const CellTable& table);

// What a collate leaves out and makes, read from the tables around it.
struct CollateCounts {
    int RowsIn = 0;    // data rows that were not blank before
    int Groups = 0;    // rows after it with a quantity
    int RowsKept = 0;  // rows the result stands for: the quantities and the rows without one
    [[nodiscard]] int RowsSkipped() const { return RowsIn - RowsKept; }
};
// Before: the data rows that are not blank.
[[nodiscard]] int FilledRows(const CellTable& table);
// After: the groups and the rows they stand for, from the quantities in column 0.
[[nodiscard]] CollateCounts CountCollated(const CellTable& after, int rowsIn);
[[nodiscard]] QString CollateStatusText(const CollateCounts& counts, const CellTable& after);

// The references a position import did not find, from its message (they follow
// its colon, one word each); 0 without a message.
[[nodiscard]] int NotFoundCount(const std::string& message);

}  // namespace tallovar
