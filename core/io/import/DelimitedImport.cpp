/*
 * Imports delimited text and Excel worksheets into a CellTable, writes the one-line import
 * summary, and serves the import dialog's preview. Bytes from a file or standard input arrive in
 * blocks, and the first kKindBytes decide their kind. Binary kinds are refused. A ZIP is held
 * whole, up to kMostWorkbookBytes, and its chosen sheet becomes tab-separated text that goes back
 * through ImportDelimitedText. Other text streams through BlockRows into TableRows before Install
 * replaces the table. ReadDelimitedText and ReadImportPreview read rows the same way but keep them
 * in vectors, stopping at or trimming to a row limit.
 */
#include "core/io/import/DelimitedImport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "core/io/FileIO.h"
#include "core/io/Workbook.h"
#include "core/io/import/DelimitedRows.h"
#include "core/table/Errors.h"

namespace tallovar {

using namespace import_rows;

namespace {

// Only a count of exactly 1 takes the singular: Plural(1, "row", "rows") gives "1 row", while 0
// gives "0 rows".
[[nodiscard]] std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Imports the chosen sheet of a workbook.
std::optional<std::string> ImportWorkbook(CellTable& table, std::string_view bytes,
                                          const DelimitedTextOptions& options,
                                          DelimitedTextSummary& summary) {
    // A throw here (a damaged workbook, a bound passed, a missing sheet) comes before
    // ImportDelimitedText is reached.
    WorkbookSheet sheet = ReadWorkbookSheet(bytes, options.sheet);
    auto refused =
        ImportDelimitedText(table, std::move(sheet.text), SheetTextOptions(options), summary);
    // This is set after the import because ImportDelimitedText assigns the whole summary. It names
    // the sheet actually read, so a choice by number or an empty choice still gets the workbook
    // wording in FormatImportSummary.
    summary.sheet = SheetChoice::Named(sheet.name);
    return refused;
}

}  // namespace

std::string SectionsNote(const DelimitedTextSummary& summary) {
    const TableSectionsFound& found = summary.sections;
    std::string note;
    // The separator goes only between items, so a single item has no leading comma.
    const auto add = [&](const std::string& text) { note += (note.empty() ? "" : ", ") + text; };
    const auto titled = [](const std::string& title) {
        return title.empty() ? std::string() : " (" + title + ")";
    };
    // When table 2 was imported, the first table's rows are the ones left out; otherwise the
    // second table's are, e.g. "a second table (Totals) of 3 rows left out".
    if (found.secondTable && summary.table == 2)
        add("the second table" + titled(found.secondTitle) + ", the first of " +
            Plural(found.firstRows, "row", "rows") + " left out");
    else if (found.secondTable)
        add("a second table" + titled(found.secondTitle) + " of " +
            Plural(found.secondRows, "row", "rows") + " left out");
    if (found.trailerRows > 0)
        add(Plural(found.trailerRows, "trailer line", "trailer lines") + " left out" +
            titled(found.trailerTitle));
    return note;
}

std::string PlanNotes(const ImportPlan& plan) {
    std::string notes;
    if (plan.shortLinesKept > 0)
        notes += Plural(plan.shortLinesKept, "short line at the top kept as data: it may be a part",
                        "short lines at the top kept as data: they may be parts");
    // The comma is added only when the short-lines note came first.
    if (plan.firstRowLooksLikePart)
        notes += std::string(notes.empty() ? "" : ", ") +
                 "row 1 kept as data: it looks like a part; choose Header: yes if it is one";
    return notes;
}

std::string FormatImportSummary(const DelimitedTextSummary& summary) {
    const ImportPlan& plan = summary.plan;
    // A named sheet marks a workbook import; plain text is described instead by the plan's format
    // and its encoding.
    const std::string source =
        summary.sheet.size > 0
            ? "sheet '" + std::string(summary.sheet.Name()) + "' of an Excel workbook"
            : std::string(PlanFormatName(plan)) + ", " + EncodingName(plan.reading.encoding);
    std::string line = "Imported " + Plural(summary.rows, "row", "rows") + " and " +
                       Plural(summary.columns, "column", "columns") + " (" + source + ", " +
                       (plan.headerRow ? "header row" : "no header row");
    if (plan.preambleLines > 0)
        line += ", " + Plural(plan.preambleLines, "preamble line", "preamble lines") + " left out";
    if (plan.headerLineMissing) line += ", no line " + std::to_string(summary.headerLine);
    if (const std::string sections = SectionsNote(summary); !sections.empty())
        line += ", " + sections;
    if (const std::string notes = PlanNotes(plan); !notes.empty()) line += ", " + notes;
    if (summary.joinedCells > 0)
        line += ", " + Plural(summary.joinedCells, "cell with a tab or line break joined",
                              "cells with a tab or line break joined");
    if (summary.unclosedQuotes > 0)
        line += ", " + Plural(summary.unclosedQuotes, "unclosed quote ended at its line's end",
                              "unclosed quotes ended at their line's end");
    if (summary.nulsReplaced > 0)
        line += ", " +
                Plural(summary.nulsReplaced, "NUL replaced by a space", "NULs replaced by spaces");
    if (summary.bytesReadAsWindows1252 > 0)
        line += ", " + Plural(summary.bytesReadAsWindows1252, "byte", "bytes") +
                " not UTF-8 read as Windows-1252";
    if (summary.endedAtNuls) line += ", the text ends at a run of NULs";
    // This closes the parenthesis opened before the source.
    return line + ")";
}

// ---- Reading rows ------------------------------------------------------------

DelimitedTextResult ReadDelimitedText(std::string bytes, const DelimitedTextOptions& options,
                                      std::size_t rowLimit) {
    DelimitedTextResult result;
    result.summary =
        ReadWholeRows(std::move(bytes), options, [&](std::span<const std::string_view> fields) {
            if (result.rows.size() >= rowLimit) {
                result.complete = false;
                return false;
            }
            result.rows.emplace_back(fields.begin(), fields.end());
            return true;
        });
    // The row that found the limit full was counted but not kept.
    if (!result.complete) {
        // The counts are redone from the kept rows, so they describe only those rows; columns
        // becomes the widest kept row.
        result.summary.rows = result.rows.size();
        result.summary.columns = 0;
        for (const auto& row : result.rows)
            result.summary.columns = std::max(result.summary.columns, row.size());
    }
    return result;
}

// ---- The preview ---------------------------------------------------------------

ImportSample FileSample(const std::string& path) {
    ImportSample sample;
    std::optional<FileKind> kind;
    InputFile(path, InputFile::Accept::RegularOnly)
        .ReadBlocks(0, InputFile::kToTheEnd, [&](std::string_view block) {
            // The kind is decided once, when the held bytes plus this block reach kKindBytes. A
            // copy joins them so the check sees the start before the block is appended, and
            // RefuseBinary's throw ends the read.
            if (!kind && sample.Bytes.size() + block.size() >= kKindBytes) {
                kind = KindOfStart(std::string(sample.Bytes).append(block));
                RefuseBinary(*kind);
            }
            // A workbook is read whole (its parts are listed at its end).
            if (kind == FileKind::Zip) {
                // A ZIP is not cut short like text, because a partial workbook cannot be read;
                // past the bound it is refused.
                if (sample.Bytes.size() + block.size() > kMostWorkbookBytes)
                    throw ENotAPartsList("The file is a ZIP larger than " +
                                         std::to_string(kMostWorkbookBytes >> 20) +
                                         " MiB: too large to import");
                sample.Bytes.append(block);
                return true;
            }
            // Text is cut at exactly kPlanSampleBytes: with 10 bytes held, a limit of 16 and a
            // 10-byte block, 6 bytes are appended, Whole becomes false, and reading stops.
            if (sample.Bytes.size() + block.size() > kPlanSampleBytes) {
                sample.Bytes.append(block.substr(0, kPlanSampleBytes - sample.Bytes.size()));
                sample.Whole = false;
                return false;
            }
            sample.Bytes.append(block);
            return true;
        });
    // A file shorter than kKindBytes, or an empty one, never reached the check in the callback, so
    // its kind is taken here from all of its bytes.
    if (!kind) kind = KindOfStart(sample.Bytes);
    RefuseBinary(*kind);
    sample.Workbook = kind == FileKind::Zip;
    return sample;
}

ImportSample TextSample(std::string_view text) {
    // The third field, Workbook, is false: clipboard text is never treated as a ZIP.
    if (text.size() <= kPlanSampleBytes) return {std::string(text), true, false};
    return {std::string(text.substr(0, kPlanSampleBytes)), false, false};
}

ImportPreview ReadImportPreview(const ImportSample& sample, const DelimitedTextOptions& options,
                                std::size_t rowLimit) {
    // The sheet's text is sampled and planned like any text, with the sheet text options; the
    // Summary's sheet and the Sheets list are added after that inner read.
    if (sample.Workbook) {
        WorkbookSheet sheet = ReadWorkbookSheet(sample.Bytes, options.sheet);
        ImportPreview preview =
            ReadImportPreview(TextSample(sheet.text), SheetTextOptions(options), rowLimit);
        preview.Summary.sheet = SheetChoice::Named(sheet.name);
        preview.Sheets = std::move(sheet.sheets);
        return preview;
    }
    ImportPreview preview;
    // Every row reaches the callback and returns true, so the summary counts the whole sample
    // while only rowLimit rows are kept.
    BlockRows rows(options, [&](std::span<const std::string_view> fields) {
        if (preview.Rows.size() < rowLimit) preview.Rows.emplace_back(fields.begin(), fields.end());
        return true;
    });
    (void)rows.Feed(sample.Bytes);
    // Finish(false) on a partial sample leaves out the last line, which may go on past the
    // sample's end.
    preview.Summary = rows.Finish(sample.Whole);
    return preview;
}

// ---- Into the table ------------------------------------------------------------

std::optional<std::string> ImportDelimitedText(CellTable& table, std::string bytes,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    TableRows loaded;
    // The summary is filled from the whole read before Install uses it.
    summary =
        ReadWholeRows(std::move(bytes), options,
                      [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
    return Install(table, std::move(loaded), summary, "The text");
}

std::optional<std::string> import_rows::ImportBlocks(
    CellTable& table, std::string_view name, const DelimitedTextOptions& options,
    DelimitedTextSummary& summary,
    const std::function<void(const std::function<bool(std::string_view)>&)>& readBlocks) {
    TableRows loaded;
    std::optional<BlockRows> rows;
    std::optional<FileKind> kind;
    std::string start;  // the bytes before their kind is known, or a workbook's
    // This runs once the kind is known. It refuses binary kinds and returns true for a ZIP so
    // collecting goes on. For text it builds BlockRows, feeds it the held start, frees that start,
    // and returns whether Feed wants more.
    const auto begin = [&] {
        kind = KindOfStart(start);
        RefuseBinary(*kind);
        if (kind == FileKind::Zip) return true;
        rows.emplace(options,
                     [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
        const bool more = rows->Feed(start);
        start = std::string();
        return more;
    };
    readBlocks([&](std::string_view block) {
        if (rows) return rows->Feed(block);
        // The held bytes are bounded here; once BlockRows exists, blocks go straight to it and
        // skip this.
        if (start.size() + block.size() > kMostWorkbookBytes)
            throw ENotAPartsList("The file is a ZIP larger than " +
                                 std::to_string(kMostWorkbookBytes >> 20) +
                                 " MiB: too large to import");
        start.append(block);
        // Reading continues while the kind is known (a ZIP) or fewer than kKindBytes are held;
        // otherwise begin decides.
        return kind || start.size() < kKindBytes || begin();
    });
    // A stream shorter than kKindBytes ends before begin runs, so it runs here; its result is
    // ignored because no bytes remain.
    if (!kind) (void)begin();
    // Here start holds the whole ZIP.
    if (kind == FileKind::Zip) return ImportWorkbook(table, start, options, summary);
    // True because the stream was read to its end, so its last line is kept.
    summary = rows->Finish(true);
    return Install(table, std::move(loaded), summary, name);
}

std::optional<std::string> ImportDelimitedStandardInput(CellTable& table,
                                                        const DelimitedTextOptions& options,
                                                        DelimitedTextSummary& summary) {
    // The name is the subject of Install's messages.
    return ImportBlocks(table, "The standard input", options, summary,
                        [](const auto& consume) { ReadStandardInputBlocks(consume); });
}

}  // namespace tallovar
