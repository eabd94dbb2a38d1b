#pragma once
// The table as RFC 4180 CSV in UTF-8: every line ended with CR LF, a field in
// quotes when it holds the separator, a quote or a line break (or starts with
// a byte-order mark, which a reader would otherwise drop), quotes doubled.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar {

enum class CsvSeparator { Comma, Semicolon };

[[nodiscard]] constexpr char CsvSeparatorChar(CsvSeparator separator) {
    return separator == CsvSeparator::Semicolon ? ';' : ',';
}

// Appends one record: the cells as fields, then CR LF.
void AppendCsvRecord(std::string& out, std::span<const std::string_view> cells, char separator);

// The data rows from 1 up to the last one with a non-blank cell, each written
// with exactly the table's UsedWidth fields, so no cell is lost, handed to write
// in blocks of about 1 MiB. The header row (column labels) is never written;
// when the first row is a header it is written as the first record. A cell
// that is not UTF-8 is read as Windows-1252 and written as UTF-8; gives how
// many were.
std::size_t WriteCsvText(const CellTable& table, CsvSeparator separator,
                         const std::function<void(std::string_view)>& write);

// Writes WriteCsvText's content as Save writes a file: the previous file
// survives any failure (EFCreateError or EWriteError).
// "3 cells that were not UTF-8 written as Windows-1252 text".
[[nodiscard]] std::string CsvConversionNote(std::size_t converted);

std::size_t SaveCsvFile(const CellTable& table, CsvSeparator separator, const std::string& path);

}  // namespace tallovar
