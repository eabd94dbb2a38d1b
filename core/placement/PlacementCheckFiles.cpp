/*
 * Reads every path into a placement file and compares them with the table, or returns only a
 * refusal when one file is not a placement file. On success it adds the files with no records to
 * the report, then fills the outcome's counts and its text summary.
 */
#include "core/placement/PlacementCheckFiles.h"

#include <vector>

#include "core/placement/PlacementFile.h"

namespace tallovar {

PlacementCheckResult CheckPlacementFiles(const CellTable& table,
                                         const PlacementCheckOptions& options,
                                         std::span<const std::string> paths) {
    PlacementCheckResult result;
    std::vector<PlacementFile> files;
    files.reserve(paths.size());
    // Only NotAPlacementFile is caught; any other read error propagates to the caller.
    try {
        for (const std::string& path : paths)
            files.push_back(ReadPlacementFile(path));
    } catch (const NotAPlacementFile& error) {
        result.outcome.refusal = error.what();
        return result;
    }
    result.report = CheckAgainstPlacement(table, options, files);
    // files and paths share indices because files were pushed in path order; this runs before
    // formatting so the text names these files.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].records.empty()) result.report.filesWithoutParts.push_back(paths[i]);
    const PlacementCheckReport& report = result.report;
    result.outcome.SetCount("listOnly", static_cast<long long>(report.listOnly.size()));
    result.outcome.SetCount("placementOnly", static_cast<long long>(report.placementOnly.size()));
    result.outcome.SetCount("doNotFitPlaced", static_cast<long long>(report.doNotFitPlaced.size()));
    result.outcome.summary = FormatPlacementCheckText(report);
    return result;
}

}  // namespace tallovar
