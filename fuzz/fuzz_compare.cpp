// The compare and the board merge on two fuzzed lists: the payload's first
// line is a column map, then the first list's lines (cells between tabs), a
// line "==", the second list's. Neither list changes; every reference of
// either side is counted once as added, removed or matched; a list compared
// with itself is equal; the merge's board columns times their counts add up
// to each row's quantity.

#include <string>
#include <vector>

#include "core/compare/BoardMerge.h"
#include "core/compare/BomCompare.h"
#include "core/table/Errors.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

// Builds a table from tab-separated lines: each line becomes one row from row 1 on, split at every
// tab, so "a\tb" gives cells a and b and an empty line gives one empty cell. The column count is
// the widest line, at least 1 and at most 64; row 0 stays as ClearGrid leaves it.
CellTable TableOfLines(const std::vector<std::string_view>& lines, bool header) {
    std::size_t width = 1;
    std::vector<std::vector<std::string_view>> rows;
    for (const std::string_view line : lines) {
        std::vector<std::string_view>& cells = rows.emplace_back();
        std::size_t pos = 0;
        while (true) {
            const std::size_t tab = line.find('\t', pos);
            // With no tab left the length is npos, which substr takes as the rest of the line.
            cells.push_back(line.substr(pos, tab == std::string_view::npos ? tab : tab - pos));
            if (tab == std::string_view::npos) break;
            pos = tab + 1;
        }
        width = std::max(width, cells.size());
    }
    CellTable table(static_cast<int>(std::min<std::size_t>(width, 64)),
                    static_cast<int>(rows.size()) + 1);
    ClearGrid(table);
    for (std::size_t r = 0; r < rows.size(); ++r)
        table.AssignRow(static_cast<int>(r) + 1, rows[r]);
    table.SetFirstRowIsHeader(header);
    table.SetLastCol(table.ColCount());
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    FuzzedDataProvider control(reinterpret_cast<const uint8_t*>(input.control.data()),
                               input.control.size());
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // Because pos may equal the payload's size, a trailing newline or an empty payload still
    // yields one last empty line; pos then moves past the size and ends the loop. At most 200
    // lines are kept.
    while (pos <= input.payload.size() && lines.size() < 200) {
        std::size_t end = input.payload.find('\n', pos);
        if (end == std::string_view::npos) end = input.payload.size();
        lines.push_back(input.payload.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string bad;
    const std::vector<ColumnNamePair> map =
        ParseColumnMap(lines.empty() ? std::string_view() : lines.front(), bad);
    std::vector<std::string_view> first, second;
    bool inSecond = false;
    // Every line after the column map goes to the first list until a line "==", then to the
    // second; a later "==" is dropped, not kept as a row.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == "==")
            inSecond = true;
        else
            (inSecond ? second : first).push_back(lines[i]);
    }
    // The control bytes are read in this fixed order, so moving a Consume call changes what every
    // saved input decodes to. Column indices 0-4 may lie past a narrow table.
    const CellTable before = TableOfLines(first, control.ConsumeBool());
    const CellTable after = TableOfLines(second, control.ConsumeBool());
    CompareOptions options;
    options.refColumn = control.ConsumeIntegralInRange(0, 4);
    options.keyColumns = {control.ConsumeIntegralInRange(0, 4)};
    if (control.ConsumeBool()) options.keyColumns.push_back(control.ConsumeIntegralInRange(0, 4));
    if (control.ConsumeBool()) options.doNotFit.columns = {control.ConsumeIntegralInRange(0, 4)};
    options.doNotFit.anyColumn = control.ConsumeBool();
    if (control.ConsumeBool()) options.quantityColumn = control.ConsumeIntegralInRange(0, 4);
    options.spellingIsChange = control.ConsumeBool();
    options.columnMap = map;

    const TableSnapshot snapBefore = Capture(before);
    const TableSnapshot snapAfter = Capture(after);
    CompareReport report;
    std::optional<std::string> refused;
    try {
        refused = CompareTables(before, after, options, report);
    } catch (const ETooLarge&) {
        return 0;
    }
    FUZZ_CHECK(Capture(before) == snapBefore && Capture(after) == snapAfter, "a list changed");
    if (!refused) {
        // Matched counts each reference found in both lists, whatever change it shows; each
        // first-list reference must be matched or removed, each second-list one matched or added.
        const std::int64_t matched = report.unchanged + report.Count(ChangeKind::Changed) +
                                     report.Count(ChangeKind::NotFitted) +
                                     report.Count(ChangeKind::FittedAgain) +
                                     report.Count(ChangeKind::SpellingOnly);
        FUZZ_CHECK(matched + report.Count(ChangeKind::Removed) == report.referencesBefore,
                   "the first list's references do not add up");
        FUZZ_CHECK(matched + report.Count(ChangeKind::Added) == report.referencesAfter,
                   "the second list's references do not add up");
        CompareReport self;
        // The self-compare is checked only when it, too, is not refused.
        if (!CompareTables(before, before, options, self))
            FUZZ_CHECK(self.changes.empty() && self.quantities.empty(),
                       "a list differs from itself");
    }

    CollateOptions merge;
    merge.refColumn = options.refColumn;
    merge.keyColumns = options.keyColumns;
    merge.splitReferences = control.ConsumeBool() ? ReferenceSplit::Yes : ReferenceSplit::No;
    // The merge takes the compare's quantity column, which may itself be unset, only when this
    // byte says so; board counts are 1 to 5.
    if (control.ConsumeBool()) merge.quantityColumn = options.quantityColumn;
    const std::vector<Board> boards = {Board{"A", control.ConsumeIntegralInRange(1, 5), before},
                                       Board{"B", control.ConsumeIntegralInRange(1, 5), after}};
    CellTable out;
    BoardMergeReport merged;
    try {
        if (MergeBoards(boards, merge, out, merged, map)) return 0;
    } catch (const ETooLarge&) {
        return 0;
    }
    // After the key columns come the total and then one column per board: with one key column the
    // total is in column 1 and boards A and B in columns 2 and 3. If A counts 3 with cell 2 and B
    // counts 1 with cell 1, the total must be 3×2+1×1 = 7.
    const int boardColumn = static_cast<int>(merge.keyColumns.size()) + 1;
    for (int r = 2; r < out.RowCount(); ++r) {
        const std::int64_t total = std::stoll(std::string(out.CellView(boardColumn - 1, r)));
        std::int64_t sum = 0;
        for (std::size_t b = 0; b < boards.size(); ++b)
            sum += std::stoll(std::string(out.CellView(boardColumn + static_cast<int>(b), r))) *
                   boards[b].count;
        FUZZ_CHECK(total == sum, "row " + std::to_string(r) + ": the boards do not add up");
    }
    return 0;
}
