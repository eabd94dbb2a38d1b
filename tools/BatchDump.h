#pragma once
// The dump command's one JSON line: the table's counts, LastCol, selection
// and every row's cells up to its last non-empty one; then "header":true
// when the first data row holds the column names.

#include <functional>
#include <string>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar::batch {

// A JSON string that stands for the bytes exactly: printable ASCII as itself
// (with " and \ escaped), every other byte as \u00XX.
void AppendJsonString(std::string& out, std::string_view bytes);

// Hands the line (ended by a line feed) to write in blocks of about 1 MiB.
void WriteDump(const CellTable& table, const std::function<void(std::string_view)>& write);

}  // namespace tallovar::batch
