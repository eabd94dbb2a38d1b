/*
 * Merges several boards' parts lists into one purchase list. CombineBoards lays every board's rows
 * under the first board's columns and tags each reference with kBoardMark and the board's prefix.
 * It also records each row's board and its quantity on one board. MergeBoards checks the boards
 * and runs CollateWithOptions on that table with altered options. It then follows resultRowOf to
 * add each board's quantities into each result row and writes the merged table. BoardReference
 * turns every marked reference, in cells and findings, into "PREFIX:REF".
 */
#include "core/compare/BoardMerge.h"

#include <algorithm>
#include <charconv>

#include "core/collate/OptionsCollateSteps.h"
#include "core/collate/References.h"
#include "core/compare/ColumnPairing.h"
#include "core/table/Errors.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// Accepts only text that is wholly a non-negative int64: "12" gives 12, while "", "12a", "-3" and
// values past the int64 range give nullopt.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Returns the message to show, or nullopt. Both ParseBoardFile and MergeBoards call it; ':' is not
// refused here, though DefaultBoardPrefix replaces it.
std::optional<std::string> CheckPrefix(const std::string& prefix) {
    if (prefix.empty()) return "A board needs a prefix";
    for (const char ch : prefix)
        if (IsReferenceSeparator(ch) || ch == '-')
            return "A board's prefix may not hold blanks, ',', ';' or '-': '" + prefix + "'";
    return std::nullopt;
}

// While the boards are grouped together, a reference carries its board after
// it ("C5" DEL "MAIN"), so that the letter it starts with still tells its
// class and the same reference on two boards stays two; the result and the
// findings then write it "MAIN:C5".
constexpr char kBoardMark = '\x7f';
// Joins the references of a group while they carry their boards.
constexpr std::string_view kJoin = "\x1e";

// Uses the last mark, so "C5" DEL "MAIN" gives "MAIN:C5". Text without a mark comes back
// unchanged.
std::string BoardReference(std::string_view marked) {
    const std::size_t mark = marked.rfind(kBoardMark);
    if (mark == std::string_view::npos) return std::string(marked);
    return std::string(marked.substr(mark + 1)) + ":" + std::string(marked.substr(0, mark));
}

void RewriteReferences(std::vector<std::string>& refs) {
    for (std::string& ref : refs)
        ref = BoardReference(ref);
}

// The group's references as the options write them, each with its board.
std::string GroupReferences(std::string_view joined, const CollateOptions& options) {
    std::vector<std::string> refs;
    std::size_t pos = 0;
    // Splits on kJoin. For "C1" kJoin "C2", the first pass takes "C1" and moves pos to 3; the
    // second finds no kJoin, takes "C2" and stops at pos 6. An empty text gives no references.
    while (pos <= joined.size() && !joined.empty()) {
        std::size_t end = joined.find(kJoin, pos);
        if (end == std::string_view::npos) end = joined.size();
        refs.push_back(BoardReference(joined.substr(pos, end - pos)));
        pos = end + kJoin.size();
    }
    // Sorting and range compression run after the prefix is written, so they see "MAIN:C5" forms.
    if (options.referenceOrder == ReferenceOrder::Natural) SortNaturally(refs);
    if (options.ranges) refs = CompressReferenceRanges(refs);
    std::string out;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (i > 0) out += options.referenceSeparator;
        out += refs[i];
    }
    return out;
}

// rangesNotExpanded is rewritten but left in its order; the other lists are also sorted naturally.
void RewriteFindings(CollateReport& report) {
    RewriteReferences(report.doNotFit);
    RewriteReferences(report.duplicateReferences);
    RewriteReferences(report.rangesNotExpanded);
    SortNaturally(report.doNotFit);
    SortNaturally(report.duplicateReferences);
    for (Conflict& conflict : report.conflicts)
        for (ConflictColumn& column : conflict.columns)
            for (ConflictValue& value : column.values) {
                RewriteReferences(value.refs);
                SortNaturally(value.refs);
            }
}

