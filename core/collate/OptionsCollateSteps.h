#pragma once
// The steps of the collate with options (OptionsCollate.cpp runs them in
// order), each over plain data so that it can be tried alone:
//   GroupRowsByKey       which rows group together, and what each row holds
//   NearDuplicateForms,  keys that only differ in spelling, and where they
//   NearDuplicateClusters  merge
//   RowsByGroup          the rows of each group, group after group
//   FindDuplicateReferences  references met before
//   MakeGroupRow         one group's references, quantity and conflicts
//   OrderQuantity        quantity * boards + spares

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/table/CellTable.h"
#include "core/table/LargeAllocator.h"

namespace tallovar {

inline constexpr int kNoGroup = -1;

// The data rows from firstRow on whose reference cell holds several
// references (pieces between separators, or a range written out).
[[nodiscard]] std::int64_t GroupedReferenceRows(const CellTable& table, int refColumn,
                                                int firstRow);

// Texts made during the collate (written-out ranges, joined lists, numbers),
// kept at fixed places so that views of them stay valid until the end.
class TextStore {
  public:
    std::string_view Keep(std::string_view text);

  private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::unique_ptr<char[]>> big_;
    std::size_t used_ = 0;
};

struct RowEntry {
    int group = kNoGroup;        // kNoGroup: left out (blank, dropped, header)
    std::uint32_t refBegin = 0;  // in GroupedRows::references
    std::uint32_t refCount = 0;
    std::int64_t quantity = -1;  // the quantity cell's number; -1: count the references
};

struct GroupEntry {
    int headRow = 0;
    bool doNotFit = false;
    bool hasKey = true;  // a row without a key is a group of its own
    // A hash of the first row's cells that a conflict looks at, and whether a
    // later row's differs: a group whose rows all match needs no cell-by-cell
    // look for conflicts.
    bool restDiffers = false;
    std::uint64_t restHash = 0;
};

struct GroupedRows {
    LargeVector<RowEntry> rows;                // one per table row
    LargeVector<GroupEntry> groups;            // in the order of their first rows
    LargeVector<std::string_view> references;  // of every row kept, row after row
    TextStore store;                           // holds the written-out references
    // What the pass found, as the report gives it.
    std::int64_t rowsIn = 0;
    std::vector<std::string> doNotFit;
    std::vector<int> rowsWithoutReference;
    std::vector<int> rowsWithoutKey;
    std::vector<int> rowsWithoutKeyOrReference;  // left out
    std::vector<std::string> rangesNotExpanded;
    std::vector<QuantityNote> quantityNotes;
    std::vector<ReferenceClasses> referenceClasses;
};

// The trimmed key cells of the row joined by " | ", as findings name a group.
[[nodiscard]] std::string KeyText(const CellTable& table, const CollateOptions& options, int row);

// The class of a reference cell: the ASCII letter it starts with, after its
// blanks ("C" of "C5, C6"), or nothing. Only the first letter counts, so that
// "R9" and "RA1" (both resistors, as lists often name them) stay together
// while "C5" and "L1" part.
[[nodiscard]] std::string_view ReferenceClass(std::string_view cell);

// One pass over the rows from firstRow on: rows whose key cells match
// (trimmed, without ASCII case but for a value's M and m, and by reference
// class when asked) join the first one's group, do-not-fit rows apart from
// the others. The options must have passed the check.
[[nodiscard]] GroupedRows GroupRowsByKey(const CellTable& table, const CollateOptions& options,
                                         int firstRow);

// For each group, its key cells in the near-duplicate form (with its
// do-not-fit mark and, when groups split by it, its reference class); empty
// for a group without a key.
[[nodiscard]] std::vector<std::string> NearDuplicateForms(const CellTable& table,
                                                          const CollateOptions& options,
                                                          std::span<const GroupEntry> groups);

// The groups whose forms are equal, each cluster in group order, clusters in
// the order of their first groups. Empty forms take no part.
[[nodiscard]] std::vector<std::vector<int>> NearDuplicateClusters(
    std::span<const std::string> forms);

// The rows of each group laid out group after group, in table order. A row
// of group g belongs to finalGroup[g] (a near duplicate merged into another).
struct RowsOfGroups {
    std::vector<std::size_t> start;  // group g's rows are rows[start[g]] to rows[start[g + 1]]
    LargeVector<int> rows;
    [[nodiscard]] std::span<const int> Of(int group) const {
        const auto g = static_cast<std::size_t>(group);
        return {rows.data() + start[g], start[g + 1] - start[g]};
    }
};
[[nodiscard]] RowsOfGroups RowsByGroup(std::span<const RowEntry> rows,
                                       std::span<const int> finalGroup);

struct DuplicateReferences {
    LargeVector<std::uint8_t> doubled;  // 1 for each reference met before, byte for byte
    std::vector<std::string> listed;    // each doubled reference once, as first met
};
[[nodiscard]] DuplicateReferences FindDuplicateReferences(
    std::span<const std::string_view> references);

// One group's row: its references (doubled ones left out, in the chosen order
// and form, joined by the separator), its quantity and the columns whose
// cells differ among its rows.
struct GroupRow {
    std::string references;
    std::int64_t quantity = 0;
    std::vector<ConflictColumn> conflicts;
};
[[nodiscard]] GroupRow MakeGroupRow(const CellTable& table, const CollateOptions& options,
                                    const GroupedRows& grouped, const GroupEntry& group,
                                    std::span<const int> members,
                                    std::span<const std::uint8_t> doubled);

// The columns other than the key, reference and quantity ones whose trimmed
// cells differ among the rows of a group, each with its values.
[[nodiscard]] std::vector<ConflictColumn> FindConflicts(const CellTable& table,
                                                        const CollateOptions& options,
                                                        const GroupedRows& grouped,
                                                        std::span<const int> members);

// Sorts the texts in the natural order of references (C2 C10 C10A).
void SortNaturally(std::vector<std::string>& refs);

// The Order Qty of a group: quantity * boards plus spares (a percentage
// rounded up, or a number); 0 for a group of quantity 0. Throws ETooLarge
// when it does not fit.
[[nodiscard]] std::int64_t OrderQuantity(std::int64_t quantity, const CollateOptions& options);

}  // namespace tallovar
