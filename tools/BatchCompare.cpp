/*
 * Parses the compare and merge-boards option words into deferred settings and runs those two steps
 * against the runner's table. Each option's argument is checked when the line is read, and the
 * returned closure stores the parsed value into CompareSettings later, when its step comes.
 * ExecuteCompare imports the other table, builds CompareOptions from --ref, the bom settings and
 * the compare settings, then writes a readable summary to standard output and, if asked, a JSON
 * report. ExecuteMergeBoards reads every board file before MergeBoards replaces the table, then
 * reports bom's summary with one line per board. All JSON is appended into one string through the
 * JsonText helpers.
 */
#include "tools/BatchCompare.h"

#include "core/compare/CompareFindings.h"
#include "core/io/FileIO.h"
#include "core/io/JsonText.h"
#include "core/io/import/DelimitedImport.h"
#include "core/table/Errors.h"
#include "tools/BatchArguments.h"
#include "tools/BatchRunner.h"

namespace tallovar::batch {

namespace {

// Lists in the summary stop after this many items.
constexpr std::size_t kSummaryItems = 20;

// The item callback writes each element into the same out string itself, so it must capture out by
// reference; commas go only between elements, and an empty list gives "[]".
template <typename List, typename Item>
void AppendJsonArray(std::string& out, const List& list, Item&& item) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        item(list[i]);
    }
    out += ']';
}

// Keeps the order of report.changes, so each kind's array lists references in the order the
// compare found them.
void AppendRefsOfKind(std::string& out, const CompareReport& report, ChangeKind kind) {
    std::vector<std::string> refs;
    for (const ReferenceChange& change : report.changes)
        if (change.kind == kind) refs.push_back(change.ref);
    AppendJsonStrings(out, refs);
}

// Every cell change whose spelling alone differs (or not), one object each.
void AppendCellChanges(std::string& out, const CompareReport& report, bool spellingOnly) {
    // A flag rather than the loop index decides the comma, because skipped cells of the other kind
    // would otherwise leave a leading or doubled comma.
    bool first = true;
    out += '[';
    for (const ReferenceChange& change : report.changes)
        for (const CellChange& cell : change.cells) {
            if (cell.spellingOnly != spellingOnly) continue;
            out += first ? "" : ",";
            first = false;
            out += "{\"ref\":";
            AppendJsonString(out, change.ref);
            out += ",\"column\":";
            AppendJsonString(out, cell.name);
            out += ",\"old\":";
            AppendJsonString(out, cell.before);
            out += ",\"new\":";
            AppendJsonString(out, cell.after);
            out += '}';
        }
    out += ']';
}

// A list of texts is read whole before the table changes: the same file
// read as import-table reads it.
Board ReadBoard(const BoardFile& file, const DelimitedTextOptions& import) {
    // Each board gets its own fresh table, so nothing reaches table_ here; a refused file throws
    // with its path in front, and the exception leaves ExecuteMergeBoards for Run's catch before
    // the merge has changed anything.
    Board board{file.prefix, file.count, CellTable()};
    ClearGrid(board.table);
    DelimitedTextSummary summary;
    if (auto refused = ImportDelimitedFile(board.table, file.path, import, summary))
        throw std::runtime_error(file.path + ": " + *refused);
    return board;
}

}  // namespace

std::optional<CompareSetting> ParseCompareOption(
    const std::string& word, const std::function<const std::string&(const char*)>& next) {
    // Every branch reads and checks its argument now, so a bad value fails while the command line
    // is read; the closure only copies the parsed value into the settings when its step runs.
    if (word == "--column-map") {
        const std::string& text = next("OLD=NEW[,OLD=NEW...]");
        std::string bad;
        // ParseColumnMap names the first piece it could not read through bad, so a non-empty bad
        // is the refusal.
        auto map = ParseColumnMap(text, bad);
        if (!bad.empty())
            throw UsageError(word + " needs names like 'Mfr Part=MPN', not '" + bad + "'");
        // Assigns the whole map, so a later --column-map replaces an earlier one instead of adding
        // to it.
        return [map](CompareSettings& s) { s.columnMap = map; };
    }
    if (word == "--spelling-changes") return [](CompareSettings& s) { s.spellingIsChange = true; };
    if (word == "--board") {
        BoardFile board;
        if (auto bad = ParseBoardFile(next("FILE[:COUNT[:PREFIX]]"), board))
            throw UsageError(word + ": " + *bad);
        // Unlike --column-map, each --board appends, so boards keep their command-line order.
        return [board](CompareSettings& s) { s.boards.push_back(board); };
    }
    // Nothing here means word is none of these three options.
    return std::nullopt;
}

