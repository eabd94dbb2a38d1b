#pragma once
// The skip and group pass of the plain Collate: which rows stay, which group
// each row joins and what each group holds. A big table is grouped in two
// halves at once, one on a thread of its own, and the halves' groups are then
// merged so that everything, the groups' order included, is what one pass
// from the first row to the last gives.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"
#include "core/table/LargeAllocator.h"

namespace tallovar {

inline constexpr int kNoGroup = -1;

// A cell as the collate reads it, through the row as the grid's row lists
// read it: a negative column reads as the empty text, as does one beyond the
// table.
[[nodiscard]] inline std::string_view CollateCell(const CellTable& table, int col, int row) {
    if (col < 0 || col >= table.ColCount()) return {};
    return table.RowCells(row).Get(static_cast<std::size_t>(col));
}

// A group of rows that share a key; its reference list is the references of
// its rows joined by spaces.
struct CollateGroup {
    int headRow = 0;  // the first row, which the others merge into
    int count = 1;
    std::size_t refsSize = 0;  // the length of its reference list

    friend bool operator==(const CollateGroup&, const CollateGroup&) = default;
};

// What the skip and group pass learns of the rows.
struct CollateGroups {
    LargeVector<std::uint8_t> keep;  // for each row: it stays in the table
    LargeVector<int> groupOf;        // for each row: its group, or kNoGroup
    LargeVector<CollateGroup> groups;
};

// Tables of at least this many data rows are grouped in two halves.
inline constexpr std::size_t kGroupInHalvesFrom = 100000;

// A row whose skip cell matches goes, as long as another data row remains.
// Later rows with the same key join the first one's group, whose reference
// list grows by a space and their reference (when joinRefs). A row with a
// blank key stays on its own, unless it is blank throughout. A header row
// (firstRow 2) is kept as it is, in no group. A negative CompRefIndex with a
// merge to make throws EListError. halvesFrom is there for the tests.
[[nodiscard]] CollateGroups GroupCollateRows(const CellTable& table, const ColumnOptions& options,
                                             bool joinRefs, int firstRow,
                                             std::size_t halvesFrom = kGroupInHalvesFrom);

}  // namespace tallovar
