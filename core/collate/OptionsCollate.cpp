/*
 * Collates a table by option: the options are checked first, then the grouping steps sort the data
 * rows into groups by key, find near-duplicate keys and merge them when asked, flag doubled
 * references and build one result row per group. ResultRows assembles those rows in the plain
 * collate's shape, keeping their new text in its own store, and at the end replaces the table's
 * rows with them, adding an order column when boards or spares are set. The report is filled along
 * the way. resultRowOf maps each input row to its output row, so conflicts and near-duplicate
 * clusters can point at the result.
 */
#include "core/collate/OptionsCollate.h"

#include <algorithm>
#include <string_view>

#include "core/collate/Collate.h"
#include "core/collate/OptionsCollateSteps.h"
#include "core/table/RowArena.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// Separator between the differing values of one conflicting cell, e.g. "10k" and "4k7" give "10k |
// 4k7".
constexpr std::string_view kValueJoin = " | ";

// Example: ("Key", 7, 5) gives "Key column 7 is outside the table (columns 0 to 4)".
std::string ColumnMessage(const char* what, int col, int colCount) {
    return std::string(what) + " column " + std::to_string(col) +
           " is outside the table (columns 0 to " + std::to_string(colCount - 1) + ")";
}

// Returns the first problem found, in the order checked, or nullopt. Nothing is changed here, so
// the caller can refuse before touching the table or the report.
std::optional<std::string> CheckOptions(const CellTable& table, const CollateOptions& options) {
    const int colCount = table.ColCount();
    // A column must exist in the table and not pass kMaxCollateColumn; the grouping step indexes
    // vectors of column size with these values.
    auto outside = [&](int col) { return col < 0 || col >= colCount || col > kMaxCollateColumn; };
    if (options.keyColumns.empty()) return "Choose at least one key column";
    for (const int col : options.keyColumns)
        if (outside(col)) return ColumnMessage("Key", col, colCount);
    if (outside(options.refColumn)) return ColumnMessage("Reference", options.refColumn, colCount);
    if (const std::optional<int> quantity = options.quantityColumn) {
        if (outside(*quantity)) return ColumnMessage("Quantity", *quantity, colCount);
        // The group's total would overwrite the joined references or the key.
        const std::string column = "The quantity column " + std::to_string(*quantity);
        if (*quantity == options.refColumn)
            return column + " is the reference column; choose another";
        if (std::count(options.keyColumns.begin(), options.keyColumns.end(), *quantity) > 0)
            return column + " is a key column; choose another";
    }
    // With anyColumn the rule looks at every column, so its own column list is not checked.
    if (!options.doNotFit.anyColumn)
        for (const int col : options.doNotFit.columns)
            if (outside(col)) return ColumnMessage("Do-not-fit", col, colCount);
    const std::string limit = std::to_string(kMaxQuantity);
    // Unset counts pass; set ones must lie within the stated ranges.
    if (options.boards && (*options.boards < 1 || *options.boards > kMaxQuantity))
        return "The number of boards must be from 1 to " + limit;
    if (options.sparesPercent && (*options.sparesPercent < 0 || *options.sparesPercent > 10000))
        return "Spares must be from 0% to 10000%";
    if (options.sparesFixed && (*options.sparesFixed < 0 || *options.sparesFixed > kMaxQuantity))
        return "Spares must be from 0 to " + limit;
    return std::nullopt;
}

