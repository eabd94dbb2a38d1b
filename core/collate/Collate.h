#pragma once

#include <optional>
#include <string>

#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"
#include "core/table/CommandOutcome.h"

namespace tallovar {

// Removes the skipped rows, merges the rows that share a key into the first of
// them (references joined by spaces), compacts the table, shifts every column
// right and writes each group's quantity into column 0. When the first row
// is a header, it stays first: its cells move right with their columns, it
// reads "Qty" in column 0, and it is neither grouped, skipped nor counted.
// Returns "Can't sort less than two lines" when fewer than two rows would
// remain; a negative CompRefIndex with a merge to make throws EListError.
// Either way the table and its LastCol are left exactly as they were.
// With an outcome, it also gets the refusal and the counts: "rowsIn" (the
// data rows that were not blank), "groups", "rowsSkipped", with the summary
// "Collated 5 rows into 3 groups, 1 rows skipped".
[[nodiscard]] std::optional<std::string> Collate(CellTable& table, const ColumnOptions& options,
                                                 CommandOutcome* outcome = nullptr);

// Puts a collate's rows in place of the table's data rows, in colCount
// columns: the header row is numbered as a collate leaves it (empty, then 0,
// 1, ...) and the first data row's quantity is selected.
void PutCollatedRows(CellTable& table, int colCount, RowList rows);

}  // namespace tallovar
