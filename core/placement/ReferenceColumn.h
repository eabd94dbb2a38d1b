#pragma once
// The column of reference designators as a header row names it ("Ref",
// "Designator", "Part", ...), for the commands that compare the list with
// placement files: a grouped BOM rarely keeps its references in column 0.

#include <optional>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar {

// Whether a column name reads as the references' one: ref, refs, reference,
// references, refdes, designator, designators, reference designator(s), part,
// parts, compared without case, blanks or punctuation.
[[nodiscard]] bool NamesReferences(std::string_view name);

// The column row 1 names so, when the table has a header row (the leftmost
// of the best-ranked name: "Ref" before "Part"); nothing otherwise.
[[nodiscard]] std::optional<int> ReferenceColumnByName(const CellTable& table);

// The reference column of the placement commands: the named one, else
// fallback (the toolbar's).
[[nodiscard]] int PlacementReferenceColumn(const CellTable& table, int fallback);

}  // namespace tallovar
