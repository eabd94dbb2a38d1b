#include "core/CopyText.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/LargeAllocator.h"
#include "core/Text.h"

namespace tallovar {

namespace {

// Every data row joined with tabs, untrimmed: each line carries ColCount - 1
// tabs, a row without text included. Nothing when no data cell has text.
std::optional<std::string> WholeTableText(const CellTable& table) {
    const int rowCount = table.RowCount();
    // A row's stored text is its cells back to back: blank exactly when all of
    // its cells are. The first row with text usually ends this search.
    int firstText = 1;
    while (firstText < rowCount && IsBlank(table.RowCells(firstText).Text()))
        ++firstText;
    if (firstText >= rowCount) return std::nullopt;

    const int colCount = table.ColCount();
    const std::size_t tabs = colCount > 0 ? static_cast<std::size_t>(colCount - 1) : 0;
    std::size_t size = 0;
    for (int r = 1; r < rowCount; ++r)
        size += table.RowCells(r).Text().size() + tabs + 2;

    std::string text;
    text.reserve(size);
    PreferHugePages(text.data(), text.capacity());
    for (int r = 1; r < rowCount; ++r) {
        const CellRow& row = table.RowCells(r);
        const std::size_t stored = std::min(row.StoredCount(), static_cast<std::size_t>(colCount));
        for (std::size_t c = 0; c < stored; ++c) {
            if (c > 0) text += '\t';
            text.append(row.Get(c));
        }
        // The empty cells after the last stored one still get their tabs.
        text.append(tabs - (stored > 0 ? stored - 1 : 0), '\t');
        text.append("\r\n");
    }
    return text;
}

// The selected block, each line ending at its last cell with text; nothing
// when it is blank. Cells beyond the last column and rows beyond the last row
// read as empty, so they add nothing but a line break.
std::optional<std::string> BlockText(const CellTable& table, const GridRect& block) {
    // The first cell read is the top-left one; a negative index fails there.
    if (block.Left < 0) throw EListError(block.Left);
    if (block.Top < 0) throw EListError(block.Top);
    const int right = std::min(block.Right, table.ColCount() - 1);
    const int bottom = std::min(block.Bottom, table.RowCount() - 1);
    const auto left = static_cast<std::size_t>(block.Left);

    // Cells after a row's last stored one are empty, so their tabs would be
    // trimmed away: each line reads only up to the last stored cell.
    auto lastCell = [&](const CellRow& row) {
        return std::min(static_cast<std::size_t>(right) + 1, row.StoredCount());
    };
    std::size_t size = 0;
    for (int r = block.Top; r <= bottom; ++r) {
        const CellRow& row = table.RowCells(r);
        size += row.Text().size() + (lastCell(row) > left ? lastCell(row) - left : 0) + 2;
    }
    std::string text;
    text.reserve(size);
    PreferHugePages(text.data(), text.capacity());
    bool blank = true;
    for (int r = block.Top; r <= bottom; ++r) {
        const CellRow& row = table.RowCells(r);
        const std::size_t lineStart = text.size();
        for (std::size_t c = left; c < lastCell(row); ++c) {
            text.append(row.Get(c));
            text += '\t';
        }
        // A line keeps something after right-trimming only when it holds a
        // character above code 32: the text is then not blank.
        const std::size_t kept = TrimRight(std::string_view(text).substr(lineStart)).size();
        text.resize(lineStart + kept);
        blank = blank && kept == 0;
        text.append("\r\n");
    }
    if (blank) return std::nullopt;
    const auto outside = static_cast<std::size_t>(static_cast<long long>(block.Bottom) -
                                                  std::max(bottom, block.Top - 1));
    text.reserve(text.size() + 2 * outside);
    for (std::size_t i = 0; i < outside; ++i)
        text.append("\r\n");
    return text;
}

}  // namespace

std::optional<std::string> CopyText(const CellTable& table) {
    const GridRect block = table.Selection();
    if (block.Left == block.Right && block.Top == block.Bottom) return WholeTableText(table);
    return BlockText(table, block);
}

}  // namespace tallovar
