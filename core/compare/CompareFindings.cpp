/*
 * Turns a compare report into a command outcome and into a flat table of change lines.
 * CompareOutcome stores a count per change kind, writes a one-line summary and lists findings
 * grouped by kind in kKinds order. After those come part counts, duplicates, ranges not written
 * out and one-sided columns. CompareLines gives one line per change or per changed cell, and
 * CompareLinesTable lays the lines out under a header row.
 */
#include "core/compare/CompareFindings.h"

#include <span>
#include <string_view>

namespace tallovar {

namespace {

// The kinds in the order the summary names them, with their counts' names.
struct KindName {
    ChangeKind kind;
    const char* count;
    const char* title;
};
// This order sets both the summary's order and the grouping of findings. count is the key each
// count is stored under, title the finding's kind.
constexpr KindName kKinds[] = {
    {ChangeKind::Added, "added", "Added"},
    {ChangeKind::Removed, "removed", "Removed"},
    {ChangeKind::Changed, "changed", "Changed"},
    {ChangeKind::NotFitted, "notFitted", "Not fitted"},
    {ChangeKind::FittedAgain, "fittedAgain", "Fitted again"},
    {ChangeKind::SpellingOnly, "spellingOnly", "Spelling only"},
};

// Prefixes each item and joins with spaces: {"R1", "R2"} with "+" gives "+R1 +R2".
std::string Joined(const std::vector<std::string>& items, const char* prefix) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? " " : "") + std::string(prefix) + items[i];
    return out;
}

// Each cell as "Value '10k' -> '12k'", joined by "; ".
std::string CellsText(const std::vector<CellChange>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += "; ";
        out += cells[i].name + " '" + cells[i].before + "' -> '" + cells[i].after + "'";
    }
    return out;
}

}  // namespace

CommandOutcome CompareOutcome(const CompareReport& report) {
    CommandOutcome outcome;
    for (const KindName& kind : kKinds) {
        // Count scans every change, once for each kind.
        const long long count = report.Count(kind.kind);
        outcome.SetCount(kind.count, count);
        if (!outcome.summary.empty()) outcome.summary += ", ";
        outcome.summary += std::to_string(count) + " " + ChangeKindName(kind.kind);
    }
    outcome.SetCount("unchanged", report.unchanged);
    outcome.SetCount("quantities", static_cast<long long>(report.quantities.size()));
    outcome.summary += ", " + std::to_string(report.unchanged) + " unchanged";
    if (!report.quantities.empty())
        outcome.summary += "; " + std::to_string(report.quantities.size()) + " parts change count";

    auto add = [&](std::string_view kind, std::string text) {
        outcome.findings.push_back(Finding{kind, std::move(text), 0});
    };
    // Changes come in natural reference order, so each kind's findings keep that order.
    for (const KindName& kind : kKinds)
        for (const ReferenceChange& change : report.changes) {
            if (change.kind != kind.kind) continue;
            add(kind.title,
                change.cells.empty() ? change.ref : change.ref + ": " + CellsText(change.cells));
        }
    for (const QuantityChange& part : report.quantities) {
        std::string text =
            part.key + ": " + std::to_string(part.before) + " -> " + std::to_string(part.after);
        if (!part.addedRefs.empty()) text += ", " + Joined(part.addedRefs, "+");
        if (!part.removedRefs.empty()) text += ", " + Joined(part.removedRefs, "-");
        add("Parts", std::move(text));
    }
    for (const std::string& ref : report.duplicatesBefore)
        add("Doubled in the first list, first kept", ref);
    for (const std::string& ref : report.duplicatesAfter)
        add("Doubled in the second list, first kept", ref);
    for (const std::string& range : report.rangesNotExpanded)
        add("Ranges not written out", range);
    for (const std::string& name : report.columnsOnlyBefore)
        add("Columns only in the first list", name);
    for (const std::string& name : report.columnsOnlyAfter)
        add("Columns only in the second list", name);
    return outcome;
}

// A change gets its own line when it has no cells, as added and removed ones, or when its fit
// changed; a fit line has "fitted" and "not fitted" as old and new. Each cell then adds a line. A
// spelling-only cell is labelled SpellingOnly, and a fit change's cell Changed. Example: R3 not
// fitted with Value 10k -> 12k gives a NotFitted line and a Changed line.
std::vector<CompareLine> CompareLines(const CompareReport& report) {
    std::vector<CompareLine> lines;
    for (const ReferenceChange& change : report.changes) {
        const bool fit =
            change.kind == ChangeKind::NotFitted || change.kind == ChangeKind::FittedAgain;
        if (change.cells.empty() || fit) {
            CompareLine& line =
                lines.emplace_back(CompareLine{change.kind, change.ref, {}, {}, {}});
            if (fit) {
                line.before = change.kind == ChangeKind::NotFitted ? "fitted" : "not fitted";
                line.after = change.kind == ChangeKind::NotFitted ? "not fitted" : "fitted";
            }
        }
        for (const CellChange& cell : change.cells) {
            const ChangeKind kind = cell.spellingOnly ? ChangeKind::SpellingOnly
                                                      : (fit ? ChangeKind::Changed : change.kind);
            lines.push_back(CompareLine{kind, change.ref, cell.name, cell.before, cell.after});
        }
    }
    return lines;
}

// Row 1 holds the header and line i goes to row i + 2, the 1-based layout with a header in row 1
// that the compare itself reads.
CellTable CompareLinesTable(const std::vector<CompareLine>& lines) {
    CellTable table;
    ClearGrid(table);
    table.SetColCount(5);
    table.SetRowCount(static_cast<int>(lines.size()) + 2);
    const std::string_view header[] = {"Change", "Reference", "Column", "Old", "New"};
    table.AssignRow(1, header);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CompareLine& line = lines[i];
        const std::string_view cells[] = {ChangeKindName(line.kind), line.ref, line.column,
                                          line.before, line.after};
        table.AssignRow(static_cast<int>(i) + 2, cells);
    }
    table.SetFirstRowIsHeader(true);
    table.SetLastCol(5);
    return table;
}

}  // namespace tallovar
