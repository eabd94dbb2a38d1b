#pragma once
// A compare in words, once for the window and the batch program: the counts,
// the one-line summary, and each change, part and note as a finding.

#include <string>
#include <vector>

#include "core/compare/BomCompare.h"
#include "core/table/CommandOutcome.h"

namespace tallovar {

// Counts "added", "removed", "changed", "notFitted", "fittedAgain",
// "spellingOnly", "unchanged", "quantities"; the summary "2 added, 1 removed,
// 3 changed, ... 140 unchanged"; findings kind by kind: each reference's
// change ("C5: Value 100n -> 1u"), each part's count ("100n | 0603: 5 -> 4,
// +C9 -C5"), then the notes (doubled references, columns one list lacks).
[[nodiscard]] CommandOutcome CompareOutcome(const CompareReport& report);

// One line of the compare as a table shows it: kind, reference, column, old
// and new value. A reference with several changed cells has one line each.
struct CompareLine {
    ChangeKind kind = ChangeKind::Changed;
    std::string ref;
    std::string column;  // empty for a whole reference (added, removed, fit)
    std::string before;
    std::string after;
};
[[nodiscard]] std::vector<CompareLine> CompareLines(const CompareReport& report);

// The lines as a table with a header row (Change, Reference, Column, Old,
// New), as Save as CSV writes it.
[[nodiscard]] CellTable CompareLinesTable(const std::vector<CompareLine>& lines);

}  // namespace tallovar
