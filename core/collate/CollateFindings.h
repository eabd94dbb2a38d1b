#pragma once
// The findings of a collate with options in words, once for the window's
// report panel and the batch program's summary: each finding with the title
// of its kind, its text and the result row it concerns, and the counts line.

#include "core/collate/OptionsCollate.h"
#include "core/table/CommandOutcome.h"

namespace tallovar {

// Counts "rowsIn", "groups", "parts", "doNotFit", "conflicts",
// "nearDuplicateKeys", "doubledReferences"; the summary
// "142 rows in, 63 groups, 140 parts, 2 do not fit, ..."; the findings kind
// by kind, each kind's findings together.
[[nodiscard]] CommandOutcome CollateOutcome(const CollateReport& report);

}  // namespace tallovar
