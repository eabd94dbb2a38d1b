#pragma once
// The table as tab-delimited text: one data row per line, the header row never
// stored, every line ended with CR LF when written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar {

// The row's cells joined by tabs, right-trimmed.
[[nodiscard]] std::string RowLine(const CellTable& table, int row);

// Reads a .tab file into the table (cleared first) and sets LastCol to the
// widest line's field count. Returns the message to show when the file holds
// no line (path + " is an empty or incompatible file"); the table is then
// untouched. Throws EFOpenError when the file cannot be read.
[[nodiscard]] std::optional<std::string> LoadTabFile(CellTable& table, const std::string& path);

// The same from standard input, named "-" in its messages.
[[nodiscard]] std::optional<std::string> LoadTabStandardInput(CellTable& table);

// Hands the file's content (RowLine of every data row, each followed by CR LF)
// to write in blocks of about 1 MiB; the batch program sends it to standard
// output this way.
void WriteTabText(const CellTable& table, const std::function<void(std::string_view)>& write);

// Writes RowLine of every data row, each followed by CR LF. The previous file
// survives any failure (EFCreateError or EWriteError).
void SaveTabFile(const CellTable& table, const std::string& path);

}  // namespace tallovar
