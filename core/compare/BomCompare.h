#pragma once
// Two revisions (or variants) of a parts list compared reference by
// reference, and part by part as purchasing sees them. Each side may be
// grouped ("C5, C6; R1-R4" in one cell) or list one reference a row; a
// reference is matched to itself on the other side, without ASCII case, so a
// re-sorted list or a reference that moved to another group compares as
// what it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/collate/DoNotFit.h"
#include "core/compare/ColumnPairing.h"
#include "core/table/CellTable.h"

namespace tallovar {

struct CompareOptions {
    int refColumn = 0;            // of the first (old) list; the second's pairs by name
    std::vector<int> keyColumns;  // the part: value and footprint, or an MPN column
    // Do-not-fit as the collate with options reads it, by the first list's
    // columns; the second list looks in the columns they pair with.
    DoNotFitRule doNotFit{.words = DefaultDoNotFitWords(), .columns = {}, .anyColumn = false};
    // A quantity cell of a grouped list changes with its group, not with a
    // part: it takes no part in the compare. Columns whose names start with
    // "Qty" or "Quantity" are left out too.
    std::optional<int> quantityColumn{};
    // Cells that only differ in spelling ("100n", "0.1uF") count as changes.
    bool spellingIsChange = false;
    std::vector<ColumnNamePair> columnMap;
};

enum class ChangeKind {
    Added,
    Removed,
    Changed,       // a cell differs
    NotFitted,     // fitted before, do-not-fit now
    FittedAgain,   // do-not-fit before, fitted now
    SpellingOnly,  // cells differ in spelling alone
};

// The words a report shows a kind by ("added", "not fitted", ...).
[[nodiscard]] const char* ChangeKindName(ChangeKind kind);

struct CellChange {
    int column = 0;    // of the first list
    std::string name;  // the column's name
    std::string before;
    std::string after;
    bool spellingOnly = false;
};

struct ReferenceChange {
    std::string ref;  // as the second list writes it (the first's when removed)
    ChangeKind kind = ChangeKind::Changed;
    // The key columns first, then the others in the first list's order.
    std::vector<CellChange> cells;
};

// A part (its key) whose count or references differ.
struct QuantityChange {
    std::string key;  // the key cells trimmed, joined by " | "
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::vector<std::string> addedRefs;    // natural order
    std::vector<std::string> removedRefs;  // natural order
};

struct CompareReport {
    std::vector<ReferenceChange> changes;    // every reference that is not unchanged, natural order
    std::vector<QuantityChange> quantities;  // by key, in the order the keys first came
    std::int64_t unchanged = 0;
    std::int64_t referencesBefore = 0;  // distinct references of each side
    std::int64_t referencesAfter = 0;
    std::vector<std::string> duplicatesBefore;  // a reference met twice on one side
    std::vector<std::string> duplicatesAfter;
    std::vector<std::string> rangesNotExpanded;
    std::int64_t rowsWithoutReference = 0;  // on either side
    std::vector<std::string> columnsOnlyBefore;
    std::vector<std::string> columnsOnlyAfter;
    std::vector<std::string> comparedColumns;  // the first list's names

    // The count of references of that kind.
    [[nodiscard]] std::int64_t Count(ChangeKind kind) const;
    // No reference added, removed, changed or (un)fitted: spelling alone, a
    // doubled reference or a column only one list has leaves lists equal.
    [[nodiscard]] bool Equal() const;
};

// Compares the table (the first, older list) with the second. Options the
// first table cannot satisfy (a column outside it, no key column) and a
// reference column the second list lacks leave the report empty and return
// the message to show. Neither table changes.
[[nodiscard]] std::optional<std::string> CompareTables(const CellTable& before,
                                                       const CellTable& after,
                                                       const CompareOptions& options,
                                                       CompareReport& report);

}  // namespace tallovar