// The combined list: every board's rows under the first board's columns
// (columns only a later board has come after them), references marked.
struct Combined {
    CellTable table;
    // Also -1 for row 0 and for rows left unused.
    std::vector<int> boardOfRow;              // by row of table; -1 for the header
    std::vector<std::int64_t> quantityOfRow;  // on one board
};

// Fills columnOf, which maps each of the board's columns to a combined column. A column paired
// with the first board's column c takes c; an unpaired one is appended to names under its own
// title. Example: first board "Value, Ref", board "Ref, Value, Note" gives columnOf {1, 0, 2} and
// adds "Note".
int AddColumnsOf(const Board& board, const Board& first, const std::vector<ColumnNamePair>& map,
                 std::vector<std::string>& names, std::vector<int>& columnOf) {
    const ColumnPairing pairing = PairColumns(first.table, board.table, map);
    const int width = board.table.UsedWidth();
    columnOf.assign(static_cast<std::size_t>(width), -1);
    for (std::size_t c = 0; c < pairing.secondOf.size(); ++c)
        if (const int other = pairing.secondOf[c]; other >= 0 && other < width)
            columnOf[static_cast<std::size_t>(other)] = static_cast<int>(c);
    for (int c = 0; c < width; ++c)
        if (columnOf[static_cast<std::size_t>(c)] < 0) {
            columnOf[static_cast<std::size_t>(c)] = static_cast<int>(names.size());
            names.push_back(ColumnTitle(board.table, c));
        }
    return width;
}

// A board's row's quantity as the collate with options counts it: the
// quantity cell when it is a whole number, else its references (each once),
// a row without any being one part; a do-not-fit row none.
std::int64_t RowQuantity(const CellRow& cells, const CollateOptions& options,
                         std::int64_t references) {
    // Order of choice: a do-not-fit row is 0, then a valid quantity cell up to kMaxQuantity, then
    // the distinct reference count, then 1. A cell "x" with references C1 C2 gives 2.
    if (options.doNotFit.Active() && options.doNotFit.Marks(cells)) return 0;
    if (options.quantityColumn)
        if (const auto number =
                WholeNumber(Trim(cells.Get(static_cast<std::size_t>(*options.quantityColumn))));
            number && *number <= kMaxQuantity)
            return *number;
    return references == 0 ? 1 : references;
}

