#pragma once
// Delimited text into the table: spreadsheet and BOM exports (CSV, TSV,
// semicolons; UTF-8, UTF-16 or Windows-1252; a preamble and a header row,
// perhaps) read by the plan made on their start (core/io/import/ImportPlan.h), with
// a summary of what was found and changed. The import dialog's preview reads
// the same start with the same plan. Reading never fails on odd input and
// stays linear in the text's length; a text ends at a run of NULs, and a line
// longer than kMostLineBytes stops the import.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/import/ImportPlan.h"
#include "core/io/import/TableSections.h"
#include "core/table/CellTable.h"

namespace tallovar {

// No parts list has a line this long: a longer one is a stream that never
// ends, or not text, and is refused before it fills the memory.
inline constexpr std::size_t kMostLineBytes = std::size_t{256} << 20;

struct DelimitedTextSummary {
    ImportPlan plan;                         // what the text was read by
    std::size_t joinedCells = 0;             // cells whose tab, CR or LF became a space
    std::size_t unclosedQuotes = 0;          // quoted fields ended at the end of their line
    std::size_t nulsReplaced = 0;            // NUL characters that became spaces
    std::size_t bytesReadAsWindows1252 = 0;  // bytes past the plan's sample that were not UTF-8
    bool endedAtNuls = false;                // a run of NULs ended the text
    std::size_t rows = 0;                    // rows read, the header row included
    std::size_t columns = 0;                 // the most cells on a row
    TableSectionsFound sections = {};        // a trailer and a second table left out
    int table = 1;                           // the table imported (the second when chosen)
    int headerLine = 0;                      // the header line named, 0 when none
    SheetChoice sheet{};                     // the worksheet read, of a workbook
};

// The one summary line, e.g. "Imported 143 rows and 34 columns (comma, UTF-8,
// header row, 5 preamble lines left out, 6 trailer lines left out
// (Statistics:), 1 cell with a tab or line break joined)". Counts that are
// zero are not mentioned.
[[nodiscard]] std::string FormatImportSummary(const DelimitedTextSummary& summary);

// What the plan's automatic choices kept as data although they were close to
// leaving it out, as the summary says it; empty when nothing.
[[nodiscard]] std::string PlanNotes(const ImportPlan& plan);

// What was left out after the table (a trailer, the other table), as the
// summary says it; empty when nothing.
[[nodiscard]] std::string SectionsNote(const DelimitedTextSummary& summary);

// ---- Reading rows ------------------------------------------------------------

struct DelimitedTextResult {
    std::vector<std::vector<std::string>> rows;  // UTF-8 cells, uneven rows kept
    DelimitedTextSummary summary;
    bool complete = true;  // false when rowLimit stopped the read early
};

// Plans, decodes, skips preamble and blank lines, and returns the rows. With
// a rowLimit only that many rows are kept; the summary then counts those rows
// only.
[[nodiscard]] DelimitedTextResult ReadDelimitedText(std::string bytes,
                                                    const DelimitedTextOptions& options,
                                                    std::size_t rowLimit = SIZE_MAX);

// ---- The preview ---------------------------------------------------------------

// The bytes the plan and the preview read: the whole text, or the first
// kPlanSampleBytes of a longer one.
struct ImportSample {
    std::string Bytes;
    bool Whole = true;
    bool Workbook = false;  // the bytes are a file's that starts as a ZIP, all of them
};

inline constexpr std::size_t kPreviewRows = 50;

// The start of the file; the whole of a workbook (a ZIP). Throws EFOpenError
// as the import would, and ENotAPartsList for a PDF or other binary file.
[[nodiscard]] ImportSample FileSample(const std::string& path);
// The start of a text in memory (the clipboard's).
[[nodiscard]] ImportSample TextSample(std::string_view text);

struct ImportPreview {
    std::vector<std::vector<std::string>> Rows;  // the first rows, as they land in the grid
    DelimitedTextSummary Summary;                // the import's plan, and the sample's counts
    std::vector<std::string> Sheets;             // of a workbook, every sheet's name
};

// Reads the sample with the plan the import makes, keeping the first rowLimit
// rows. Of a sample that is only the start of a longer text, the last line,
// which may go on, is left out. A workbook's chosen sheet is read as the
// import reads it (ENotAPartsList when it cannot be).
[[nodiscard]] ImportPreview ReadImportPreview(const ImportSample& sample,
                                              const DelimitedTextOptions& options,
                                              std::size_t rowLimit = kPreviewRows);

// ---- Into the table ------------------------------------------------------------

// Replaces the table with the rows read from bytes as Paste does: ClearGrid,
// ColCount grows to the widest row, LastCol becomes its cell count, data row 1
// on holds the rows, and the header flag is set from the plan. Returns "No
// rows to import" when the text holds no row, and a message when the second
// table or the header line asked for is not there; a refused or failed import
// (ETooLarge, std::bad_alloc) changes nothing. The summary is filled in
// whenever it returns.
[[nodiscard]] std::optional<std::string> ImportDelimitedText(CellTable& table, std::string bytes,
                                                             const DelimitedTextOptions& options,
                                                             DelimitedTextSummary& summary);

// As ImportDelimitedText on the file's bytes, read in blocks so that a large
// file's bytes are never all held at once (peak memory about the table's).
// An Excel workbook's chosen sheet is read as tab-separated text. Throws
// EFOpenError when the file cannot be read or is no regular file (a FIFO or a
// device, which may never end or never answer), and ENotAPartsList (naming
// what it is) for a PDF, a ZIP that is no workbook or other binary file.
[[nodiscard]] std::optional<std::string> ImportDelimitedFile(CellTable& table,
                                                             const std::string& path,
                                                             const DelimitedTextOptions& options,
                                                             DelimitedTextSummary& summary);

// As ImportDelimitedFile on standard input, whatever it is.
[[nodiscard]] std::optional<std::string> ImportDelimitedStandardInput(
    CellTable& table, const DelimitedTextOptions& options, DelimitedTextSummary& summary);

}  // namespace tallovar
