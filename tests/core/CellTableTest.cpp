/*
 * These tests pin down how CellTable behaves: a new table is 30 columns by 201 rows, and ClearGrid
 * resets it. Count changes drop cells and sizes beyond the new bounds and move the selection.
 * Out-of-range reads give empty text or default sizes, while negative indexes and out-of-range
 * size writes throw. The rest cover whole-row writes and the Contents, Holds and RestoreContents
 * round trip. Each test builds its own tables, so no test depends on another having run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/table/CellTable.h"
#include "core/table/Errors.h"

using namespace tallovar;

TEST(CellTable, NewTableHasDefaultCountsAndSizes) {
    CellTable table;
    EXPECT_EQ(table.ColCount(), 30);
    EXPECT_EQ(table.RowCount(), 201);
    // The last row, 200, and the last column, 29, already carry the default height 24 and width
    // 64.
    EXPECT_EQ(table.RowHeight(200), 24);
    EXPECT_EQ(table.ColWidth(29), 64);
}

TEST(CellTable, ClearGridLabelsHeaderAndEmptiesData) {
    CellTable table;
    table.SetLastCol(7);
    table.SetCell(3, 5, "x");
    table.SetRowHeight(5, 80);
    ClearGrid(table);
    // ClearGrid writes each column's index as text into row 0, so column 12 reads "12".
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(table.Cell(c, 0), std::to_string(c));
    EXPECT_EQ(table.Cell(3, 5), "");
    EXPECT_EQ(table.RowHeight(5), 24);
    EXPECT_EQ(table.LastCol(), 0);
    // After clearing, the selection is the single cell at column 0, row 1, just under the header
    // row.
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
}

namespace {

// The message an EListError carries, or "no error".
template <typename Fn>
std::string ListErrorOf(Fn&& fn) {
    // Only EListError is caught, so any other exception still fails the test, and returning "no
    // error" makes a missing throw show in the EXPECT_EQ message.
    try {
        fn();
    } catch (const EListError& error) {
        return error.what();
    }
    return "no error";
}

using Texts = std::vector<std::string>;

// Every cell of the row, in column order.
Texts Cells(const CellTable& table, int row) {
    Texts cells;
    for (int c = 0; c < table.ColCount(); ++c)
        cells.emplace_back(table.CellView(c, row));
    return cells;
}

}  // namespace

TEST(CellTable, CountChangesKeepCellsInsideAndForgetTheRest) {
    CellTable table;
    table.SetCell(2, 50, "gone");
    table.SetCell(2, 5, "kept");
    table.SetRowHeight(50, 90);
    table.SetColWidth(29, 10);
    // Shrinking to 11 rows and 20 columns discards row 50 and column 29, so growing back gives
    // them empty text and default sizes.
    table.SetRowCount(11);
    table.SetColCount(20);
    table.SetRowCount(201);
    table.SetColCount(30);
    EXPECT_EQ(table.Cell(2, 50), "");
    EXPECT_EQ(table.Cell(2, 5), "kept");
    EXPECT_EQ(table.RowHeight(50), 24);
    EXPECT_EQ(table.ColWidth(29), 64);

    // A write outside the table does nothing, now or later.
    table.SetCell(30, 5, "lost");
    // Growing the table after a write at column 30 shows that the write was not kept for later.
    table.SetColCount(31);
    EXPECT_EQ(table.Cell(30, 5), "");
}

TEST(CellTable, IndexesOutsideTheTable) {
    CellTable table;
    EXPECT_EQ(table.Cell(30, 5), "");
    EXPECT_EQ(table.Cell(0, 201), "");
    // Reads past the end never throw; only a negative index does, and the message carries that
    // index, as with -7 below.
    EXPECT_EQ(table.RowHeight(500), 24);
    EXPECT_EQ(table.ColWidth(500), 64);

    const std::string minusOne = "List index out of bounds (-1)";
    EXPECT_EQ(ListErrorOf([&] { (void)table.Cell(-1, 5); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { table.SetCell(-1, 5, "x"); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { (void)table.Cell(0, -7); }), "List index out of bounds (-7)");
    EXPECT_EQ(ListErrorOf([&] { table.SetCell(0, -1, "x"); }), minusOne);
    table.SetCell(1, 500, "x");  // a row outside the table takes nothing
    EXPECT_EQ(table.Cell(1, 500), "");

    // Unlike reads, setting a size outside the table throws EGridError, whether the index is past
    // the end or below zero.
    for (const auto& set : {std::function<void()>([&] { table.SetRowHeight(201, 5); }),
                            std::function<void()>([&] { table.SetRowHeight(-1, 5); }),
                            std::function<void()>([&] { table.SetColWidth(30, 5); })}) {
        try {
            set();
            ADD_FAILURE() << "no error";
        } catch (const EGridError& error) {
            EXPECT_STREQ(error.what(), "Grid index out of range");
        }
    }
}

TEST(CellTable, ACountChangeLeavesTheCurrentCellSelected) {
    CellTable table;
    table.SetSelection(GridRect{2, 3, 4, 6});
    // A count change that leaves the selection inside the table keeps it as it was.
    table.SetRowCount(201);
    EXPECT_EQ(table.Selection(), (GridRect{2, 3, 4, 6}));
    // With 5 rows, the selection collapses to one cell: column 4, and row 6 clamped to the last
    // row, 4. The anchor moves there too.
    table.SetRowCount(5);
    EXPECT_EQ(table.Selection(), (GridRect{4, 4, 4, 4}));
    EXPECT_EQ(table.Anchor(), (GridCoord{4, 4}));

    table.SetSelection(GridRect{1, 1, 29, 2});
    table.SetColCount(10);
    // Likewise column 29 clamps to 9 when the count drops to 10, and row 2 is kept.
    EXPECT_EQ(table.Selection(), (GridRect{9, 2, 9, 2}));
}

TEST(CellTable, SelectionIsStoredUnclampedAndReadOrdered) {
    CellTable table;
    // Column 40 and row 500 lie outside the table, yet they are stored and read back unchanged.
    table.SetSelection(GridRect{3, 0, 40, 500});
    EXPECT_EQ(table.Selection(), (GridRect{3, 0, 40, 500}));
    table.SetAnchorAndCurrent(GridCoord{5, 6}, GridCoord{1, 2});
    // Anchor (5,6) and current (1,2) read back ordered, with left and top taking the smaller
    // values: {1,2,5,6}.
    EXPECT_EQ(table.Selection(), (GridRect{1, 2, 5, 6}));
}

TEST(CellTable, WholeRowOperations) {
    CellTable table(4, 5);
    const std::vector<std::string_view> cells{"p", "", "q", "r", "dropped"};
    // With four columns, the fifth text is dropped, and "" stays an empty cell.
    table.AssignRow(1, cells);
    EXPECT_EQ(Cells(table, 1), (Texts{"p", "", "q", "r"}));

    // An overwrite keeps the cells before and after the texts it is given.
    const std::vector<std::string_view> two{"a", "b"};
    table.OverwriteRow(1, 1, two);
    EXPECT_EQ(Cells(table, 1), (Texts{"p", "a", "b", "r"}));
    const std::vector<std::string_view> past{"1", "", "3", "dropped"};
    // Writing four texts from column 1 fills columns 1 to 3; the fourth falls past the end.
    table.OverwriteRow(1, 1, past);
    EXPECT_EQ(Cells(table, 1), (Texts{"p", "1", "", "3"}));
    table.OverwriteRow(2, 3, two);
    EXPECT_EQ(Cells(table, 2), (Texts{"", "", "", "a"}));
    EXPECT_EQ(ListErrorOf([&] { table.OverwriteRow(2, -1, two); }),
              "List index out of bounds (-1)");

    table.EmptyRow(1);
    EXPECT_EQ(Cells(table, 1), (Texts{"", "", "", ""}));
    // Once a row is emptied, its cell store reports Empty instead of holding a run of empty texts.
    EXPECT_TRUE(table.RowCells(1).Empty());
}

TEST(CellTable, CellsChangeInPlaceWithoutDisturbingTheirNeighbours) {
    CellTable table(6, 2);
    table.SetCell(4, 1, "e");
    table.SetCell(1, 1, "bb");
    // A cell grows in the middle of a row; the checks below show its neighbours' text is unharmed.
    table.SetCell(1, 1, "b-longer");
    table.SetCell(2, 1, "c");
    table.SetCell(1, 1, "");
    table.SetCell(4, 1, "");
    EXPECT_EQ(Cells(table, 1), (Texts{"", "", "c", "", "", ""}));
    table.SetCell(2, 1, "");
    // Clearing the last non-empty cell leaves the row Empty, just as EmptyRow does.
    EXPECT_TRUE(table.RowCells(1).Empty());
}

TEST(CellTable, ContentsTakenComeBackExactlyAndTellAChange) {
    CellTable table(4, 6);
    table.SetCell(0, 1, "R1");
    table.SetCell(1, 2, "10k");
    table.SetRowHeight(2, 50);
    table.SetColWidth(1, 90);
    table.SetSelection({0, 1, 1, 2});
    table.SetFirstRowIsHeader(true);
    // The snapshot holds the counts, cells, row heights, selection and header flag, and Holds
    // compares a table against it.
    TableContents taken = table.Contents();
    EXPECT_TRUE(table.Holds(taken));

    // Each kind of change is seen.
    const std::pair<const char*, std::function<void(CellTable&)>> changes[] = {
        {"a cell", [](CellTable& t) { t.SetCell(1, 2, "22k"); }},
        {"a cell of the same length", [](CellTable& t) { t.SetCell(0, 1, "R2"); }},
        {"a row height", [](CellTable& t) { t.SetRowHeight(3, 30); }},
        {"the row count", [](CellTable& t) { t.SetRowCount(7); }},
        {"the column count", [](CellTable& t) { t.SetColCount(5); }},
        {"the selection",
         [](CellTable& t) {
             t.SetSelection({2, 2, 2, 2});
         }},
        {"the header flag", [](CellTable& t) { t.SetFirstRowIsHeader(false); }},
    };
    for (const auto& [name, change] : changes) {
        // Each change goes to a copy, so table still matches taken for the next case.
        CellTable changed = table;
        change(changed);
        EXPECT_FALSE(changed.Holds(taken)) << name;
    }
    // The same text written again, in a new block, is no change.
    CellTable rewritten = table;
    const std::vector<std::string_view> same = {"R1"};
    rewritten.AssignRow(1, same);
    // Holds compares the text itself, not where it is stored, so the rewritten row still matches.
    EXPECT_TRUE(rewritten.Holds(taken));

    CellTable other(2, 3);
    other.SetColWidth(0, 33);
    // The counts come from taken, so other grows from 2 by 3 to 4 by 6.
    other.RestoreContents(std::move(taken));
    EXPECT_EQ(other.ColCount(), 4);
    EXPECT_EQ(other.RowCount(), 6);
    EXPECT_EQ(other.Cell(1, 2), "10k");
    EXPECT_EQ(other.RowHeight(2), 50);
    EXPECT_EQ(other.Selection(), (GridRect{0, 1, 1, 2}));
    EXPECT_TRUE(other.FirstRowIsHeader());
    // Widths are not contents: the columns that stay keep theirs.
    EXPECT_EQ(other.ColWidth(0), 33);
    // Column 3 did not exist in other before, so it takes the default width.
    EXPECT_EQ(other.ColWidth(3), CellTable::kDefaultColWidth);
}