Combined CombineBoards(const std::vector<Board>& boards, const CollateOptions& options,
                       const std::vector<ColumnNamePair>& map) {
    Combined out;
    const Board& first = boards.front();
    const int firstWidth = first.table.UsedWidth();
    std::vector<std::string> names;
    for (int c = 0; c < firstWidth; ++c)
        names.push_back(ColumnTitle(first.table, c));
    std::vector<std::vector<int>> columnOf(boards.size());
    // Row 0 plus a header row, then each board's rows after row 0; this is an upper bound, trimmed
    // once the rows are written.
    std::size_t rows = 2;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        (void)AddColumnsOf(boards[b], first, map, names, columnOf[b]);
        rows += static_cast<std::size_t>(std::max(boards[b].table.RowCount() - 1, 0));
    }
    const bool header = first.table.FirstRowIsHeader();
    CellTable& table = out.table;
    ClearGrid(table);
    // At least refColumn + 1 columns, so the options' reference column exists even when every
    // board is narrower.
    table.SetColCount(std::max(static_cast<int>(names.size()), options.refColumn + 1));
    table.SetRowCount(static_cast<int>(rows));
    out.boardOfRow.assign(rows, -1);
    out.quantityOfRow.assign(rows, 0);
    int row = 1;
    if (header) {
        std::vector<std::string_view> cells(names.begin(), names.end());
        table.AssignRow(row++, cells);
    }
    std::vector<std::string_view> cells;
    std::vector<std::string> refs;
    std::string refCell;
    // Cleared for each board, so distinct counts only references not yet seen on earlier rows of
    // that board. Example: "C1 C2" gives 2, then "C2 C3" gives 1.
    GroupIndex seen(GroupIndex::Compare::Exact);
    ExpandedReferenceCount expanded;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        const Board& board = boards[b];
        seen.Clear();
        // The header row is skipped only when the board has a row after it.
        const int firstRow = board.table.FirstRowIsHeader() && board.table.RowCount() > 1 ? 2 : 1;
        // The board's column that lands in options.refColumn, or -1, which leaves the reference
        // text empty.
        const int refColumn = [&] {
            for (std::size_t c = 0; c < columnOf[b].size(); ++c)
                if (columnOf[b][c] == options.refColumn) return static_cast<int>(c);
            return -1;
        }();
        for (int r = firstRow; r < board.table.RowCount(); ++r) {
            const CellRow& source = board.table.RowCells(r);
            if (IsBlank(source.Text())) continue;
            cells.assign(names.size(), std::string_view());
            // Cells past the board's used width have no entry in columnOf and are dropped.
            const std::size_t stored = std::min(source.StoredCount(), columnOf[b].size());
            for (std::size_t c = 0; c < stored; ++c)
                cells[static_cast<std::size_t>(columnOf[b][c])] = source.Get(c);
            refs.clear();
            const std::string_view refText = refColumn >= 0
                                                 ? source.Get(static_cast<std::size_t>(refColumn))
                                                 : std::string_view();
            ReferenceCell split;
            SplitReferenceCell(refText, split, expanded);
            refs = std::move(split.references);
            refCell.clear();
            std::int64_t distinct = 0;
            // Each reference becomes "C5" DEL prefix, joined by blanks. This replaces the board's
            // reference cell, and the collate splits it again.
            for (const std::string& ref : refs) {
                if (!refCell.empty()) refCell += ' ';
                refCell += ref;
                refCell += kBoardMark;
                refCell += board.prefix;
                bool added = false;
                (void)seen.FindOrAdd(ref, added);
                distinct += added ? 1 : 0;
            }
            if (static_cast<std::size_t>(options.refColumn) < cells.size())
                cells[static_cast<std::size_t>(options.refColumn)] = refCell;
            out.boardOfRow[static_cast<std::size_t>(row)] = static_cast<int>(b);
            out.quantityOfRow[static_cast<std::size_t>(row)] =
                RowQuantity(source, options, distinct);
            table.AssignRow(row++, cells);
        }
    }
    // Trims the count to the rows actually written, since blank rows were skipped.
    table.SetRowCount(row);
    table.SetFirstRowIsHeader(header);
    table.SetLastCol(static_cast<int>(names.size()));
    return out;
}

// "MAIN x10" for prefix MAIN and count 10.
std::string BoardColumnName(const Board& board) {
    return board.prefix + " x" + std::to_string(board.count);
}

}  // namespace

// Only '/' ends a folder. An extension is removed only when its dot is not the first character, so
// ".csv" stays ".csv" and then becomes the prefix. A path ending in '/' gives "BOARD".
std::string DefaultBoardPrefix(const std::string& path) {
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    for (char& ch : name)
        if (IsReferenceSeparator(ch) || ch == '-' || ch == ':') ch = '_';
    return name.empty() ? std::string("BOARD") : name;
}

