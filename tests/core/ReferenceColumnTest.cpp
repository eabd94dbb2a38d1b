// The reference column a header row names, for the placement commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/placement/ReferenceColumn.h"

namespace tallovar {
namespace {

// The header cells go in row 1 and the reference "C1" below them. headerFlag is the table's
// first-row-is-header setting, and column is the expected answer.
struct NamesCase {
    const char* name;
    std::vector<std::string> header;
    bool headerFlag;
    std::optional<int> column;
};

TEST(ReferenceColumn, TheHeaderRowNamesItOnlyWhenItIsAHeaderRow) {
    // Names are compared without case, blanks or punctuation ("Ref. Des."). Ref wins over Part,
    // Part alone is accepted, and the leftmost of equal names is taken.
    const NamesCase cases[] = {
        {"Designator", {"Qty", "Value", "Designator"}, true, 2},
        {"without case, blanks or punctuation", {"Qty", "Ref. Des."}, true, 1},
        {"Reference Designators", {"Value", "Reference Designators"}, true, 1},
        {"Ref before Part", {"Part", "Value", "Ref"}, true, 2},
        {"Part alone (EAGLE)", {"Part", "Value", "Device"}, true, 0},
        {"the leftmost of two", {"Value", "Designator", "Designator"}, true, 1},
        {"no such name", {"Qty", "Value", "Part Number"}, true, std::nullopt},
        {"no header row", {"Ref", "Value"}, false, std::nullopt},
    };
    for (const NamesCase& c : cases) {
        // Six columns and three rows, as CellTable is constructed elsewhere with the column count
        // first.
        CellTable table(6, 3);
        for (std::size_t col = 0; col < c.header.size(); ++col)
            table.SetCell(static_cast<int>(col), 1, c.header[col]);
        table.SetCell(0, 2, "C1");
        table.SetFirstRowIsHeader(c.headerFlag);
        EXPECT_EQ(ReferenceColumnByName(table), c.column) << c.name;
        // PlacementReferenceColumn returns the named column, or the fallback given (5 here) when
        // ReferenceColumnByName finds none.
        EXPECT_EQ(PlacementReferenceColumn(table, 5), c.column.value_or(5)) << c.name;
    }
}

}  // namespace
}  // namespace tallovar
