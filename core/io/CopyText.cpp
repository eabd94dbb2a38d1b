#include "core/io/CopyText.h"

#include <algorithm>

#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// The text gathered whole, in memory reserved for it at once.
class WholeText {
  public:
    void Reserve(std::size_t size) {
        text_.reserve(size);
        PreferHugePages(text_.data(), text_.capacity());
    }
    void Append(std::string_view piece) { text_.append(piece); }
    void AppendRepeated(std::size_t count, char ch) { text_.append(count, ch); }
    void AppendLineBreaks(std::size_t count) {
        text_.reserve(text_.size() + 2 * count);
        for (std::size_t i = 0; i < count; ++i)
            text_.append("\r\n");
    }
    [[nodiscard]] std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

// The text handed on block by block, so that memory stays bounded however
// long it runs.
class StreamedText {
  public:
    explicit StreamedText(const TextBlockWriter& write) : write_(write) { block_.reserve(kBlock); }
    void Reserve(std::size_t /*size*/) {}
    void Append(std::string_view piece) {
        if (block_.size() + piece.size() > kBlock) Flush();
        if (piece.size() >= kBlock) {
            write_(piece);
            return;
        }
        block_.append(piece);
    }
    void AppendRepeated(std::size_t count, char ch) {
        while (count > 0) {
            if (block_.size() == kBlock) Flush();
            const std::size_t part = std::min(count, kBlock - block_.size());
            block_.append(part, ch);
            count -= part;
        }
    }
    void AppendLineBreaks(std::size_t count) {
        while (count > 0) {
            if (block_.size() + 2 > kBlock) Flush();
            const std::size_t part = std::min(count, (kBlock - block_.size()) / 2);
            for (std::size_t i = 0; i < part; ++i)
                block_.append("\r\n");
            count -= part;
        }
    }
    void Flush() {
        if (!block_.empty()) write_(block_);
        block_.clear();
    }

  private:
    static constexpr std::size_t kBlock = 1 << 16;
    const TextBlockWriter& write_;
    std::string block_;
};

bool HasDataText(const CellTable& table) {
    // A row's stored text is its cells back to back: blank exactly when all of
    // its cells are. The first row with text usually ends this search.
    for (int r = 1; r < table.RowCount(); ++r)
        if (!IsBlank(table.RowCells(r).Text())) return true;
    return false;
}

// Every data row joined with tabs, untrimmed: each line carries ColCount - 1
// tabs, a row without text included. The caller has checked that some data
// cell has text.
template <typename Out>
void WholeTableText(const CellTable& table, Out& out) {
    const int rowCount = table.RowCount();
    const int colCount = table.ColCount();
    const std::size_t tabs = colCount > 0 ? static_cast<std::size_t>(colCount - 1) : 0;
    std::size_t size = 0;
    for (int r = 1; r < rowCount; ++r)
        size += table.RowCells(r).Text().size() + tabs + 2;
    out.Reserve(size);
    for (int r = 1; r < rowCount; ++r) {
        const CellRow& row = table.RowCells(r);
        const std::size_t stored = std::min(row.StoredCount(), static_cast<std::size_t>(colCount));
        for (std::size_t c = 0; c < stored; ++c) {
            if (c > 0) out.AppendRepeated(1, '\t');
            out.Append(row.Get(c));
        }
        // The empty cells after the last stored one still get their tabs.
        out.AppendRepeated(tabs - (stored > 0 ? stored - 1 : 0), '\t');
        out.Append("\r\n");
    }
}

// The selected block, as Copy reads it: each line ends at its last cell with
// text. Cells beyond the last column and rows beyond the last row read as
// empty, so they add nothing but a line break.
class Block {
  public:
    Block(const CellTable& table, const GridRect& block) : table_(table), block_(block) {
        // The first cell read is the top-left one; a negative index fails there.
        if (block.Left < 0) throw EListError(block.Left);
        if (block.Top < 0) throw EListError(block.Top);
        right_ = std::min(block.Right, table.ColCount() - 1);
        bottom_ = std::min(block.Bottom, table.RowCount() - 1);
        left_ = static_cast<std::size_t>(block.Left);
    }

    [[nodiscard]] bool IsBlankText() const {
        for (int r = block_.Top; r <= bottom_; ++r)
            if (LastTextCell(table_.RowCells(r)) > left_) return false;
        return true;
    }

    template <typename Out>
    void Text(Out& out) const {
        std::size_t size = 0;
        for (int r = block_.Top; r <= bottom_; ++r) {
            const CellRow& row = table_.RowCells(r);
            size += row.Text().size() + (LastCell(row) > left_ ? LastCell(row) - left_ : 0) + 2;
        }
        out.Reserve(size);
        for (int r = block_.Top; r <= bottom_; ++r) {
            const CellRow& row = table_.RowCells(r);
            // Right-trimmed: the cells up to the last one with a character
            // above code 32, that one without its trailing blanks.
            const std::size_t end = LastTextCell(row);
            for (std::size_t c = left_; c < end; ++c) {
                if (c + 1 < end) {
                    out.Append(row.Get(c));
                    out.AppendRepeated(1, '\t');
                } else {
                    out.Append(TrimRight(row.Get(c)));
                }
            }
            out.Append("\r\n");
        }
        out.AppendLineBreaks(static_cast<std::size_t>(static_cast<long long>(block_.Bottom) -
                                                      std::max(bottom_, block_.Top - 1)));
    }

  private:
    // Cells after a row's last stored one are empty, so their tabs would be
    // trimmed away: each line reads only up to the last stored cell.
    [[nodiscard]] std::size_t LastCell(const CellRow& row) const {
        return std::min(static_cast<std::size_t>(right_) + 1, row.StoredCount());
    }
    // One past the last cell of the block's part of the row that is not
    // blank; left_ when there is none.
    [[nodiscard]] std::size_t LastTextCell(const CellRow& row) const {
        for (std::size_t c = LastCell(row); c > left_; --c)
            if (!IsBlank(row.Get(c - 1))) return c;
        return left_;
    }

    const CellTable& table_;
    const GridRect block_;
    int right_ = 0;
    int bottom_ = 0;
    std::size_t left_ = 0;
};

bool IsWholeTable(const GridRect& block) {
    return block.Left == block.Right && block.Top == block.Bottom;
}

}  // namespace

std::optional<std::string> CopyText(const CellTable& table) {
    const GridRect block = table.Selection();
    WholeText out;
    if (IsWholeTable(block)) {
        if (!HasDataText(table)) return std::nullopt;
        WholeTableText(table, out);
        return out.Take();
    }
    const Block selected(table, block);
    if (selected.IsBlankText()) return std::nullopt;
    selected.Text(out);
    return out.Take();
}

bool WriteCopyText(const CellTable& table, const TextBlockWriter& write) {
    const GridRect block = table.Selection();
    StreamedText out(write);
    if (IsWholeTable(block)) {
        if (!HasDataText(table)) return false;
        WholeTableText(table, out);
    } else {
        const Block selected(table, block);
        if (selected.IsBlankText()) return false;
        selected.Text(out);
    }
    out.Flush();
    return true;
}

}  // namespace tallovar
