/*
 * Runs the export and save-xlsx steps. Export starts from the export settings, then adds --ref's
 * column, bom's do-not-fit, board and spares settings, and every --placement file. It writes CSV
 * to standard output for "-" or saves the file, returning either a stopping refusal or a summary
 * that lets the run go on.
 */
#include <string>

#include "core/export/ExportFile.h"
#include "core/io/CsvWriter.h"
#include "core/placement/PlacementFile.h"
#include "tools/BatchRunner.h"

namespace tallovar::batch {

std::optional<Runner::Report> Runner::ExecuteExport(const Step& step) {
    ExportOptions options = export_.options;
    options.refColumn = options_.CompRefIndex;
    // Bom's do-not-fit rule replaces the export's own only when it is active.
    if (bom_.options.doNotFit.Active()) options.doNotFit = bom_.options.doNotFit;
    options.boards = bom_.options.boards;
    options.sparesPercent = bom_.options.sparesPercent;
    options.sparesFixed = bom_.options.sparesFixed;
    // A file that is not a placement file stops the step with its message; any other exception
    // reaches Run's catch.
    for (const std::string& path : export_.placementFiles) {
        try {
            options.placements.push_back(ReadPlacementFile(path));
        } catch (const NotAPlacementFile& error) {
            return Report{error.what()};
        }
    }
    SpreadsheetOptions sheet = export_.sheet;
    // --csv-separator's choice always overrides the separator in the export settings.
    sheet.separator = csvSeparator_;
    ExportReport report;
    std::optional<std::string> refused =
        step.text == "-" ? WriteExportCsv(
                               table_, options, sheet,
                               [&](std::string_view block) { out_.Write(block); }, report)
                         : SaveExportFile(table_, options, sheet, step.text, report);
    if (refused) return Report{std::move(*refused)};
    // The summary informs; the run goes on after it.
    return Report{ExportSummary(report), false};
}

std::optional<Runner::Report> Runner::ExecuteSaveXlsx(const Step& step) {
    const std::size_t converted = SaveTableWorkbook(table_, step.text);
    // When nothing was converted there is nothing to report.
    if (converted == 0) return std::nullopt;
    return Report{CsvConversionNote(converted), false};
}

}  // namespace tallovar::batch
