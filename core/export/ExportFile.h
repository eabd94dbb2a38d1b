#pragma once
// The export written out: CSV for spreadsheets (an optional UTF-8 byte-order
// mark, cells that would run as formulas made text) or an Excel workbook,
// chosen by the file name's ending (.xlsx). Also the plain table as a
// workbook, as the CSV export writes it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/export/Export.h"
#include "core/export/SpreadsheetCells.h"
#include "core/io/CsvWriter.h"
#include "core/table/CellTable.h"

namespace tallovar {

struct SpreadsheetOptions {
    CsvSeparator separator = CsvSeparator::Comma;
    bool byteOrderMark = false;  // so that a spreadsheet reads Ω and µ as UTF-8
    FormulaCells formulas = FormulaCells::Guard;
};

// Whether the path names a workbook: it ends in ".xlsx", without case.
[[nodiscard]] bool IsWorkbookPath(std::string_view path);

// The export as CSV, handed to write in blocks. Gives the refusal, if any.
[[nodiscard]] std::optional<std::string> WriteExportCsv(
    const CellTable& table, const ExportOptions& options, const SpreadsheetOptions& sheet,
    const std::function<void(std::string_view)>& write, ExportReport& report);

// The export into a file, CSV or workbook by its name, replaced as Save
// replaces a file. Gives the refusal (and writes nothing), if any.
[[nodiscard]] std::optional<std::string> SaveExportFile(const CellTable& table,
                                                        const ExportOptions& options,
                                                        const SpreadsheetOptions& sheet,
                                                        const std::string& path,
                                                        ExportReport& report);

// The table as a workbook: the rows and columns the CSV export writes, row 1
// bold and frozen when it holds the names. Gives how many cells were not
// UTF-8 and were read as Windows-1252.
std::size_t SaveTableWorkbook(const CellTable& table, const std::string& path);

}  // namespace tallovar
