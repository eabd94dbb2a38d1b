#pragma once
// One purchase list for a product of several boards: each board's parts list
// grouped as the collate with options groups it, the same parts of every
// board added up (each board's quantity times the number of that board), one
// column a board with its own quantity, and references prefixed by the
// board ("MAIN:C5") so that parts of different boards never merge. A cell of
// several references is always split (as the collate's splitReferences does),
// since each of them gets the prefix.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/compare/ColumnPairing.h"
#include "core/table/CellTable.h"

namespace tallovar {

// A board as the command line names it: FILE[:COUNT[:PREFIX]].
struct BoardFile {
    std::string path;
    std::int64_t count = 1;
    std::string prefix;  // the file's name without folder and extension when not given
};

// Reads "main.csv:10:MAIN". COUNT is a whole number; a text after the last
// ':' that is no number belongs to the file's name. Returns the message for
// a malformed one (a count of 0, a prefix with blanks, ',', ';' or '-').
[[nodiscard]] std::optional<std::string> ParseBoardFile(const std::string& text, BoardFile& out);
// The default prefix of a file: "boards/main-v2.csv" -> "main_v2".
[[nodiscard]] std::string DefaultBoardPrefix(const std::string& path);

struct Board {
    std::string prefix;
    std::int64_t count = 1;
    CellTable table;  // the board's list as it was read
};

struct BoardSummary {
    std::string prefix;
    std::int64_t count = 0;
    std::int64_t rowsIn = 0;
    std::int64_t parts = 0;  // on one board
};

struct BoardMergeReport {
    // The collate's findings over every board's rows (conflicts, also across
    // boards; near duplicates; doubled references, ...). parts is the total
    // to order without spares.
    CollateReport collate;
    std::vector<BoardSummary> boards;
};

// Merges the boards into out: a header row, then one row a part: the key
// columns, "Qty" (every board's quantity times its count, the spares added
// once to that total), one column a board ("MAIN x10") with its quantity on
// one board, "References", then the other columns as the part's first row
// holds them. Columns of the boards pair by header name with the first
// board's (which the options' column numbers are of). Options or boards it
// cannot use leave out alone and return the message to show.
[[nodiscard]] std::optional<std::string> MergeBoards(
    const std::vector<Board>& boards, const CollateOptions& options, CellTable& out,
    BoardMergeReport& report, const std::vector<ColumnNamePair>& columnMap = {});

}  // namespace tallovar
