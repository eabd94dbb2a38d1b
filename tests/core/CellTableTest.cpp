#include <gtest/gtest.h>

#include "core/CellTable.h"
#include "core/Errors.h"

using namespace tallovar;

TEST(CellTable, NewTableHasDefaultCountsAndSizes) {
    CellTable table;
    EXPECT_EQ(table.ColCount(), 30);
    EXPECT_EQ(table.RowCount(), 201);
    EXPECT_EQ(table.RowHeight(200), 24);
    EXPECT_EQ(table.ColWidth(29), 64);
}

TEST(CellTable, ClearGridLabelsHeaderAndEmptiesData) {
    CellTable table;
    int lastCol = 7;
    table.SetCell(3, 5, "x");
    table.SetRowHeight(5, 80);
    ClearGrid(table, lastCol);
    for (int c = 0; c < 30; ++c) EXPECT_EQ(table.Cell(c, 0), std::to_string(c));
    EXPECT_EQ(table.Cell(3, 5), "");
    EXPECT_EQ(table.RowHeight(5), 24);
    EXPECT_EQ(lastCol, 0);
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
}
