#pragma once
// The do-not-fit rule: a row marks a part that is not fitted when one of the
// chosen cells holds a marker word. Real lists put the marker in a column of
// its own that is empty for fitted parts, or last on the line, or spell it in
// several ways, so an empty cell or a missing one simply means "fitted".

#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellRow.h"

namespace tallovar {

// DNP, DNF, DNI, ... "do not place", "no stuff", "nofit".
[[nodiscard]] const std::vector<std::string>& DefaultDoNotFitWords();

struct DoNotFitRule {
    std::vector<std::string> words = DefaultDoNotFitWords();
    std::vector<int> columns;  // where to look; ignored when anyColumn
    bool anyColumn = false;

    // Whether the rule can mark anything at all.
    [[nodiscard]] bool Active() const { return !words.empty() && (anyColumn || !columns.empty()); }
    // A cell is a marker when, trimmed, it equals a word without ASCII case.
    [[nodiscard]] bool IsMarker(std::string_view cell) const;
    // Whether one of the row's chosen cells is a marker. Columns the row does
    // not reach, and negative ones, read as empty.
    [[nodiscard]] bool Marks(const CellRow& row) const;
};

// The words of a comma-separated list, trimmed, empty ones left out:
// "DNP, dnf,,Do Not Fit" gives DNP, dnf, Do Not Fit.
[[nodiscard]] std::vector<std::string> ParseWordList(std::string_view text);

}  // namespace tallovar
