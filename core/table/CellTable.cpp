/*
 * Holds the grid as one CellRow per row, plus row heights and column widths in vectors kept the
 * same length as the rows and columns. ColCount is the length of colWidths_, so changing the
 * column count means resizing those widths. Every change of count clamps the current cell into the
 * grid and collapses the selection onto it. Contents copies the rows so that they share blocks
 * with the table. RestoreContents and Holds take those copies back or compare against them, which
 * keeps undo snapshots cheap.
 */
#include "core/table/CellTable.h"

#include <algorithm>

#include "core/table/Errors.h"
#include "core/text/Text.h"

namespace tallovar {

CellTable::CellTable(int colCount, int rowCount) {
    SetColCount(colCount);
    SetRowCount(rowCount);
    // The counts were just set, so the selection starts on column 0, row 1 when there is a data
    // row. With 201 rows that is (0,1); a table with only a header row starts at (0,0).
    anchor_ = current_ = GridCoord{0, rowCount > 1 ? 1 : 0};
}

void CellTable::CheckNotNegative(int index) const {
    if (index < 0) throw EListError(index);
}

void CellTable::SetColCount(int count) {
    if (count < 0) throw EGridError();
    if (count == ColCount()) return;
    // Only shrinking touches the rows: each is truncated so that no row keeps a cell past the last
    // column. Growing needs no work, since cells that are not stored already read empty.
    if (count < ColCount())
        for (CellRow& row : rows_)
            row.Truncate(static_cast<std::size_t>(count));
    colWidths_.resize(static_cast<std::size_t>(count), kDefaultColWidth);
    CollapseSelectionAfterCountChange();
}

void CellTable::SetRowCount(int count) {
    if (count < 0) throw EGridError();
    if (count == RowCount()) return;
    // New rows are empty CellRows costing only a handle, and each gets the default height.
    rows_.resize(static_cast<std::size_t>(count));
    rowHeights_.resize(static_cast<std::size_t>(count), kDefaultRowHeight);
    CollapseSelectionAfterCountChange();
}

void CellTable::CollapseSelectionAfterCountChange() {
    // With no columns or rows, max(0, -1) keeps the index at 0 rather than -1.
    current_.Col = std::min(current_.Col, std::max(0, ColCount() - 1));
    current_.Row = std::min(current_.Row, std::max(0, RowCount() - 1));
    anchor_ = current_;
}

std::string_view CellTable::CellView(int col, int row) const {
    CheckNotNegative(col);
    CheckNotNegative(row);
    // The view points into the row's block or viewed line, and is valid only until that row is
    // next written.
    if (col >= ColCount() || row >= RowCount()) return {};
    return rows_[static_cast<std::size_t>(row)].Get(static_cast<std::size_t>(col));
}

void CellTable::SetCell(int col, int row, std::string_view text) {
    CheckNotNegative(col);
    CheckNotNegative(row);
    if (col >= ColCount() || row >= RowCount()) return;
    rows_[static_cast<std::size_t>(row)].Set(static_cast<std::size_t>(col), text);
}

int CellTable::RowHeight(int row) const {
    CheckNotNegative(row);
    // A row past the count reads the default height, while SetRowHeight throws for the same row.
    return row < RowCount() ? rowHeights_[static_cast<std::size_t>(row)] : kDefaultRowHeight;
}

void CellTable::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount()) throw EGridError();
    rowHeights_[static_cast<std::size_t>(row)] = height;
}

int CellTable::ColWidth(int col) const {
    CheckNotNegative(col);
    return col < ColCount() ? colWidths_[static_cast<std::size_t>(col)] : kDefaultColWidth;
}

void CellTable::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) throw EGridError();
    colWidths_[static_cast<std::size_t>(col)] = width;
}

GridRect CellTable::Selection() const {
    return GridRect{std::min(anchor_.Col, current_.Col), std::min(anchor_.Row, current_.Row),
                    std::max(anchor_.Col, current_.Col), std::max(anchor_.Row, current_.Row)};
}

void CellTable::SetSelection(const GridRect& block) {
    anchor_ = GridCoord{block.Left, block.Top};
    current_ = GridCoord{block.Right, block.Bottom};
}

void CellTable::SetAnchorAndCurrent(GridCoord anchor, GridCoord current) {
    anchor_ = anchor;
    current_ = current;
}

