#pragma once
// The cells of one table row, stored back to back in one heap block together
// with the end of each cell. Cells after the last stored one are empty, and
// trailing empty cells are never stored, so a row costs what its text costs
// (plus four bytes a cell), and an empty row costs nothing but its handle.
// A row's block lies on the heap or is carved out of a RowArena.
//
// A copy shares the block, which counts its holders: copying a table (for
// the window's undo history) costs a handle a row, not its text. Whichever
// holder writes first gets a block of its own; the others keep the old one.
//
// A row of a loaded file may instead view its line where the file's text lies
// in an arena (a view): its cells are the line's tab-separated pieces, found
// when they are read, and nothing is copied until the row is written to,
// when it gets a block of its own as above.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/RowArena.h"

namespace tallovar {

class CellRow {
  public:
    CellRow() = default;
    CellRow(const CellRow& other);
    CellRow& operator=(const CellRow& other);
    CellRow(CellRow&& other) noexcept;
    CellRow& operator=(CellRow&& other) noexcept;
    ~CellRow() { Free(); }

    // The most cells a view may have: reading a cell of a view walks the
    // cells before it.
    static constexpr std::size_t kMostViewCells = 64;

    // Number of stored cells; every cell from this index on is empty. For a
    // view it takes a walk over the line: read it once before a loop.
    [[nodiscard]] std::size_t StoredCount() const {
        if (!data_) return 0;
        return IsView() ? ViewCount() : Load(0);
    }
    [[nodiscard]] bool Empty() const { return !data_; }
    [[nodiscard]] std::string_view Get(std::size_t i) const {
        if (IsView()) return ViewCell(i);
        if (i >= StoredCount()) return {};
        const std::size_t begin = Begin(i);
        return {TextStart() + begin, End(i) - begin};
    }
    // All stored cells back to back; for a view, its line up to the last
    // stored cell, the tabs between the cells included. Either is blank
    // exactly when every cell is.
    [[nodiscard]] std::string_view Text() const {
        if (!data_) return {};
        if (IsView()) return ViewText();
        return {TextStart(), End(StoredCount() - 1)};
    }
    // The stored cells, added to out.
    void Views(std::vector<std::string_view>& out) const;
    // Whether the row views its line.
    [[nodiscard]] bool IsView() const { return (owner_ & kViewTag) != 0; }

    void Set(std::size_t i, std::string_view value);
    // Replaces the whole row with the given cells (no more than limit of them).
    void Assign(std::span<const std::string_view> cells, std::size_t limit);
    // As Assign, with the block carved out of arena.
    void AssignInArena(std::span<const std::string_view> cells, std::size_t limit, RowArena& arena);
    // Makes the row a view of line, which lies in the arena's text and ends
    // with a NUL byte. The line holds no line break, at least one cell that is
    // not empty and no more than kMostViewCells cells.
    void AssignView(const char* line, RowArena& arena);
    // Cells first to first + cells.size() - 1 (those below limit) take the
    // given texts; the other cells keep theirs.
    void Overwrite(std::size_t first, std::span<const std::string_view> cells, std::size_t limit);
    void Clear() { Free(); }
    // Forgets the cells at and beyond count.
    void Truncate(std::size_t count);

    // Both rows hold the very same block (or are both empty): a write to
    // either since one was copied from the other would have parted them.
    [[nodiscard]] bool SameBlock(const CellRow& other) const { return data_ == other.data_; }
    // The same cells, whether or not in the same block.
    [[nodiscard]] bool SameCells(const CellRow& other) const;
    // The bytes of the block when this row is its only holder, else 0 (and
    // 0 for a view).
    [[nodiscard]] std::size_t UnsharedBytes() const;
    // The arena whose text a view views; nothing for a row that is not one.
    // The text stays in memory as long as any row views it.
    [[nodiscard]] const RowArena* ViewedArena() const { return IsView() ? Arena() : nullptr; }

  private:
    // The block: the cell count, then the end of every cell (offsets into the
    // text), all as 32-bit numbers, then the text.
    [[nodiscard]] std::uint32_t Load(std::size_t word) const {
        std::uint32_t number = 0;
        std::memcpy(&number, data_ + word * sizeof number, sizeof number);
        return number;
    }
    [[nodiscard]] std::size_t End(std::size_t i) const { return Load(1 + i); }
    [[nodiscard]] std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : End(i - 1); }
    [[nodiscard]] const char* TextStart() const {
        return data_ + (1 + StoredCount()) * sizeof(std::uint32_t);
    }
    [[nodiscard]] std::size_t BlockSize() const;
    // The number of rows holding the block, kept in the word before it.
    [[nodiscard]] std::uint32_t Holders() const {
        std::uint32_t number = 0;
        std::memcpy(&number, data_ - sizeof number, sizeof number);
        return number;
    }
    void SetHolders(std::uint32_t number) const {
        std::memcpy(data_ - sizeof number, &number, sizeof number);
    }
    // Before a write in place: a shared block is copied first.
    void Unshare();
    // Lets go of the block: the row is then empty.
    void Free() noexcept;
    // Makes block (from NewBlock) the row's own, after letting go of the old one.
    void Adopt(std::unique_ptr<char[]> block) noexcept;

    [[nodiscard]] RowArena* Arena() const {
        return reinterpret_cast<RowArena*>(owner_ & ~kViewTag);
    }
    // A view's cell i, its stored cells and its text.
    [[nodiscard]] std::string_view ViewCell(std::size_t i) const;
    [[nodiscard]] std::size_t ViewCount() const;
    [[nodiscard]] std::string_view ViewText() const;

    static constexpr std::uintptr_t kViewTag = 1;

    char* data_ = nullptr;  // the block, or a view's line
    // The arena where data_ lies (0 when the row owns its block), with
    // kViewTag set for a view.
    std::uintptr_t owner_ = 0;
};

}  // namespace tallovar
