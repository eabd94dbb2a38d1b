#include "core/CopyText.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/Text.h"

namespace tallovar {

namespace {

// Every data row joined with tabs, untrimmed: each line carries ColCount - 1
// tabs, a row without text included.
std::string WholeTableText(const CellTable& table) {
    const int colCount = table.ColCount();
    const std::size_t tabs = colCount > 0 ? static_cast<std::size_t>(colCount - 1) : 0;
    std::size_t size = 0;
    for (int r = 1; r < table.RowCount(); ++r)
        size += table.RowCells(r).Text().size() + tabs + 2;

    std::string text;
    text.reserve(size);
    for (int r = 1; r < table.RowCount(); ++r) {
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

    std::string text;
    std::string line;
    for (int r = block.Top; r <= bottom; ++r) {
        line.clear();
        for (int c = block.Left; c <= right; ++c) {
            line.append(table.CellView(c, r));
            line += '\t';
        }
        text.append(TrimRight(line));
        text.append("\r\n");
    }
    if (IsBlank(text)) return std::nullopt;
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
    if (block.Left == block.Right && block.Top == block.Bottom) {
        std::string text = WholeTableText(table);
        if (IsBlank(text)) return std::nullopt;
        return text;
    }
    return BlockText(table, block);
}

}  // namespace tallovar
