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

    // Number of stored cells; every cell from this index on is empty.
    [[nodiscard]] std::size_t StoredCount() const { return data_ ? Load(0) : 0; }
    [[nodiscard]] bool Empty() const { return !data_; }
    [[nodiscard]] std::string_view Get(std::size_t i) const {
        if (i >= StoredCount()) return {};
        const std::size_t begin = Begin(i);
        return {TextStart() + begin, End(i) - begin};
    }
    // All stored cells back to back.
    [[nodiscard]] std::string_view Text() const {
        if (!data_) return {};
        return {TextStart(), End(StoredCount() - 1)};
    }

    void Set(std::size_t i, std::string_view value);
    // Replaces the whole row with the given cells (no more than limit of them).
    void Assign(std::span<const std::string_view> cells, std::size_t limit);
    // As Assign, with the block carved out of arena.
    void AssignInArena(std::span<const std::string_view> cells, std::size_t limit, RowArena& arena);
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
    // The bytes of the block when this row is its only holder, else 0.
    [[nodiscard]] std::size_t UnsharedBytes() const;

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
    // The stored cells as views into the block, for rebuilding the row.
    void Views(std::vector<std::string_view>& out) const;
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

    char* data_ = nullptr;
    RowArena* arena_ = nullptr;  // where data_ lies; null when the row owns it
};

}  // namespace tallovar
