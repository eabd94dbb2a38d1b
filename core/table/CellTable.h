#pragma once
// The grid's contents: a rectangle of text cells addressed by column and row
// from 0 (row 0 is the header row), with per-row heights, per-column widths and
// a selection. Cells outside the counts hold nothing: reading them gives the
// empty text and writing them does nothing.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellRow.h"
#include "core/table/LargeAllocator.h"

namespace tallovar {

struct GridCoord {
    int Col = 0;
    int Row = 0;
    friend bool operator==(const GridCoord&, const GridCoord&) = default;
};

// A block of cells, both corners included; Left <= Right and Top <= Bottom
// when read from the table.
struct GridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

using RowList = LargeVector<CellRow>;

// Everything a command can change in a table but the column widths, held
// apart from it: the rows share their blocks with the table's until either
// side writes, so holding a table costs a handle and a height a row.
struct TableContents {
    RowList Rows;
    LargeVector<int> RowHeights;
    int ColCount = 0;
    GridCoord Anchor;
    GridCoord Current;
    bool FirstRowIsHeader = false;
    int LastCol = 0;
    int PlacementCol = -1;
};

class CellTable {
  public:
    static constexpr int kDefaultColCount = 30;
    static constexpr int kDefaultRowCount = 201;
    static constexpr int kDefaultRowHeight = 24;
    static constexpr int kDefaultColWidth = 64;
    // The narrowest a column is dragged or stored.
    static constexpr int kMinColWidth = 8;

    CellTable() : CellTable(kDefaultColCount, kDefaultRowCount) {}
    CellTable(int colCount, int rowCount);

    [[nodiscard]] int ColCount() const { return static_cast<int>(colWidths_.size()); }
    [[nodiscard]] int RowCount() const { return static_cast<int>(rows_.size()); }
    // Growing adds empty cells with the default size; shrinking forgets what
    // leaves. A different count leaves the selection as the current cell.
    void SetColCount(int count);
    void SetRowCount(int count);

    // Negative indexes throw EListError; indexes beyond the counts read empty.
    [[nodiscard]] std::string_view CellView(int col, int row) const;
    [[nodiscard]] std::string Cell(int col, int row) const {
        return std::string(CellView(col, row));
    }
    void SetCell(int col, int row, std::string_view text);

    [[nodiscard]] int RowHeight(int row) const;
    void SetRowHeight(int row, int height);
    [[nodiscard]] int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    [[nodiscard]] GridRect Selection() const;
    // The top-left corner becomes the anchor, the bottom-right the current
    // cell; stored as given, without clamping.
    void SetSelection(const GridRect& block);
    [[nodiscard]] GridCoord Anchor() const { return anchor_; }
    [[nodiscard]] GridCoord Current() const { return current_; }
    void SetAnchorAndCurrent(GridCoord anchor, GridCoord current);

    // When on, data row 1 holds the column names: the commands made for real
    // BOM work (import, options collate, placement, CSV export) take it as
    // names and never as a part. Open, Paste, Collate, the position import,
    // Copy and Save ignore it, and nothing but its setter changes it.
    [[nodiscard]] bool FirstRowIsHeader() const { return firstRowIsHeader_; }
    void SetFirstRowIsHeader(bool on) { firstRowIsHeader_ = on; }

    // The marker of how far the used columns reach, as each command leaves
    // it: Open, Paste and the imports set it to the field count of the widest
    // line, the collates to the index of the last column with data, Clear to
    // 0; the position import reads it. Kept exactly so, since the position
    // import's columns depend on it.
    [[nodiscard]] int LastCol() const { return lastCol_; }
    void SetLastCol(int col) { lastCol_ = col; }
    // The number of columns a writer must keep so that no cell is lost: up to
    // the last data column holding a non-blank cell, and never fewer than
    // LastCol marks (which may reach past ColCount after a wide paste). Every
    // export and every new column block starts from it.
    [[nodiscard]] int UsedWidth() const;

    // The first of the four columns Import Placement fills (X, Y, rotation,
    // side), or -1 when there are none: a second placement file of the same
    // board fills the same block. Loads, Clear and the collates, which move
    // columns, forget it.
    [[nodiscard]] int PlacementCol() const { return placementCol_; }
    void SetPlacementCol(int col) { placementCol_ = col; }

    // Whole-row access for the operations that must run in linear time.
    // The row must lie inside the table.
    [[nodiscard]] const CellRow& RowCells(int row) const {
        return rows_[static_cast<std::size_t>(row)];
    }
    void AssignRow(int row, std::span<const std::string_view> cells);
    // Cells firstCol, firstCol + 1, ... take the given texts (those past the
    // last column drop); the row's other cells keep theirs.
    void OverwriteRow(int row, int firstCol, std::span<const std::string_view> cells);
    void EmptyRow(int row);
    // Puts rows in place of the data rows (row 1 on), each of the default
    // height; the header row stays. No row may hold a cell beyond the last
    // column. For a load that builds its rows first and so fails without a
    // trace.
    void ReplaceDataRows(RowList rows);

    [[nodiscard]] TableContents Contents() const;
    // Puts cells, which hold no cell beyond the last column, in place of the
    // row's; a row taken from Contents keeps sharing its block.
    void PutRow(int row, CellRow cells) { rows_[static_cast<std::size_t>(row)] = std::move(cells); }
    // Puts contents back; the columns that stay keep their widths, added
    // ones get the default.
    void RestoreContents(TableContents contents);
    // Whether the table holds what contents holds. Rows still sharing their
    // block with contents are equal at once; the others compare their cells.
    [[nodiscard]] bool Holds(const TableContents& contents) const;

  private:
    void CheckNotNegative(int index) const;
    void CollapseSelectionAfterCountChange();

    RowList rows_;
    LargeVector<int> rowHeights_;
    std::vector<int> colWidths_;
    GridCoord anchor_;
    GridCoord current_;
    bool firstRowIsHeader_ = false;
    int lastCol_ = 0;
    int placementCol_ = -1;
};

// Labels the header cells with their column numbers, empties every data row
// and gives it the default height, sets LastCol to 0, forgets the placement
// block and selects column 0, row 1.
void ClearGrid(CellTable& table);

}  // namespace tallovar
