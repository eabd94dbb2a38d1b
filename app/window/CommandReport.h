#pragma once
// The status line's texts: what a command did to the table, in a few words.
// The message and error boxes stay as they are; this only adds the summary.

#include <QString>

namespace tallovar {

class CellTable;

// "R rows, C columns": the data rows and the columns of the table.
[[nodiscard]] QString TableSize(const CellTable& table);

}  // namespace tallovar
