#pragma once
// The dump command's one JSON line: the table's counts, LastCol, selection
// and every row's cells up to its last non-empty one; then "header":true
// when the first data row holds the column names. Cells are written as
// core/io/JsonText has it.

#include <functional>
#include <string>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar::batch {

// Hands the line (ended by a line feed) to write in blocks of about 1 MiB.
void WriteDump(const CellTable& table, const std::function<void(std::string_view)>& write);

}  // namespace tallovar::batch
