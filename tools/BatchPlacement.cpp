/*
 * Runs the import-placement and check-placement steps and builds the check's JSON report. The
 * check uses --ref's column, bom's do-not-fit rule when it is active, and the --exclude-refs
 * patterns. It writes its verdict to standard output and the JSON file when asked, and it fails
 * without stopping when the lists disagree.
 */
#include "tools/BatchPlacement.h"

#include <string>
#include <vector>

#include "core/io/FileIO.h"
#include "core/io/JsonText.h"
#include "core/placement/PlacementCheckFiles.h"
#include "tools/BatchRunner.h"

namespace tallovar::batch {

// Keys are written in a fixed order, and "excluded" is added last only with withExcluded.
std::string PlacementCheckJson(const PlacementCheckReport& report, bool withExcluded) {
    std::string out = "{\"listOnly\":";
    AppendJsonStrings(out, report.listOnly);
    out += ",\"placementOnly\":";
    AppendJsonStrings(out, report.placementOnly);
    out += ",\"doNotFitPlaced\":";
    AppendJsonStrings(out, report.doNotFitPlaced);
    out += ",\"caseDifferences\":[";
    for (std::size_t i = 0; i < report.caseDifferences.size(); ++i) {
        if (i > 0) out += ',';
        // The braced pair becomes a two-element array, for example ["r1","R1"].
        AppendJsonStrings(out, {report.caseDifferences[i].first, report.caseDifferences[i].second});
    }
    out += "],\"duplicatesInList\":";
    AppendJsonStrings(out, report.duplicatesInList);
    out += ",\"duplicatesInPlacement\":";
    AppendJsonStrings(out, report.duplicatesInPlacement);
    if (withExcluded) {
        out += ",\"excluded\":";
        AppendJsonStrings(out, report.excluded);
    }
    out += "}\n";
    return out;
}

std::optional<Runner::Report> Runner::ExecuteImportPlacement(const Step& step) {
    PlacementImportReport report;
    if (auto refused = ImportPlacementFile(table_, step.text, options_.CompRefIndex,
                                           placementUnits_, report, placementRead_))
        return Report{std::move(*refused)};
    // The summary informs; the run goes on after it.
    return Report{FormatPlacementImportReport(report), false};
}

std::optional<Runner::Report> Runner::ExecuteCheckPlacement(const Step& step) {
    // The first file is the step's own text, followed by any further files in order.
    std::vector<std::string> paths{step.text};
    paths.insert(paths.end(), step.moreFiles.begin(), step.moreFiles.end());
    PlacementCheckOptions options{.refColumn = options_.CompRefIndex};
    // Same rule as export: bom's do-not-fit applies only when it is active.
    if (bom_.options.doNotFit.Active()) options.doNotFit = bom_.options.doNotFit;
    // Non-empty patterns here also decide whether the JSON report gets its "excluded" key.
    options.exclude = export_.options.exclude;
    const PlacementCheckResult result = CheckPlacementFiles(table_, options, paths);
    // A refusal stops the step, and nothing is written to standard output or the report file.
    if (result.outcome.refusal) return Report{*result.outcome.refusal};
    out_.Write(result.outcome.summary);
    if (!bom_.reportJson.empty())
        WriteFileSafely(bom_.reportJson,
                        PlacementCheckJson(result.report, !options.exclude.Empty()));
    // The verdict is on standard output; differences only set the exit status.
    return Report{std::string(), false, !result.report.Agrees()};
}

}  // namespace tallovar::batch
