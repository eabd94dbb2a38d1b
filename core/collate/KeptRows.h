#pragma once
// The rows a plain Collate keeps, as they go back into the table: column 0
// takes the group's quantity, the other cells move one column right, an empty
// cell comes back as a single space and the reference cell of a group's first
// row takes the group's reference list. Two ways to build them that give the
// same cells: KeptRowCells, a block for each row, which takes any row; and
// KeptRowLines, one line a row, which most rows take.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collate/CollateGroups.h"
#include "core/table/CellTable.h"
#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"

namespace tallovar {

// Room for the text of a quantity.
using QuantityText = char[16];

// What column 0 of kept row r holds: its group's row count; "Qty" for the
// header row, whose cells move right with their columns; nothing for a row
// with a blank key, which started no group. The text lies in buffer.
[[nodiscard]] std::string_view KeptRowQuantity(const CollateGroups& rows, int r, bool header,
                                               QuantityText& buffer);

// The joined reference list of every group of more than one row, laid end to
// end in one text.
class CollateReferenceLists {
  public:
    // Fills each list in row order: the first row's reference, then a space
    // and the reference of every row merged into it.
    CollateReferenceLists(const CellTable& table, int refCol, const CollateGroups& rows);

    // The list of group id, which counts more than one row.
    [[nodiscard]] std::string_view Of(int id, const CollateGroup& group) const {
        return {text_.data() + start_[static_cast<std::size_t>(id)], group.refsSize};
    }
    // The list of the group row r belongs to; nothing for a row that merged
    // with no other.
    [[nodiscard]] std::optional<std::string_view> OfRow(const CollateGroups& rows, int r) const;
    // No list holds a tab, a line break or a NUL: every list fits in a line.
    [[nodiscard]] bool FitInLines() const { return fitInLines_; }

  private:
    LargeVector<char> text_;
    LargeVector<std::size_t> start_;  // for each group, where its list begins
    bool fitInLines_ = true;
};

// The cells of a kept row as they would be after going back into the cleared
// table through its row text: every cell up to the last column, an empty one
// as a single space. Item 0 is left for the quantity.
class KeptRowCells {
  public:
    KeptRowCells(const CellTable& table, int colCount, int refCol)
        : table_(table), colCount_(colCount), refCol_(refCol) {}

    // refs, when there are any, take the place of the reference cell.
    std::vector<std::string_view>& Build(int row, std::optional<std::string_view> refs);
    // Whether the rebuilt row holds text in the cell that the column shift
    // moves past the last column.
    [[nodiscard]] bool FillsLastColumn(int row, std::optional<std::string_view> refs);

  private:
    const CellTable& table_;
    int colCount_;  // the count before the last column gets room to move into
    int refCol_;
    std::vector<std::string_view> cells_;
    std::string rowText_;
};

// Kept rows written as lines into one block, each its cells joined by tabs
// and ended by a NUL, for rows that view them: a row's cells are walked once
// and copied once, with no block of its own. A group's reference list goes
// into a hole left in its first row's line, so the lists can be joined on
// another thread while the lines are written. Whether the last column is
// used is known only once every row is written: till then each line holds
// that column's cell last, and Finish cuts it off when no row fills it.
//
// A row whose cells hold a tab, a line break or a NUL (typed or pasted,
// never read from a file) gets no line, nor does a table too wide for a
// view: KeptRowCells builds those.
class KeptRowLines {
  public:
    // Whether rows of a table of colCount columns can view lines.
    [[nodiscard]] static bool Fit(int colCount);

    // refCol is the reference column when the lists are joined, else -1;
    // keptCount counts the rows kept.
    KeptRowLines(const CellTable& table, const CollateGroups& rows, int colCount, int refCol,
                 bool header, std::size_t keptCount);

    // Writes the line of every kept row that takes one, in row order.
    void Write();
    // Whether the kept row numbered kept (0 for the first kept row) has a line.
    [[nodiscard]] bool Has(std::size_t kept) const { return lines_[kept].start != kNoLine; }
    // As KeptRowCells::FillsLastColumn, for a row with a line.
    [[nodiscard]] bool FillsLastColumn(std::size_t kept,
                                       std::optional<std::string_view> refs) const;
    // Hands the block to arena, which the rows viewing it then hold.
    void HandTo(RowArena& arena);
    // Puts refs into the line's hole and cuts off the last column's cell
    // unless it is used; returns the line, to be viewed (nothing for a line
    // left with no cell), and moves last to the row's last cell that is not
    // blank when that is further right.
    [[nodiscard]] const char* Finish(std::size_t kept, std::optional<std::string_view> refs,
                                     bool lastColumnUsed, int& last);

  private:
    static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
    static constexpr std::uint32_t kNoHole = 0;  // a hole always follows a tab

    struct Line {
        std::size_t start = kNoLine;
        std::uint32_t hole = kNoHole;  // where the reference list goes, from start
        std::uint32_t lastTab = 0;     // the tab before the last column's cell, from start
        int lastBelow = 0;             // the last cell not blank before that one, but the hole
        bool lastBlank = true;         // the last column's cell is blank (when not the hole)
    };

    [[nodiscard]] static std::size_t FirstRoom(const CollateGroups& rows, int colCount,
                                               std::size_t keptCount);
    [[nodiscard]] Line WriteRow(int r);
    // Room for size more bytes at used_.
    char* Room(std::size_t size);

    const CellTable& table_;
    const CollateGroups& rows_;
    int colCount_;
    int refCol_;
    bool header_;
    GrowingBlock block_;
    char* text_ = nullptr;  // the block, once handed on
    std::size_t used_ = 0;
    LargeVector<Line> lines_;
    std::vector<std::string_view> cells_;
};

}  // namespace tallovar