// For each group, the group it ends in: itself, or with the merge asked for,
// the first of its near-duplicate cluster. A merged group differs where one
// of its parts does or their first rows do.
std::vector<int> MergeNearDuplicates(GroupedRows& grouped,
                                     const std::vector<std::vector<int>>& clusters,
                                     const CollateOptions& options) {
    // Starts with every group mapped to itself; without the merge this identity is the result.
    std::vector<int> finalGroup(grouped.groups.size());
    for (std::size_t id = 0; id < finalGroup.size(); ++id)
        finalGroup[id] = static_cast<int>(id);
    if (!options.mergeNearDuplicates) return finalGroup;
    for (const std::vector<int>& cluster : clusters) {
        // The cluster's first group absorbs the rest. Its restDiffers turns true when a part
        // already differed or hashes differently from the first, so MakeGroupRow then looks for
        // conflicts across the merged rows.
        GroupEntry& whole = grouped.groups[static_cast<std::size_t>(cluster.front())];
        for (std::size_t i = 1; i < cluster.size(); ++i) {
            const GroupEntry& part = grouped.groups[static_cast<std::size_t>(cluster[i])];
            finalGroup[static_cast<std::size_t>(cluster[i])] = cluster.front();
            whole.restDiffers =
                whole.restDiffers || part.restDiffers || part.restHash != whole.restHash;
        }
    }
    return finalGroup;
}

// The groups that make result rows: fitted groups by their first row, then
// the kept do-not-fit groups.
std::vector<int> OutputOrder(std::span<const GroupEntry> groups,
                             const std::vector<int>& finalGroup) {
    // Two passes, fitted groups then do-not-fit ones, each in group id order, which follows the
    // table order of first rows. Groups merged into another are skipped, since their rows show
    // under the cluster's first group.
    std::vector<int> order;
    for (const bool doNotFit : {false, true})
        for (std::size_t id = 0; id < groups.size(); ++id)
            if (finalGroup[id] == static_cast<int>(id) && groups[id].doNotFit == doNotFit)
                order.push_back(static_cast<int>(id));
    return order;
}

std::string JoinedValues(const ConflictColumn& column) {
    std::string joined;
    for (std::size_t v = 0; v < column.values.size(); ++v) {
        if (v > 0) joined += kValueJoin;
        joined += column.values[v].value;
    }
    return joined;
}

// Moves the grouping's findings into the report, leaving those fields of grouped moved-from. It
// must follow the result loop, which still reads grouped.
void MoveFindings(GroupedRows& grouped, CollateReport& report) {
    report.rowsIn = grouped.rowsIn;
    report.doNotFit = std::move(grouped.doNotFit);
    report.rowsWithoutReference = std::move(grouped.rowsWithoutReference);
    report.rowsWithoutKey = std::move(grouped.rowsWithoutKey);
    report.rowsWithoutKeyOrReference = std::move(grouped.rowsWithoutKeyOrReference);
    report.rangesNotExpanded = std::move(grouped.rangesNotExpanded);
    report.quantityNotes = std::move(grouped.quantityNotes);
    report.referenceClasses = std::move(grouped.referenceClasses);
}

// The rows of the result in the plain collate's shape: the quantity in
// column 0, each of the table's columns one to the right.
class ResultRows {
  public:
    // With a header, the table's row 1 is copied with "Qty" in the quantity column, so it becomes
    // result row 1 and data rows start at 2.
    ResultRows(const CellTable& table, bool header, std::size_t count)
        : table_(table),
          limit_(static_cast<std::size_t>(table.ColCount()) + 2),
          arena_(RowArena::Create()),
          header_(header) {
        // The caller passes one row per group plus the header row.
        rows_.reserve(count);
        if (!header) return;
        Start(1);
        cells_[0] = "Qty";
        Finish();
    }

    // Rows count from 1, so the caller uses this plus one as the number of the next row.
    [[nodiscard]] int Count() const { return static_cast<int>(rows_.size()); }

