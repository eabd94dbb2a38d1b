/*
 * Keeps a row's cells as one string with every cell's text back to back, plus a vector holding
 * where each cell ends, so cell i runs from the end of cell i-1 (or 0) to its own end. Set edits
 * in place and moves the later ends, while Assign and Overwrite rebuild the row. Each checks the
 * size limit before changing anything and then drops trailing empty cells, so cells past the
 * stored ones read as empty.
 */
#include "core/CellRow.h"

#include <algorithm>
#include <limits>

#include "core/Errors.h"

namespace tallovar {

namespace {

// Cell ends are 32-bit, so a row's whole text must fit below this.
constexpr std::size_t kMaxRowText = std::numeric_limits<std::uint32_t>::max();

void CheckRowSize(std::size_t size) {
    if (size > kMaxRowText) throw ETooLarge("A table row cannot hold more than 4 GiB of text");
}

}  // namespace

std::string_view CellRow::Get(std::size_t i) const {
    if (i >= ends_.size()) return {};
    const std::size_t begin = Begin(i);
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

void CellRow::Set(std::size_t i, std::string_view value) {
    if (i >= ends_.size()) {
        // An empty value past the stored cells changes nothing and stays unstored.
        if (value.empty()) return;
        CheckRowSize(text_.size() + value.size());
        // Any gap cells get zero-length spans: with 5 bytes in 2 cells, Set(4, "ab") gives ends 5,
        // 5, 5, 5, 7.
        ends_.resize(i, static_cast<std::uint32_t>(text_.size()));
        text_.append(value);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        return;
    }
    const std::size_t begin = Begin(i);
    const std::size_t oldLength = ends_[i] - begin;
    CheckRowSize(text_.size() - oldLength + value.size());
    text_.replace(begin, oldLength, value);
    // Every end from cell i on moves by delta; replacing "abc" with "x" gives -2.
    const auto delta = static_cast<std::int64_t>(value.size()) - static_cast<std::int64_t>(oldLength);
    for (std::size_t k = i; k < ends_.size(); ++k)
        ends_[k] = static_cast<std::uint32_t>(static_cast<std::int64_t>(ends_[k]) + delta);
    DropTrailingEmpty();
}

void CellRow::Assign(std::span<const std::string_view> cells, std::size_t limit) {
    const std::size_t count = std::min(cells.size(), limit);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += cells[i].size();
    CheckRowSize(total);
    std::string text;
    text.reserve(total);
    std::vector<std::uint32_t> ends;
    ends.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        text.append(cells[i]);
        ends.push_back(static_cast<std::uint32_t>(text.size()));
    }
    text_ = std::move(text);
    ends_ = std::move(ends);
    DropTrailingEmpty();
}

void CellRow::Overwrite(std::span<const std::string_view> cells, std::size_t limit) {
    const std::size_t count = std::min(cells.size(), limit);
    // New cells that cover every stored one leave nothing to keep.
    if (count >= ends_.size()) {
        Assign(cells, limit);
        return;
    }
    // Keep the cells after the overwritten ones: build the new row in one pass.
    std::vector<std::string_view> merged(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t i = count; i < ends_.size(); ++i) merged.push_back(Get(i));
    CellRow row;
    row.Assign(merged, limit);
    *this = std::move(row);
}

void CellRow::Clear() {
    text_ = std::string();
    ends_ = std::vector<std::uint32_t>();
}

void CellRow::Truncate(std::size_t count) {
    if (count >= ends_.size()) return;
    text_.resize(Begin(count));
    ends_.resize(count);
    DropTrailingEmpty();
}

void CellRow::ShiftRight(std::size_t limit) {
    if (ends_.empty()) return;
    // A leading end of 0 makes cell 0 empty and moves each span one index right.
    ends_.insert(ends_.begin(), 0);
    Truncate(limit);
}

void CellRow::DropTrailingEmpty() {
    while (!ends_.empty() && Begin(ends_.size() - 1) == ends_.back()) ends_.pop_back();
    if (ends_.empty()) text_.clear();
}

}  // namespace tallovar
