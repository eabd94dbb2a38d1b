/*
 * Writes the export to a file or to a caller's writer. Each path asks PlanExport first and returns
 * its refusal before anything is opened. RunExport then hands rows one at a time to a sink. The
 * CSV sink guards formula-like cells and appends records to a buffer that is flushed in blocks;
 * the workbook sink adds each row to a WorkbookWriter. Commit is reached only when RunExport
 * returns no refusal. SaveTableWorkbook bypasses the export and copies the table's own rows up to
 * the last one that is not blank, turning cells that are not UTF-8 into UTF-8.
 */
#include "core/export/ExportFile.h"

#include <algorithm>
#include <vector>

#include "core/export/WorkbookWriter.h"
#include "core/io/FileIO.h"
#include "core/text/Text.h"
#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

// 1 << 20 bytes (1,048,576): the CSV text is held until it reaches this size, so write is called a
// few times for a large export, not once per row.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool IsWorkbookPath(std::string_view path) {
    // The last five characters are compared without ASCII case: "bom.XLSX" is a workbook and
    // "bom.xlsx.csv" is not. A path of exactly ".xlsx" also counts.
    return path.size() >= 5 && SameTextAscii(path.substr(path.size() - 5), ".xlsx");
}

std::optional<std::string> WriteExportCsv(const CellTable& table, const ExportOptions& options,
                                          const SpreadsheetOptions& sheet,
                                          const std::function<void(std::string_view)>& write,
                                          ExportReport& report) {
    const ExportPlan plan = PlanExport(table, options);
    if (plan.refusal) return plan.refusal;
    std::string block;
    // The mark goes into the first block, ahead of the headings, so it is written once at the very
    // start.
    if (sheet.byteOrderMark) block.append(kByteOrderMark);
    const char separator = CsvSeparatorChar(sheet.separator);
    std::vector<std::string> guarded;
    std::vector<std::string_view> cells;
    auto refusal = RunExport(
        table, options,
        [&](std::span<const std::string_view> row) {
            // cells starts as the sink's views and guarded owns the apostrophe-prefixed copies.
            // guarded is resized before any view points into it, so no growth within the row moves
            // the text those views read. Both vectors are reused from row to row.
            cells.assign(row.begin(), row.end());
            guarded.resize(cells.size());
            for (std::size_t c = 0; c < cells.size(); ++c) {
                if (auto text = GuardedCell(cells[c], sheet.formulas)) {
                    guarded[c] = std::move(*text);
                    cells[c] = guarded[c];
                }
            }
            AppendCsvRecord(block, cells, separator);
            if (block.size() >= kBlockSize) {
                write(block);
                block.clear();
            }
        },
        report);
    if (refusal) return refusal;
    // This writes the tail under 1 MiB; on a refusal the held block is dropped unwritten.
    if (!block.empty()) write(block);
    return std::nullopt;
}

std::optional<std::string> SaveExportFile(const CellTable& table, const ExportOptions& options,
                                          const SpreadsheetOptions& sheet, const std::string& path,
                                          ExportReport& report) {
    if (!IsWorkbookPath(path)) {
        // Refused before the file is touched.
        const ExportPlan plan = PlanExport(table, options);
        if (plan.refusal) return plan.refusal;
        SafeFileWriter writer(path);
        auto refusal = WriteExportCsv(
            table, options, sheet, [&](std::string_view block) { writer.Write(block); }, report);
        if (refusal) return refusal;
        writer.Commit();
        return std::nullopt;
    }
    const ExportPlan plan = PlanExport(table, options);
    if (plan.refusal) return plan.refusal;
    // true because the export's first row is its headings, just as SaveTableWorkbook passes
    // FirstRowIsHeader for the plain table.
    WorkbookWriter workbook(path, true);
    auto refusal = RunExport(
        table, options, [&](std::span<const std::string_view> row) { workbook.AddRow(row); },
        report);
    if (refusal) return refusal;
    workbook.Commit();
    return std::nullopt;
}

std::size_t SaveTableWorkbook(const CellTable& table, const std::string& path) {
    // The rows and columns the CSV export writes.
    WorkbookWriter workbook(path, table.FirstRowIsHeader());
    const int width = table.UsedWidth();
    std::size_t converted = 0;
    std::vector<std::string> texts(static_cast<std::size_t>(std::max(width, 0)));
    std::vector<std::string_view> cells(texts.size());
    int last = 0;
    // Scans up from the bottom for the last row with any non-blank stored cell, within UsedWidth
    // columns, so trailing empty rows are not written. last stays 0 when every row is blank, and
    // then only Commit runs.
    for (int r = table.RowCount() - 1; r >= 1 && last == 0; --r) {
        const CellRow& row = table.RowCells(r);
        const std::size_t stored = std::min(row.StoredCount(), cells.size());
        for (std::size_t c = 0; c < stored; ++c) {
            if (!IsBlank(row.Get(c))) {
                last = r;
                break;
            }
        }
    }
    for (int r = 1; r <= last; ++r) {
        const CellRow& row = table.RowCells(r);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // A cell that is not valid UTF-8 is read as Windows-1252 into texts[c]. Its view lasts
            // until the next row overwrites it, after AddRow has used it. converted counts such
            // cells over all rows.
            cells[c] = row.Get(c);
            if (!IsValidUtf8(cells[c])) {
                texts[c] = Windows1252ToUtf8(cells[c]);
                cells[c] = texts[c];
                ++converted;
            }
        }
        workbook.AddRow(cells);
    }
    workbook.Commit();
    return converted;
}

}  // namespace tallovar
