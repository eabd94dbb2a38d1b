#pragma once
// Check Against Placement: the references of the list against those of one
// or more placement files, in both directions, without changing the table.

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/collate/DoNotFit.h"
#include "core/export/ReferencePatterns.h"
#include "core/placement/PlacementFile.h"
#include "core/table/CellTable.h"

namespace tallovar {

struct PlacementCheckOptions {
    int refColumn = 0;
    // Rows the rule marks are parts that must not be placed; only used when
    // the rule is on.
    DoNotFitRule doNotFit{.words = {}, .columns = {}, .anyColumn = false};
    // References left out on both sides (test points, fiducials): listed as
    // excluded, never as missing.
    ReferencePatterns exclude{};
};

// Every list is in natural reference order; references compare without
// ASCII case and keep their first spelling.
struct PlacementCheckReport {
    std::vector<std::string> listOnly;        // in the list, in no placement file
    std::vector<std::string> placementOnly;   // in a placement file, not in the list
    std::vector<std::string> doNotFitPlaced;  // marked do-not-fit, yet placed
    std::vector<std::pair<std::string, std::string>> caseDifferences;  // (list, placement)
    std::vector<std::string> duplicatesInList;
    std::vector<std::string> duplicatesInPlacement;  // twice in a file or across the files
    std::vector<std::string> rangesNotExpanded;      // list pieces kept as one reference
    std::vector<std::string> filesWithoutParts;      // their names, as given; only a note
    std::vector<std::string> excluded;               // left out by pattern, either side
    std::size_t listReferences = 0;                  // distinct, in the list
    std::size_t placements = 0;                      // records, over all files
    std::size_t files = 0;

    // Whether the two sides agree (ranges kept whole are only a note).
    [[nodiscard]] bool Agrees() const;
};

// Splits the reference cells of the data rows (row 1 skipped when it holds
// the names) and compares them with the files' records. A negative
// refColumn throws EListError.
[[nodiscard]] PlacementCheckReport CheckAgainstPlacement(const CellTable& table,
                                                         const PlacementCheckOptions& options,
                                                         std::span<const PlacementFile> files);

// The report as readable text: a line of counts, one line per finding, a
// verdict.
[[nodiscard]] std::string FormatPlacementCheckText(const PlacementCheckReport& report);

}  // namespace tallovar