    // Starts a row as a copy of the table's row, one column to the right.
    void Start(int row) {
        const CellRow& source = table_.RowCells(row);
        // Cell 0 is left empty for the quantity; the source row's cells are viewed after it.
        cells_.assign(1, std::string_view());
        source.Views(cells_);
    }
    // Writes a cell of the row at hand, by its column in the table.
    void Set(int col, std::string_view text) {
        // Table column col lands at col + 1. The row grows when the source row stored fewer cells:
        // Set(5, ...) on a row with three cells resizes cells_ to 7.
        const auto at = static_cast<std::size_t>(col) + 1;
        if (cells_.size() <= at) cells_.resize(at + 1);
        // Copied into store_, because the text is often a temporary string (a quantity or joined
        // references) that dies before Finish.
        cells_[at] = store_.Keep(text);
    }
    void SetQuantity(std::string_view text) { cells_[0] = store_.Keep(text); }
    void Finish() {
        // Scans down from the last considered cell to cell 1, so column 0, the quantity, never
        // counts. It records the first non-blank one found, so lastCol_ ends as the rightmost used
        // column over all rows.
        for (std::size_t c = std::min(cells_.size(), limit_); c-- > 1;) {
            if (!IsBlank(cells_[c])) {
                lastCol_ = std::max(lastCol_, static_cast<int>(c));
                break;
            }
        }
        // At most limit_ cells of the row are passed on to the arena.
        rows_.emplace_back().AssignInArena(cells_, limit_, *arena_);
        widest_ = std::max(widest_, rows_.back().StoredCount());
    }

    // Board quantities go in a column after the last one used.
    void AddOrderColumn(const std::vector<std::int64_t>& quantities,
                        const CollateOptions& options) {
        // The order column is placed just past the rightmost used column, so it overwrites
        // nothing. quantities[i - first] pairs each data row with its group's quantity; the header
        // row has none.
        orderCol_ = lastCol_ + 1;
        const std::size_t first = header_ ? 1 : 0;
        if (header_) rows_[0].Set(static_cast<std::size_t>(orderCol_), "Order Qty");
        for (std::size_t i = first; i < rows_.size(); ++i)
            rows_[i].Set(static_cast<std::size_t>(orderCol_),
                         std::to_string(OrderQuantity(quantities[i - first], options)));
        // Later callers see the order column as the last used one.
        lastCol_ = orderCol_;
    }

    // Columns move: the placement block, if any, is forgotten.
    void PutInto(CellTable& table, int colCount) {
        // The table widens to fit the widest result row and the order column, and never drops
        // below its old column count.
        int newColCount = std::max(colCount, static_cast<int>(widest_));
        if (orderCol_ >= 0) newColCount = std::max(newColCount, orderCol_ + 1);
        PutCollatedRows(table, newColCount, std::move(rows_));
        table.SetLastCol(lastCol_);
        table.SetPlacementCol(-1);
    }

  private:
    const CellTable& table_;
    // How many cells of a result row are considered: the table's column count plus two.
    std::size_t limit_;
    RowArena::Hold arena_;
    bool header_;
    TextStore store_;
    std::vector<std::string_view> cells_;
    RowList rows_;
    std::size_t widest_ = 0;  // stored cells of the widest result row
    // Rightmost non-blank column over the finished rows, in result columns where 0 is the
    // quantity.
    int lastCol_ = 0;
    // Stays -1 until AddOrderColumn places the column.
    int orderCol_ = -1;
};

}  // namespace