const char* CompareUsageText() {
    return "compare FILE: the table (old) against FILE (new), reference by reference and part\n"
           "     by part (key, --ref, --dnp-words, --dnp-columns, --qty-column and\n"
           "     --report-json as for bom); exit status 0 equal, 1 they differ, 2 trouble:\n"
           "  --column-map \"OLD=NEW,...\"  columns whose header names differ\n"
           "  --spelling-changes        100n against 0.1uF is a change, not spelling only\n"
           "merge-boards: one purchase list of the --board files (bom's options group each,\n"
           "     --column-map pairs their columns with the first board's):\n"
           "  --board FILE[:COUNT[:PREFIX]]  a board, how many of it, its reference prefix\n";
}

// Keys are written in a fixed order; "changed" holds the cell changes that are not spelling-only,
// and "spellingOnly" holds the rest.
std::string CompareReportJson(const CompareReport& report) {
    std::string out = "{\"added\":";
    AppendRefsOfKind(out, report, ChangeKind::Added);
    out += ",\"removed\":";
    AppendRefsOfKind(out, report, ChangeKind::Removed);
    out += ",\"changed\":";
    AppendCellChanges(out, report, false);
    out += ",\"notFitted\":";
    AppendRefsOfKind(out, report, ChangeKind::NotFitted);
    out += ",\"fittedAgain\":";
    AppendRefsOfKind(out, report, ChangeKind::FittedAgain);
    out += ",\"spellingOnly\":";
    AppendCellChanges(out, report, true);
    out += ",\"quantities\":";
    // The lambda appends to the same out that AppendJsonArray wraps in brackets and commas.
    AppendJsonArray(out, report.quantities, [&](const QuantityChange& part) {
        out += "{\"key\":";
        AppendJsonString(out, part.key);
        out += ",\"old\":" + std::to_string(part.before);
        out += ",\"new\":" + std::to_string(part.after);
        out += ",\"addedRefs\":";
        AppendJsonStrings(out, part.addedRefs);
        out += ",\"removedRefs\":";
        AppendJsonStrings(out, part.removedRefs);
        out += '}';
    });
    out += ",\"unchanged\":" + std::to_string(report.unchanged);
    out += ",\"duplicatesOld\":";
    AppendJsonStrings(out, report.duplicatesBefore);
    out += ",\"duplicatesNew\":";
    AppendJsonStrings(out, report.duplicatesAfter);
    out += ",\"columnsOnlyOld\":";
    AppendJsonStrings(out, report.columnsOnlyBefore);
    out += ",\"columnsOnlyNew\":";
    AppendJsonStrings(out, report.columnsOnlyAfter);
    out += "}\n";
    return out;
}

std::string MergeReportJson(const BoardMergeReport& report) {
    std::string out = BomReportJson(report.collate);
    // bom's object, its closing brace and line feed replaced by one more key.
    out.resize(out.rfind('}'));
    // With the cut, for example {"a":1} followed by a line feed becomes {"a":1, and the keys below
    // then close it as {"a":1,"boards":[...]} followed by a line feed.
    out += ",\"boards\":";
    AppendJsonArray(out, report.boards, [&](const BoardSummary& board) {
        out += "{\"prefix\":";
        AppendJsonString(out, board.prefix);
        out += ",\"count\":" + std::to_string(board.count);
        out += ",\"rowsIn\":" + std::to_string(board.rowsIn);
        out += ",\"parts\":" + std::to_string(board.parts) + '}';
    });
    out += "}\n";
    return out;
}