void CellTable::AssignRow(int row, std::span<const std::string_view> cells) {
    // The row index is not checked here. ColCount is passed as the limit, so cells beyond the last
    // column are dropped.
    rows_[static_cast<std::size_t>(row)].Assign(cells, static_cast<std::size_t>(ColCount()));
}

void CellTable::OverwriteRow(int row, int firstCol, std::span<const std::string_view> cells) {
    CheckNotNegative(firstCol);
    rows_[static_cast<std::size_t>(row)].Overwrite(static_cast<std::size_t>(firstCol), cells,
                                                   static_cast<std::size_t>(ColCount()));
}

void CellTable::EmptyRow(int row) {
    rows_[static_cast<std::size_t>(row)].Clear();
}

void CellTable::ReplaceDataRows(RowList rows) {
    const int before = RowCount();
    // The header height is saved before rows_ is replaced. Row 0 is moved to the front of the new
    // list, or an empty header row is added to a table that had no rows. For example, 201 rows
    // replaced by 50 data rows gives 51 rows.
    const int headerHeight = before > 0 ? rowHeights_[0] : kDefaultRowHeight;
    rows.insert(rows.begin(), before > 0 ? std::move(rows_[0]) : CellRow());
    rows_ = std::move(rows);
    rowHeights_.assign(rows_.size(), kDefaultRowHeight);
    rowHeights_[0] = headerHeight;
    if (RowCount() != before) CollapseSelectionAfterCountChange();
}

TableContents CellTable::Contents() const {
    // Copying rows_ raises each block's holder count rather than copying its text.
    return TableContents{rows_,    rowHeights_,       ColCount(), anchor_,
                         current_, firstRowIsHeader_, lastCol_,   placementCol_};
}

void CellTable::RestoreContents(TableContents contents) {
    rows_ = std::move(contents.Rows);
    rowHeights_ = std::move(contents.RowHeights);
    // Widths are not part of contents: columns that remain keep their width and added ones get the
    // default.
    colWidths_.resize(static_cast<std::size_t>(contents.ColCount), kDefaultColWidth);
    anchor_ = contents.Anchor;
    current_ = contents.Current;
    firstRowIsHeader_ = contents.FirstRowIsHeader;
    lastCol_ = contents.LastCol;
    placementCol_ = contents.PlacementCol;
}

bool CellTable::Holds(const TableContents& contents) const {
    // The cheap fields are compared first. For rows still sharing a block, SameCells returns at
    // once.
    if (contents.ColCount != ColCount() || contents.Rows.size() != rows_.size() ||
        contents.Anchor != anchor_ || contents.Current != current_ ||
        contents.FirstRowIsHeader != firstRowIsHeader_ || contents.LastCol != lastCol_ ||
        contents.PlacementCol != placementCol_ || contents.RowHeights != rowHeights_)
        return false;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (!rows_[r].SameCells(contents.Rows[r])) return false;
    return true;
}

int CellTable::UsedWidth() const {
    int width = std::max(lastCol_, 0);
    // Row 0 is skipped. Each row is scanned downward only until the current width, so with width 3
    // and a non-blank cell 4, the width becomes 5.
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        const CellRow& row = rows_[r];
        for (int c = static_cast<int>(row.StoredCount()) - 1; c >= width; --c)
            if (!IsBlank(row.Get(static_cast<std::size_t>(c)))) {
                width = c + 1;
                break;
            }
    }
    return width;
}

void ClearGrid(CellTable& table) {
    if (table.RowCount() > 0) {
        std::vector<std::string> labels;
        labels.reserve(static_cast<std::size_t>(table.ColCount()));
        for (int c = 0; c < table.ColCount(); ++c)
            labels.push_back(std::to_string(c));
        // labels owns the texts these views point into, and AssignRow copies them before labels
        // goes.
        const std::vector<std::string_view> cells(labels.begin(), labels.end());
        table.AssignRow(0, cells);
    }
    for (int r = 1; r < table.RowCount(); ++r) {
        table.SetRowHeight(r, CellTable::kDefaultRowHeight);
        table.EmptyRow(r);
    }
    table.SetLastCol(0);
    table.SetPlacementCol(-1);
    // This is stored without clamping, even when the table has fewer than two rows.
    table.SetSelection(GridRect{0, 1, 0, 1});
}

}  // namespace tallovar