// Traces: "main.csv:10:MAIN" fails on "MAIN", finds "10" between the last two colons, and gives
// path main.csv, count 10, prefix MAIN. "main.csv:10" takes 10 as the count. "a:b.csv" keeps the
// whole text as the path with count 1. "x.csv:10:" leaves the prefix empty, so the default is
// used.
std::optional<std::string> ParseBoardFile(const std::string& text, BoardFile& out) {
    out = BoardFile{};
    out.path = text;
    // FILE:COUNT:PREFIX, FILE:COUNT, or FILE alone (whose name may hold ':').
    const std::size_t last = text.rfind(':');
    if (last != std::string::npos) {
        if (const auto count = WholeNumber(text.substr(last + 1))) {
            out.path = text.substr(0, last);
            out.count = *count;
        } else if (const std::size_t middle =
                       last == 0 ? std::string::npos : text.rfind(':', last - 1);
                   middle != std::string::npos) {
            if (const auto count2 = WholeNumber(text.substr(middle + 1, last - middle - 1))) {
                out.path = text.substr(0, middle);
                out.count = *count2;
                out.prefix = text.substr(last + 1);
            }
        }
    }
    // ":5" leaves the path empty and is refused here.
    if (out.path.empty()) return "A board needs a file: '" + text + "'";
    if (out.count < 1 || out.count > kMaxQuantity)
        return "A board's count must be from 1 to " + std::to_string(kMaxQuantity) + ": '" + text +
               "'";
    if (out.prefix.empty()) out.prefix = DefaultBoardPrefix(out.path);
    return CheckPrefix(out.prefix);
}