// Each kind gets a heading with its count and at most kSummaryItems lines; for example, 25
// findings of one kind show 20 lines and then "... and 5 more".
std::string CompareSummary(const CompareReport& report) {
    const CommandOutcome outcome = CompareOutcome(report);
    std::string out = "compare: " + outcome.summary + "\n";
    for (const FindingRun& run : FindingsByKind(outcome)) {
        out += std::string(run.kind) + " (" + std::to_string(run.findings.size()) + "):\n";
        for (std::size_t i = 0; i < run.findings.size() && i < kSummaryItems; ++i)
            out += "  " + run.findings[i].text + "\n";
        if (run.findings.size() > kSummaryItems)
            out += "  ... and " + std::to_string(run.findings.size() - kSummaryItems) + " more\n";
    }
    return out;
}

// Returns stopping reports with status 2 for trouble, and a non-stopping report with status 1 that
// fails only when the tables differ, so Run raises the exit status without ending the run.
std::optional<Runner::Report> Runner::ExecuteCompare(const Step& step) {
    // Any trouble is exit status 2, as a difference is 1.
    try {
        CellTable other;
        ClearGrid(other);
        DelimitedTextSummary summary;
        // "-" reads the new table from standard input, as import-table does.
        if (auto refused = step.text == "-"
                               ? ImportDelimitedStandardInput(other, importOptions_, summary)
                               : ImportDelimitedFile(other, step.text, importOptions_, summary))
            return Report{step.text + ": " + *refused, true, false, 2};
        CompareOptions options;
        // The reference column is --ref's, and the key is --key's columns when given, otherwise
        // --sort's column alone.
        options.refColumn = options_.CompRefIndex;
        options.keyColumns =
            bom_.keySet ? bom_.options.keyColumns : std::vector<int>{options_.SortIndex};
        options.doNotFit = bom_.options.doNotFit;
        options.quantityColumn = bom_.options.quantityColumn;
        options.spellingIsChange = compare_.spellingIsChange;
        options.columnMap = compare_.columnMap;
        CompareReport report;
        if (auto refused = CompareTables(table_, other, options, report))
            return Report{std::move(*refused), true, false, 2};
        // The summary goes to standard output; a failure writing it or the JSON file throws and
        // lands in the catch below as status 2.
        out_.Write(CompareSummary(report));
        if (!bom_.reportJson.empty()) WriteFileSafely(bom_.reportJson, CompareReportJson(report));
        // An empty text shows nothing; equal tables leave the status untouched, and differing ones
        // raise it to 1.
        return Report{std::string(), false, !report.Equal(), 1};
    } catch (const std::exception& error) {
        return Report{ErrorBoxText(error), true, false, 2};
    }
}

// Reads all boards first, so a board file that cannot be read throws before the table is replaced.
std::optional<Runner::Report> Runner::ExecuteMergeBoards() {
    std::vector<Board> boards;
    for (const BoardFile& file : compare_.boards)
        boards.push_back(ReadBoard(file, importOptions_));
    CollateOptions options = bom_.options;
    // Same key fallback as compare: without --key the key is --sort's column.
    if (!bom_.keySet) options.keyColumns = {options_.SortIndex};
    options.refColumn = options_.CompRefIndex;
    BoardMergeReport report;
    // A refusal stops the step with Report's default status.
    if (auto refused = MergeBoards(boards, options, table_, report, compare_.columnMap))
        return Report{std::move(*refused)};
    if (!bom_.reportJson.empty()) WriteFileSafely(bom_.reportJson, MergeReportJson(report));
    std::string summary = BomSummary(report.collate);
    // Swaps the summary's first four characters for the merge-boards: lead, keeping the rest of
    // bom's text.
    summary.replace(0, 4, "merge-boards:");
    // One line per board; for example, prefix A, count 2, 40 rows and 12 parts gives "A x2: 40
    // rows, 12 parts a board".
    for (const BoardSummary& board : report.boards)
        summary += "\n" + board.prefix + " x" + std::to_string(board.count) + ": " +
                   std::to_string(board.rowsIn) + " rows, " + std::to_string(board.parts) +
                   " parts a board";
    // Not stopping: the summary only informs and the run goes on.
    return Report{std::move(summary), false};
}

}  // namespace tallovar::batch
