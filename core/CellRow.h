#pragma once
// The cells of one table row, stored back to back in one heap block together
// with the end of each cell. Cells after the last stored one are empty, and
// trailing empty cells are never stored, so a row costs what its text costs
// (plus four bytes a cell), and an empty row costs nothing but its handle.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

class CellRow {
  public:
    CellRow() = default;
    CellRow(const CellRow& other);
    CellRow& operator=(const CellRow& other);
    CellRow(CellRow&&) noexcept = default;
    CellRow& operator=(CellRow&&) noexcept = default;
    ~CellRow() = default;

    // Number of stored cells; every cell from this index on is empty.
    [[nodiscard]] std::size_t StoredCount() const { return data_ ? Load(0) : 0; }
    [[nodiscard]] bool Empty() const { return !data_; }
    [[nodiscard]] std::string_view Get(std::size_t i) const;
    // All stored cells back to back.
    [[nodiscard]] std::string_view Text() const;

    void Set(std::size_t i, std::string_view value);
    // Replaces the whole row with the given cells (no more than limit of them).
    void Assign(std::span<const std::string_view> cells, std::size_t limit);
    // Cells 0 to cells.size() - 1 (no more than limit) take the given texts; the
    // cells after them keep theirs.
    void Overwrite(std::span<const std::string_view> cells, std::size_t limit);
    void Clear() { data_.reset(); }
    // Forgets the cells at and beyond count.
    void Truncate(std::size_t count);
    // Moves every cell one place right; the cell that would land at limit or
    // beyond is dropped, cell 0 becomes empty.
    void ShiftRight(std::size_t limit);

  private:
    // The block: the cell count, then the end of every cell (offsets into the
    // text), all as 32-bit numbers, then the text.
    [[nodiscard]] std::uint32_t Load(std::size_t word) const;
    [[nodiscard]] std::size_t End(std::size_t i) const { return Load(1 + i); }
    [[nodiscard]] std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : End(i - 1); }
    [[nodiscard]] const char* TextStart() const;
    [[nodiscard]] std::size_t BlockSize() const;
    // The stored cells as views into the block, for rebuilding the row.
    void Views(std::vector<std::string_view>& out) const;

    std::unique_ptr<char[]> data_;
};

}  // namespace tallovar