std::optional<std::string> MergeBoards(const std::vector<Board>& boards,
                                       const CollateOptions& options, CellTable& out,
                                       BoardMergeReport& report,
                                       const std::vector<ColumnNamePair>& columnMap) {
    if (boards.empty()) return "No boards to merge: name each with --board FILE[:COUNT[:PREFIX]]";
    // Prefixes are compared with ASCII case folded, so "main" and "MAIN" count as the same prefix.
    GroupIndex prefixes(GroupIndex::Compare::FoldedAscii);
    for (const Board& board : boards) {
        if (auto bad = CheckPrefix(board.prefix)) return bad;
        if (board.count < 1 || board.count > kMaxQuantity)
            return "A board's count must be from 1 to " + std::to_string(kMaxQuantity);
        bool added = false;
        (void)prefixes.FindOrAdd(board.prefix, added);
        if (!added) return "Two boards have the prefix '" + board.prefix + "'";
    }
    // Spares go once on the total, boards come from each board's count.
    CollateOptions collate = options;
    collate.boards.reset();
    collate.sparesPercent.reset();
    collate.sparesFixed.reset();
    collate.showConflicts = false;
    collate.referenceSeparator = kJoin;
    // Each reference gets its board's prefix, so a cell of several is split.
    collate.splitReferences = ReferenceSplit::Yes;
    collate.ranges = false;
    CollateOptions spares = options;
    spares.boards.reset();
    Combined combined = CombineBoards(boards, options, columnMap);
    // The names before the collate, which moves the columns.
    const int width = combined.table.ColCount();
    std::vector<std::string> names;
    for (int c = 0; c < width; ++c)
        names.push_back(ColumnTitle(combined.table, c));
    CellTable grouped = std::move(combined.table);
    BoardMergeReport result;
    if (auto refused = CollateWithOptions(grouped, collate, result.collate)) return refused;

    const bool header = grouped.FirstRowIsHeader() && grouped.RowCount() > 1;
    const int firstResult = header ? 2 : 1;
    // Indexed by result row, with one entry per board; at least one row.
    const auto resultRows = static_cast<std::size_t>(std::max(grouped.RowCount(), 1));
    std::vector<std::vector<std::int64_t>> perBoard(resultRows,
                                                    std::vector<std::int64_t>(boards.size(), 0));
    for (std::size_t b = 0; b < boards.size(); ++b)
        result.boards.push_back(BoardSummary{boards[b].prefix, boards[b].count, 0, 0});
    // resultRowOf maps a combined row to its result row; 0 or less means it reached none. rowsIn
    // counts such rows, but parts does not. Example: a MAIN row of 3 that lands in result row 4
    // adds 3 to perBoard[4][MAIN].
    for (std::size_t r = 0; r < combined.boardOfRow.size(); ++r) {
        const int b = combined.boardOfRow[r];
        if (b < 0) continue;
        BoardSummary& summary = result.boards[static_cast<std::size_t>(b)];
        ++summary.rowsIn;
        const int into = r < result.collate.resultRowOf.size() ? result.collate.resultRowOf[r] : 0;
        if (into <= 0) continue;
        summary.parts += combined.quantityOfRow[r];
        perBoard[static_cast<std::size_t>(into)][static_cast<std::size_t>(b)] +=
            combined.quantityOfRow[r];
    }

    // The columns of the result: keys, Qty, the boards, References, the rest.
    std::vector<int> rest;
    // The quantity column is left out, as Qty replaces it; with no quantity column set, the
    // comparison never matches.
    for (int c = 0; c < width; ++c)
        if (c != options.refColumn && c != options.quantityColumn &&
            std::find(options.keyColumns.begin(), options.keyColumns.end(), c) ==
                options.keyColumns.end())
            rest.push_back(c);
    std::vector<std::string> headerNames;
    for (const int col : options.keyColumns)
        headerNames.push_back(names[static_cast<std::size_t>(col)]);
    headerNames.emplace_back("Qty");
    for (const Board& board : boards)
        headerNames.push_back(BoardColumnName(board));
    headerNames.emplace_back("References");
    for (const int col : rest)
        headerNames.push_back(names[static_cast<std::size_t>(col)]);

    CellTable merged;
    ClearGrid(merged);
    merged.SetColCount(static_cast<int>(headerNames.size()));
    // Row 0, the header at row 1, then one row for each result row from firstResult on.
    merged.SetRowCount(grouped.RowCount() - firstResult + 2);
    {
        std::vector<std::string_view> cells(headerNames.begin(), headerNames.end());
        merged.AssignRow(1, cells);
    }
    std::int64_t parts = 0;
    std::vector<std::string> texts;
    std::vector<std::string_view> cells;
    for (int r = firstResult; r < grouped.RowCount(); ++r) {
        texts.clear();
        const CellRow& row = grouped.RowCells(r);
        auto cell = [&](int col) {
            // In the grouped table, combined column c stands at c + 1.
            return std::string(row.Get(static_cast<std::size_t>(col) + 1));
        };
        for (const int col : options.keyColumns)
            texts.push_back(cell(col));
        std::int64_t total = 0;
        const std::vector<std::int64_t>& quantities = perBoard[static_cast<std::size_t>(r)];
        for (std::size_t b = 0; b < boards.size(); ++b) {
            std::int64_t product = 0;
            // Each board's quantity times its count, summed. Example: 3 on MAIN x2 plus 1 on AUX
            // x5 gives 11. Overflow in either step throws rather than wrapping.
            if (__builtin_mul_overflow(quantities[b], boards[b].count, &product) ||
                __builtin_add_overflow(total, product, &total))
                throw ETooLarge("The order quantity is too large");
        }
        parts += total;
        // Qty holds the total with spares; the board columns that follow keep the quantity on one
        // board.
        texts.push_back(std::to_string(OrderQuantity(total, spares)));
        for (const std::int64_t quantity : quantities)
            texts.push_back(std::to_string(quantity));
        texts.push_back(
            GroupReferences(row.Get(static_cast<std::size_t>(options.refColumn) + 1), options));
        for (const int col : rest)
            texts.push_back(cell(col));
        cells.assign(texts.begin(), texts.end());
        merged.AssignRow(r - firstResult + 2, cells);
    }
    merged.SetFirstRowIsHeader(true);
    merged.SetLastCol(static_cast<int>(headerNames.size()) - 1);
    result.collate.parts = parts;
    RewriteFindings(result.collate);
    // The rows of the findings are the merged table's.
    result.collate.resultRowOf.clear();
    for (Conflict& conflict : result.collate.conflicts)
        conflict.resultRow = conflict.resultRow - firstResult + 2;
    // out and report are written only here, so a returned message leaves both as they were.
    out = std::move(merged);
    report = std::move(result);
    return std::nullopt;
}

}  // namespace tallovar
