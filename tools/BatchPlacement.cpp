#include "tools/BatchPlacement.h"

#include <vector>

#include "core/io/FileIO.h"
#include "core/io/JsonText.h"
#include "tools/BatchRunner.h"

namespace tallovar::batch {

std::string PlacementCheckJson(const PlacementCheckReport& report) {
    std::string out = "{\"listOnly\":";
    AppendJsonStrings(out, report.listOnly);
    out += ",\"placementOnly\":";
    AppendJsonStrings(out, report.placementOnly);
    out += ",\"doNotFitPlaced\":";
    AppendJsonStrings(out, report.doNotFitPlaced);
    out += ",\"caseDifferences\":[";
    for (std::size_t i = 0; i < report.caseDifferences.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonStrings(out, {report.caseDifferences[i].first, report.caseDifferences[i].second});
    }
    out += "],\"duplicatesInList\":";
    AppendJsonStrings(out, report.duplicatesInList);
    out += ",\"duplicatesInPlacement\":";
    AppendJsonStrings(out, report.duplicatesInPlacement);
    out += "}\n";
    return out;
}

std::optional<Runner::Report> Runner::ExecuteImportPlacement(const Step& step) {
    PlacementImportReport report;
    if (auto refused =
            ImportPlacementFile(table_, step.text, options_.CompRefIndex, placementUnits_, report))
        return Report{std::move(*refused)};
    // The summary informs; the run goes on after it.
    return Report{FormatPlacementImportReport(report), false};
}

std::optional<Runner::Report> Runner::ExecuteCheckPlacement(const Step& step) {
    std::vector<PlacementFile> files;
    files.reserve(1 + step.moreFiles.size());
    // A file without records is a board side with no parts; one that is no
    // placement file at all refuses the check.
    try {
        files.push_back(ReadPlacementFile(step.text));
        for (const std::string& path : step.moreFiles)
            files.push_back(ReadPlacementFile(path));
    } catch (const NotAPlacementFile& error) {
        return Report{error.what()};
    }
    PlacementCheckOptions options{.refColumn = options_.CompRefIndex};
    if (bom_.options.doNotFit.Active()) options.doNotFit = bom_.options.doNotFit;
    const PlacementCheckReport report = CheckAgainstPlacement(table_, options, files);
    out_.Write(FormatPlacementCheckText(report));
    if (!bom_.reportJson.empty()) WriteFileSafely(bom_.reportJson, PlacementCheckJson(report));
    // The verdict is on standard output; differences only set the exit status.
    return Report{std::string(), false, !report.Agrees()};
}

}  // namespace tallovar::batch
