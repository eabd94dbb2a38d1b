#pragma once
// Which column of one list holds what a column of another holds. Lists made
// by different tools or revisions name the same column differently ("MPN",
// "Mfr. Part #") or put it elsewhere, so columns pair by their header names,
// compared without ASCII case, blanks or punctuation, and a map pairs names
// that differ. Lists without a header row pair by position.

#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellTable.h"

namespace tallovar {

// A header name as pairing compares it: ASCII letters lowered, ASCII blanks
// and punctuation left out, other bytes kept ("Mfr. Part #" -> "mfrpart").
[[nodiscard]] std::string FoldHeaderName(std::string_view name);

// "Manufacturer Part=MPN": the first list's column of that name pairs with
// the second's of this one.
struct ColumnNamePair {
    std::string first;
    std::string second;
};

// "A=B, C=D" -> (A, B), (C, D); names trimmed. Returns the piece that has no
// '=' or an empty name in `bad`, and nothing, when one is malformed.
[[nodiscard]] std::vector<ColumnNamePair> ParseColumnMap(std::string_view text, std::string& bad);

struct ColumnPairing {
    // For each column of the first list (up to its used width), the column of
    // the second that holds the same, or -1.
    std::vector<int> secondOf;
    // The name each column of the first list is shown by: its header cell,
    // or "column N" without one.
    std::vector<std::string> names;
    std::vector<std::string> firstOnly;   // names of the first list's unpaired columns
    std::vector<std::string> secondOnly;  // and of the second's
    bool byName = false;                  // both lists have header rows
};

// Pairs the columns of two tables. With a header row on both, by name (the
// map first, then equal folded names, each column of the second list used
// once; unnamed columns pair with unnamed ones at the same place); otherwise
// by position.
[[nodiscard]] ColumnPairing PairColumns(const CellTable& first, const CellTable& second,
                                        const std::vector<ColumnNamePair>& map);

// The name of a table's column as a report shows it.
[[nodiscard]] std::string ColumnTitle(const CellTable& table, int col);

}  // namespace tallovar
