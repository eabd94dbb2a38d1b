#pragma once
// Check Against Placement from the files' paths, as the window and the batch
// program both run it: read every file, refuse when one is no placement file,
// else compare.

#include <span>
#include <string>

#include "core/placement/PlacementCheck.h"
#include "core/table/CellTable.h"
#include "core/table/CommandOutcome.h"

namespace tallovar {

struct PlacementCheckResult {
    // The refusal ("Not a placement file: PATH"), or the counts "listOnly",
    // "placementOnly", "doNotFitPlaced" and the report as text in summary.
    CommandOutcome outcome;
    PlacementCheckReport report;  // empty when refused
};

// A file without records (no text at all, or a header only) is a board side
// with no parts, named in the report. Other read errors
// (a file that cannot be opened) throw as reading a file does.
[[nodiscard]] PlacementCheckResult CheckPlacementFiles(const CellTable& table,
                                                       const PlacementCheckOptions& options,
                                                       std::span<const std::string> paths);

}  // namespace tallovar
