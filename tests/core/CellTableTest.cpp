#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(table.Cell(c, 0), std::to_string(c));
    EXPECT_EQ(table.Cell(3, 5), "");
    EXPECT_EQ(table.RowHeight(5), 24);
    EXPECT_EQ(lastCol, 0);
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
}

namespace {

// The message an EListError carries, or "no error".
template <typename Fn>
std::string ListErrorOf(Fn&& fn) {
    try {
        fn();
    } catch (const EListError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(CellTable, FillFromTextStoresLinesAndEmptyLinesAsASpace) {
    CellTable table(4, 3);
    table.Row(1).FillFromText("x\r\ny\r\nz\r\nw\r\n");
    table.Row(1).FillFromText("A\r\n\r\nC\r\n");
    EXPECT_EQ(table.Cell(0, 1), "A");
    EXPECT_EQ(table.Cell(1, 1), " ");
    EXPECT_EQ(table.Cell(2, 1), "C");
    EXPECT_EQ(table.Cell(3, 1), "");

    table.Row(2).FillFromText("1\n2\r3\r\n4\n5\n6\n");
    EXPECT_EQ(table.Row(2).ViewText(), "1\r\n2\r\n3\r\n4\r\n");
    table.Row(2).FillFromText("");
    EXPECT_EQ(table.Row(2).ViewText(), "\r\n\r\n\r\n\r\n");
}

TEST(CellTable, CopyCellsKeepsTheCellsAfterTheList) {
    CellTable table(3, 3);
    table.Row(1).FillFromText("x\ny\nz\n");
    table.Row(1).CopyCells(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(table.Row(1).ViewText(), "a\r\nb\r\nz\r\n");

    // A longer list stops at the last column; a row view copies all of it.
    table.Row(2).CopyCells(std::vector<std::string>{"1", "", "3", "4"});
    EXPECT_EQ(table.Row(2).ViewText(), "1\r\n\r\n3\r\n");
    table.Row(1).CopyCells(table.Row(2));
    EXPECT_EQ(table.Row(1).ViewText(), "1\r\n\r\n3\r\n");
    table.Row(1).CopyCells(table.Row(1));
    EXPECT_EQ(table.Row(1).ViewText(), "1\r\n\r\n3\r\n");
}

TEST(CellTable, FindTextComparesWithoutCaseFromTheHeaderDown) {
    CellTable table;
    int lastCol = 0;
    ClearGrid(table, lastCol);
    EXPECT_EQ(table.Column(3).FindText("3"), 0);
    table.SetCell(0, 7, "R1");
    table.SetCell(0, 9, "r1");
    EXPECT_EQ(table.Column(0).FindText("r1"), 7);
    EXPECT_EQ(table.Column(0).FindText("R2"), -1);
    EXPECT_EQ(table.Column(40).FindText(""), 0);  // outside the table every cell reads empty
}

TEST(CellTable, CountChangesKeepCellsInsideAndForgetTheRest) {
    CellTable table;
    table.SetCell(2, 50, "gone");
    table.SetCell(2, 5, "kept");
    table.SetRowHeight(50, 90);
    table.SetColWidth(29, 10);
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
    table.Row(5).SetItem(30, "lost");
    table.Column(30).SetItem(5, "lost");
    table.SetColCount(31);
    EXPECT_EQ(table.Cell(30, 5), "");
}

TEST(CellTable, IndexesOutsideTheTable) {
    CellTable table;
    EXPECT_EQ(table.Cell(30, 5), "");
    EXPECT_EQ(table.Cell(0, 201), "");
    EXPECT_EQ(table.Row(5).Item(-1), "");
    EXPECT_EQ(table.RowHeight(500), 24);
    EXPECT_EQ(table.ColWidth(500), 64);

    const std::string minusOne = "List index out of bounds (-1)";
    EXPECT_EQ(ListErrorOf([&] { (void)table.Cell(-1, 5); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { table.SetCell(-1, 5, "x"); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { (void)table.Cell(0, -7); }), "List index out of bounds (-7)");
    EXPECT_EQ(ListErrorOf([&] { table.Row(5).SetItem(-1, "x"); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { (void)table.Column(-1); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { (void)table.Row(-1); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { (void)table.Column(2).Item(-1); }), minusOne);
    EXPECT_EQ(ListErrorOf([&] { table.Column(2).SetItem(-1, "x"); }), minusOne);
    std::string thirtyEmptyLines;
    for (int i = 0; i < 30; ++i)
        thirtyEmptyLines += "\r\n";
    EXPECT_EQ(table.Row(500).ViewText(), thirtyEmptyLines);
    table.Row(500).SetItem(1, "x");  // a row outside the table takes nothing
    EXPECT_EQ(table.Row(500).ViewText(), thirtyEmptyLines);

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
    table.SetRowCount(201);
    EXPECT_EQ(table.Selection(), (GridRect{2, 3, 4, 6}));
    table.SetRowCount(5);
    EXPECT_EQ(table.Selection(), (GridRect{4, 4, 4, 4}));
    EXPECT_EQ(table.Anchor(), (GridCoord{4, 4}));

    table.SetSelection(GridRect{1, 1, 29, 2});
    table.SetColCount(10);
    EXPECT_EQ(table.Selection(), (GridRect{9, 2, 9, 2}));
}

TEST(CellTable, SelectionIsStoredUnclampedAndReadOrdered) {
    CellTable table;
    table.SetSelection(GridRect{3, 0, 40, 500});
    EXPECT_EQ(table.Selection(), (GridRect{3, 0, 40, 500}));
    table.SetAnchorAndCurrent(GridCoord{5, 6}, GridCoord{1, 2});
    EXPECT_EQ(table.Selection(), (GridRect{1, 2, 5, 6}));
}

TEST(CellTable, ColumnViewsIncludeTheHeaderCell) {
    CellTable table(3, 4);
    int lastCol = 0;
    ClearGrid(table, lastCol);
    table.SetCell(1, 2, "b");
    EXPECT_EQ(table.Column(1).ViewText(), "1\r\n\r\nb\r\n\r\n");
    table.Column(2).CopyCells(table.Column(1));
    EXPECT_EQ(table.Column(2).ViewText(), "1\r\n\r\nb\r\n\r\n");
    table.Column(1).EmptyCells();
    EXPECT_EQ(table.Column(1).ViewText(), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(table.Column(1).Count(), 4);
    EXPECT_EQ(table.Row(1).Count(), 3);
}

TEST(CellTable, WholeRowOperations) {
    CellTable table(4, 5);
    table.Row(1).FillFromText("a\nb\nc\nd\n");
    table.Row(2).FillFromText("e\n\n\n");
    table.SetRowHeight(3, 40);
    EXPECT_EQ(table.Row(1).ViewText(), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(table.Row(2).ViewText(), "e\r\n \r\n \r\n\r\n");

    const std::vector<std::string_view> cells{"p", "", "q", "r", "dropped"};
    table.AssignRow(1, cells);
    EXPECT_EQ(table.Row(1).ViewText(), "p\r\n\r\nq\r\nr\r\n");
    table.EmptyRow(1);
    EXPECT_EQ(table.Row(1).ViewText(), "\r\n\r\n\r\n\r\n");
}

TEST(CellTable, CellsChangeInPlaceWithoutDisturbingTheirNeighbours) {
    CellTable table(6, 2);
    table.SetCell(4, 1, "e");
    table.SetCell(1, 1, "bb");
    table.SetCell(1, 1, "b-longer");
    table.SetCell(2, 1, "c");
    table.SetCell(1, 1, "");
    table.SetCell(4, 1, "");
    EXPECT_EQ(table.Row(1).ViewText(), "\r\n\r\nc\r\n\r\n\r\n\r\n");
    table.SetCell(2, 1, "");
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
        CellTable changed = table;
        change(changed);
        EXPECT_FALSE(changed.Holds(taken)) << name;
    }
    // The same text written again, in a new block, is no change.
    CellTable rewritten = table;
    const std::vector<std::string_view> same = {"R1"};
    rewritten.AssignRow(1, same);
    EXPECT_TRUE(rewritten.Holds(taken));

    CellTable other(2, 3);
    other.SetColWidth(0, 33);
    other.RestoreContents(std::move(taken));
    EXPECT_EQ(other.ColCount(), 4);
    EXPECT_EQ(other.RowCount(), 6);
    EXPECT_EQ(other.Cell(1, 2), "10k");
    EXPECT_EQ(other.RowHeight(2), 50);
    EXPECT_EQ(other.Selection(), (GridRect{0, 1, 1, 2}));
    EXPECT_TRUE(other.FirstRowIsHeader());
    // Widths are not contents: the columns that stay keep theirs.
    EXPECT_EQ(other.ColWidth(0), 33);
    EXPECT_EQ(other.ColWidth(3), CellTable::kDefaultColWidth);
}
