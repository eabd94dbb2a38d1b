#pragma once
// The reference column of the position import, indexed once per import, so
// that a lookup finds the first row whose reference matches (compared as text
// without case), as a search from the header row down would.
//
// The table holds the keys: the index maps the hash of each reference to the
// rows that hold it and confirms a candidate against its first row's cell, so
// building it copies no text. Most references are one row's; the rows of a
// reference that several share are kept in order in a set, so that records
// rewriting a shared reference cost a logarithm each rather than a walk. The
// hash is keyed at random for each index: no file can make its references
// share a few hashes.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/table/CellTable.h"
#include "core/text/KeyedHash.h"
#include "core/text/TextCompare.h"

namespace tallovar {

// FoldedTextHash under a key of its own.
class ReferenceHash {
  public:
    [[nodiscard]] std::uint64_t operator()(std::string_view text) const {
        return FoldedTextHash(key_, text);
    }

  private:
    KeyedHash key_;
};

// Hash must give texts that SameText finds equal the same number.
template <typename Hash = ReferenceHash>
class ReferenceIndex {
  public:
    // Every row but leftOut (a header row) is found by its reference.
    ReferenceIndex(const CellTable& table, int col, int leftOut = -1)
        : table_(table), col_(col), groups_(&nodes_) {
        groups_.reserve(static_cast<std::size_t>(table.RowCount()));
        for (int row = 0; row < table.RowCount(); ++row)
            if (row != leftOut) Add(row, table.CellView(col, row));
    }

    // The first row whose reference matches; -1 when none does.
    [[nodiscard]] int Find(std::string_view reference) const {
        const auto [begin, end] = groups_.equal_range(hash_(reference));
        for (auto it = begin; it != end; ++it)
            if (Holds(it->second, reference)) return it->second.first;
        return -1;
    }

    // The row's reference cell, which held before, holds after now. Every
    // change of a reference cell must be told, or the row stays under its
    // former reference.
    void Move(int row, std::string_view before, std::string_view after) {
        if (!before.empty()) Remove(row, before);
        Add(row, after);
    }

  private:
    struct Rows {
        int first;
        std::unique_ptr<std::set<int>> rest;  // the later rows, once several share it
    };

    [[nodiscard]] bool Holds(const Rows& rows, std::string_view reference) const {
        return SameText(table_.CellView(col_, rows.first), reference);
    }

    void Add(int row, std::string_view cell) {
        if (cell.empty()) return;  // no reference is empty
        const std::uint64_t hash = hash_(cell);
        const auto [begin, end] = groups_.equal_range(hash);
        for (auto it = begin; it != end; ++it) {
            Rows& rows = it->second;
            if (!Holds(rows, cell)) continue;
            if (!rows.rest) rows.rest = std::make_unique<std::set<int>>();
            if (row < rows.first) std::swap(row, rows.first);
            rows.rest->insert(row);
            return;
        }
        groups_.emplace(hash, Rows{row, nullptr});
    }

    // Takes the row out of the rows of its former reference. Its cell holds
    // another text now, so the row is found by its number.
    void Remove(int row, std::string_view before) {
        const auto [begin, end] = groups_.equal_range(hash_(before));
        for (auto it = begin; it != end; ++it) {
            Rows& rows = it->second;
            if (rows.first == row) {
                if (!rows.rest || rows.rest->empty()) {
                    groups_.erase(it);
                } else {
                    rows.first = *rows.rest->begin();
                    rows.rest->erase(rows.rest->begin());
                }
                return;
            }
            if (rows.rest && rows.rest->erase(row) > 0) return;
        }
    }

    const CellTable& table_;
    int col_;
    Hash hash_;
    // The map's nodes side by side, given back all at once: building the index
    // for a million rows then costs no million allocations (bench/README.md).
    // A node erased by a rewrite stays until the import ends.
    std::pmr::monotonic_buffer_resource nodes_;
    std::pmr::unordered_multimap<std::uint64_t, Rows> groups_;
};

}  // namespace tallovar
