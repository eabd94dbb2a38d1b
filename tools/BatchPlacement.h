#pragma once
// The batch program's placement words: import-placement and check-placement,
// and the check's JSON report.

#include <string>

#include "core/placement/PlacementCheck.h"

namespace tallovar::batch {

// {"listOnly":[...],"placementOnly":[...],"doNotFitPlaced":[...],
//  "caseDifferences":[["r1","R1"],...],"duplicatesInList":[...],
//  "duplicatesInPlacement":[...]} and a line feed; with withExcluded (when
// --exclude-refs was given) an "excluded":[...] last.
[[nodiscard]] std::string PlacementCheckJson(const PlacementCheckReport& report,
                                             bool withExcluded = false);

}  // namespace tallovar::batch
