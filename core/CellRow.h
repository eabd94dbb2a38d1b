#pragma once
// The cells of one table row, stored back to back in one text with the end of
// each cell beside it. Cells after the last stored one are empty, and trailing
// empty cells are never stored, so a row costs what its text costs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

class CellRow {
public:
    // Number of stored cells; every cell from this index on is empty.
    [[nodiscard]] std::size_t StoredCount() const { return ends_.size(); }
    [[nodiscard]] bool Empty() const { return ends_.empty(); }
    [[nodiscard]] std::string_view Get(std::size_t i) const;
    [[nodiscard]] std::string_view Text() const { return text_; }

    void Set(std::size_t i, std::string_view value);
    // Replaces the whole row with the given cells (no more than limit of them).
    void Assign(std::span<const std::string_view> cells, std::size_t limit);
    // Cells 0 to cells.size() - 1 (no more than limit) take the given texts; the
    // cells after them keep theirs.
    void Overwrite(std::span<const std::string_view> cells, std::size_t limit);
    void Clear();
    // Forgets the cells at and beyond count.
    void Truncate(std::size_t count);
    // Moves every cell one place right; the cell that would land at limit or
    // beyond is dropped, cell 0 becomes empty.
    void ShiftRight(std::size_t limit);

private:
    [[nodiscard]] std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    void DropTrailingEmpty();

    std::string text_;
    std::vector<std::uint32_t> ends_;
};

}  // namespace tallovar
