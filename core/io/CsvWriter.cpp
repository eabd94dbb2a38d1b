/*
 * Writes the table's data rows as CSV, in blocks, through a writer that keeps the previous file on
 * failure. WriteCsvText finds the last row with a non-blank cell within the used width, then reads
 * exactly that many cells from each row up to it. Cells that are not valid UTF-8 are converted
 * from Windows-1252 and counted, and each row becomes one record appended to a block handed on
 * near 1 MiB.
 */
#include "core/io/CsvWriter.h"

#include <algorithm>
#include <vector>

#include "core/io/FileIO.h"
#include "core/text/Text.h"
#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[nodiscard]] bool NeedsQuotes(std::string_view cell, char separator) {
    // Quoted so a reader does not take these bytes for the file's own mark and drop them.
    if (cell.starts_with(kByteOrderMark)) return true;
    return std::any_of(cell.begin(), cell.end(), [separator](char ch) {
        return ch == separator || ch == '"' || ch == '\r' || ch == '\n';
    });
}

// The last data row with a non-blank cell among the first width columns; 0
// when there is none.
[[nodiscard]] int LastFilledRow(const CellTable& table, int width) {
    // Scans upward from the bottom, so the first filled row found ends the search; row 0 is never
    // checked.
    for (int r = table.RowCount() - 1; r >= 1; --r) {
        const CellRow& row = table.RowCells(r);
        const std::size_t count =
            std::min(row.StoredCount(), static_cast<std::size_t>(std::max(width, 0)));
        for (std::size_t c = 0; c < count; ++c) {
            if (!IsBlank(row.Get(c))) return r;
        }
    }
    return 0;
}

}  // namespace

void AppendCsvRecord(std::string& out, std::span<const std::string_view> cells, char separator) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.push_back(separator);
        const std::string_view cell = cells[i];
        if (!NeedsQuotes(cell, separator)) {
            out.append(cell);
            continue;
        }
        out.push_back('"');
        for (const char ch : cell) {
            // Quotes are doubled inside the quoted field: a"b becomes "a""b".
            if (ch == '"') out.push_back('"');
            out.push_back(ch);
        }
        out.push_back('"');
    }
    // Every record ends CR LF, the last included; an empty span gives only CR LF.
    out.append("\r\n");
}

std::size_t WriteCsvText(const CellTable& table, CsvSeparator separator,
                         const std::function<void(std::string_view)>& write) {
    const int width = table.UsedWidth();
    // With no used columns write is never called and 0 is returned.
    if (width <= 0) return 0;
    // A cell that is not UTF-8 (8-bit text pasted from an old tool) is read as
    // Windows-1252, so that the file is the UTF-8 it says it is.
    std::size_t converted = 0;
    // One buffer per column holds a converted cell; cells[c] views it until the record is
    // appended.
    std::vector<std::string> texts(static_cast<std::size_t>(width));
    const int lastRow = LastFilledRow(table, width);
    const char sep = CsvSeparatorChar(separator);
    std::vector<std::string_view> cells(static_cast<std::size_t>(width));
    std::string block;
    // A quarter to spare, since a block is flushed only after a record takes it to 1 MiB or past.
    block.reserve(kBlockSize + kBlockSize / 4);
    for (int r = 1; r <= lastRow; ++r) {
        const CellRow& row = table.RowCells(r);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c] = row.Get(c);
            if (!IsValidUtf8(cells[c])) {
                // converted counts cells, not bytes: three such cells in one row add 3.
                texts[c] = Windows1252ToUtf8(cells[c]);
                cells[c] = texts[c];
                ++converted;
            }
        }
        AppendCsvRecord(block, cells, sep);
        if (block.size() >= kBlockSize) {
            write(block);
            block.clear();
        }
    }
    // The last partial block; nothing is written when no row was.
    if (!block.empty()) write(block);
    return converted;
}

std::string CsvConversionNote(std::size_t converted) {
    // Only 1 takes the singular; 0 gives "0 cells that were".
    return std::to_string(converted) + (converted == 1 ? " cell that was" : " cells that were") +
           " not UTF-8 written as Windows-1252 text";
}

std::size_t SaveCsvFile(const CellTable& table, CsvSeparator separator, const std::string& path) {
    SafeFileWriter writer(path);
    const std::size_t converted =
        WriteCsvText(table, separator, [&](std::string_view block) { writer.Write(block); });
    // Reached only when no write threw.
    writer.Commit();
    return converted;
}

}  // namespace tallovar