std::optional<std::string> CollateWithOptions(CellTable& table, const CollateOptions& given,
                                              CollateReport& report) {
    // Checked before the report is cleared, so a refused call leaves both the table and the report
    // as they were.
    if (auto message = CheckOptions(table, given)) return message;
    report = CollateReport{};
    const int colCount = table.ColCount();
    // Data rows start at table row 2 with a header and at row 1 without, as the firstRow arguments
    // below show.
    const bool header = table.FirstRowIsHeader() && table.RowCount() > 1;
    // The steps see the split decided: Auto splits a grouped list.
    CollateOptions options = given;
    if (options.splitReferences == ReferenceSplit::Auto) {
        report.groupedReferenceRows =
            GroupedReferenceRows(table, options.refColumn, header ? 2 : 1);
        options.splitReferences =
            report.groupedReferenceRows > 0 ? ReferenceSplit::Yes : ReferenceSplit::No;
    }
    GroupedRows grouped = GroupRowsByKey(table, options, header ? 2 : 1);
    const LargeVector<GroupEntry>& groups = grouped.groups;

    // Clusters are found whether or not merging is asked, because the report lists them either
    // way.
    const std::vector<std::vector<int>> clusters =
        NearDuplicateClusters(NearDuplicateForms(table, options, groups));
    const std::vector<int> finalGroup = MergeNearDuplicates(grouped, clusters, options);
    // Rows of merged groups gather under their cluster's first group.
    const RowsOfGroups rowsOf = RowsByGroup(grouped.rows, finalGroup);
    // Runs over every kept reference of the table. Later copies are flagged, so each reference
    // counts only in the first group that holds it.
    DuplicateReferences duplicates = FindDuplicateReferences(grouped.references);

    const std::vector<int> order = OutputOrder(groups, finalGroup);
    ResultRows result(table, header, order.size() + (header ? 1 : 0));
    std::vector<std::int64_t> quantities;
    report.resultRowOf.assign(static_cast<std::size_t>(table.RowCount()), 0);
    for (const int id : order) {
        const GroupEntry& group = groups[static_cast<std::size_t>(id)];
        const std::span<const int> members = rowsOf.Of(id);
        // Result rows count from 1 and the header, if any, holds row 1, so this is the number of
        // the row Finish is about to add.
        const int resultRow = result.Count() + 1;
        for (const int r : members)
            report.resultRowOf[static_cast<std::size_t>(r)] = resultRow;
        GroupRow row = MakeGroupRow(table, options, grouped, group, members, duplicates.doubled);
        // The head row's cells supply the group's other columns. The steps below overwrite the
        // references, the quantity and, when shown, the conflicting cells.
        result.Start(group.headRow);
        result.Set(options.refColumn, row.references);
        const std::string quantity = std::to_string(row.quantity);
        result.SetQuantity(quantity);
        // The quantity column gets the group total too. CheckOptions kept it apart from the
        // reference and key columns, so this overwrites neither.
        if (options.quantityColumn) result.Set(*options.quantityColumn, quantity);
        if (options.showConflicts)
            for (const ConflictColumn& column : row.conflicts)
                result.Set(column.column, JoinedValues(column));
        result.Finish();
        report.parts += row.quantity;
        // Kept in result order for AddOrderColumn.
        quantities.push_back(row.quantity);
        if (!row.conflicts.empty())
            report.conflicts.push_back(Conflict{KeyText(table, options, group.headRow), resultRow,
                                                std::move(row.conflicts)});
    }
    report.groups = static_cast<std::int64_t>(order.size());
    // Placed after the loop because MakeGroupRow still read grouped.
    MoveFindings(grouped, report);
    report.duplicateReferences = std::move(duplicates.listed);
    report.splitByReferenceClass = options.groupByReferenceClass;
    for (const auto& cluster : clusters) {
        std::vector<std::string>& keys = report.nearDuplicateKeys.emplace_back();
        for (const int id : cluster)
            keys.push_back(KeyText(table, options, groups[static_cast<std::size_t>(id)].headRow));
        // The result row of the head row of the cluster's first group. With merging off, that is
        // the first key's own group row.
        const int head = cluster.empty() ? 0 : groups[static_cast<std::size_t>(cluster[0])].headRow;
        report.nearDuplicateRows.push_back(report.resultRowOf[static_cast<std::size_t>(head)]);
    }
    SortNaturally(report.doNotFit);
    SortNaturally(report.duplicateReferences);

    // Added only when a board or spare count is set. It goes after every other column, which is
    // known only once all rows are finished.
    if (options.boards || options.sparesPercent || options.sparesFixed)
        result.AddOrderColumn(quantities, options);
    result.PutInto(table, colCount);
    return std::nullopt;
}

}  // namespace tallovar
