/*
 * Compares two parts lists reference by reference and part by part. ReferenceReader reads the
 * first list and then the second: it splits and expands each reference cell, gives each reference
 * one id across both lists, notes its row on each side and, for fitted rows, the id of the part
 * its key cells form. CompareTables then walks the reference ids. One-sided ids become added or
 * removed; two-sided ones have their rows compared by RowCompare and their fit states checked.
 * Each reference is tallied to its part on both sides, and the changes, tallies and duplicates are
 * sorted into the report.
 */
#include "core/compare/BomCompare.h"

#include <algorithm>
#include <cstring>

#include "core/collate/OptionsCollate.h"
#include "core/collate/OptionsCollateSteps.h"
#include "core/collate/References.h"
#include "core/collate/ValueSpelling.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr std::string_view kKeyJoin = " | ";

std::string ColumnMessage(const char* what, int col, int colCount) {
    return std::string(what) + " column " + std::to_string(col) +
           " is outside the table (columns 0 to " + std::to_string(colCount - 1) + ")";
}

// Checks the options against the first table only and returns the first problem, in the order key,
// reference, quantity, do-not-fit. Do-not-fit columns are not checked when any column may hold the
// marker.
std::optional<std::string> CheckOptions(const CellTable& table, const CompareOptions& options) {
    const int colCount = table.ColCount();
    auto outside = [&](int col) { return col < 0 || col >= colCount || col > kMaxCollateColumn; };
    if (options.keyColumns.empty()) return "Choose at least one key column";
    for (const int col : options.keyColumns)
        if (outside(col)) return ColumnMessage("Key", col, colCount);
    if (outside(options.refColumn)) return ColumnMessage("Reference", options.refColumn, colCount);
    if (options.quantityColumn && outside(*options.quantityColumn))
        return ColumnMessage("Quantity", *options.quantityColumn, colCount);
    if (!options.doNotFit.anyColumn)
        for (const int col : options.doNotFit.columns)
            if (outside(col)) return ColumnMessage("Do-not-fit", col, colCount);
    return std::nullopt;
}

// Columns a grouped list counts its parts in: "Qty", "Quantity Per PCB".
bool IsQuantityName(std::string_view name) {
    const std::string folded = FoldHeaderName(name);
    return folded.starts_with("qty") || folded.starts_with("quantity");
}

// Rows count from 1, with row 1 the header when there is one, so data starts at row 2. Loops using
// this stop before RowCount, so row 0 is never read and 0 can stand for "no row".
int FirstDataRow(const CellTable& table) {
    return table.FirstRowIsHeader() && table.RowCount() > 1 ? 2 : 1;
}

// What the compare keeps of one list.
struct Side {
    const CellTable& table;
    int refColumn = 0;
    std::vector<int> keyColumns;  // -1 for a key column this list lacks
    DoNotFitRule doNotFit;
    std::vector<std::int8_t> fitted;  // by row
    // A not-fitted row keeps -1, so its references count toward no part.
    std::vector<int> keyOfRow;        // the part of each fitted row with references; -1 else
    // One entry per repeat of a reference on this side; its first row keeps it.
    std::vector<std::string> duplicates;
};

// The parts of both lists, by a key each: the key cells trimmed and folded as
// the collate with options compares them (and, unless spelling counts, in
// their near-duplicate form), so "100n" and "0.1u" are one part.
class PartKeys {
  public:
    explicit PartKeys(bool spellingIsChange)
        : spellingIsChange_(spellingIsChange), index_(GroupIndex::Compare::Exact) {}

    // Each column's form is written after its byte length, so cells ("ab", "c") and ("a", "bc")
    // give different keys. A column the list lacks adds an empty form. texts is indexed by the
    // returned id, so new ids must come as 0, 1, 2 in order of adding.
    int Of(const CellTable& table, int row, const std::vector<int>& columns) {
        key_.clear();
        for (const int col : columns) {
            const std::string_view cell =
                col < 0 ? std::string_view() : Trim(table.CellView(col, row));
            form_.clear();
            if (spellingIsChange_)
                AppendGroupingKey(form_, cell);
            else
                form_ = NearDuplicateForm(cell);
            // The length goes in as the raw bytes of a 32-bit count; keys are only compared with
            // each other in one index.
            const auto size = static_cast<std::uint32_t>(form_.size());
            key_.append(reinterpret_cast<const char*>(&size), sizeof size);
            key_ += form_;
        }
        bool added = false;
        const int id = index_.FindOrAdd(key_, added);
        // Only a key's first row sets its shown text, so the list read first names the part.
        if (added) {
            std::string text;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                if (k > 0) text += kKeyJoin;
                if (columns[k] >= 0) text += Trim(table.CellView(columns[k], row));
            }
            texts.push_back(std::move(text));
        }
        return id;
    }

    std::vector<std::string> texts;  // by id: as the first row with the key writes it

  private:
    bool spellingIsChange_;
    GroupIndex index_;
    std::string key_;
    std::string form_;
};

// Every reference of both lists, by one id: those of the first list come first.
struct ReferenceIds {
    // References match without ASCII case, so "r1" on one side finds "R1" on the other.
    GroupIndex index{GroupIndex::Compare::FoldedAscii};
    std::vector<int> rowBefore;  // 0: not in the first list
    std::vector<int> rowAfter;   // 0: not in the second list
    std::vector<std::string_view> textAfter;
    // Keeps expanded references alive: refs_ and textAfter hold views of them, and expanded_ is
    // cleared for each piece.
    TextStore store;  // references written out of ranges
};

class ReferenceReader {
  public:
    ReferenceReader(ReferenceIds& ids, CompareReport& report, PartKeys& keys)
        : ids_(ids), report_(report), keys_(keys) {}

    // Fills fitted and keyOfRow for every row, then files each reference of each data row under
    // its id. A row whose reference cell yields nothing gets no key, and it counts in
    // rowsWithoutReference unless the whole row is blank. first picks the row array; reading the
    // first list first gives its references the lowest ids.
    void Read(Side& side, bool first) {
        const CellTable& table = side.table;
        side.fitted.assign(static_cast<std::size_t>(table.RowCount()), 1);
        side.keyOfRow.assign(static_cast<std::size_t>(table.RowCount()), -1);
        for (int row = FirstDataRow(table); row < table.RowCount(); ++row) {
            const CellRow& cells = table.RowCells(row);
            const bool fitted = !(side.doNotFit.Active() && side.doNotFit.Marks(cells));
            side.fitted[static_cast<std::size_t>(row)] = fitted ? 1 : 0;
            refs_.clear();
            Split(cells.Get(static_cast<std::size_t>(side.refColumn)));
            if (refs_.empty()) {
                if (!IsBlank(cells.Text())) ++report_.rowsWithoutReference;
                continue;
            }
            // A do-not-fit row gets no key, so it adds nothing to a part's count.
            if (fitted)
                side.keyOfRow[static_cast<std::size_t>(row)] =
                    keys_.Of(table, row, side.keyColumns);
            for (const std::string_view ref : refs_)
                Add(side, ref, row, first);
        }
    }

  private:
    // A piece without '-' is one reference. A piece with '-' is written out into its references
    // when ExpandReferencePiece can; otherwise it goes to rangesNotExpanded and is kept whole as
    // one reference.
    void Split(std::string_view cell) {
        ForEachReferencePiece(cell, [&](std::string_view piece) {
            if (piece.find('-') == std::string_view::npos) {
                refs_.push_back(piece);
                return;
            }
            expanded_.clear();
            if (ExpandReferencePiece(piece, expanded_) == RangeKind::NotExpanded) {
                report_.rangesNotExpanded.emplace_back(piece);
                refs_.push_back(piece);
                return;
            }
            count_.Add(expanded_.size());
            for (const std::string& ref : expanded_)
                refs_.push_back(ids_.store.Keep(ref));
        });
    }

    // A reference new to both lists gets a fresh id and grows the three parallel arrays with
    // "absent" entries. If this side already placed it, the repeat goes to duplicates and the
    // first row stays. Example: R3 in rows 4 and 9 of the first list keeps rowBefore = 4 and lists
    // R3 once in duplicates.
    void Add(Side& side, std::string_view ref, int row, bool first) {
        bool added = false;
        const auto id = static_cast<std::size_t>(ids_.index.FindOrAdd(ref, added));
        if (added) {
            ids_.rowBefore.push_back(0);
            ids_.rowAfter.push_back(0);
            ids_.textAfter.emplace_back();
        }
        int& at = first ? ids_.rowBefore[id] : ids_.rowAfter[id];
        if (at != 0) {
            side.duplicates.emplace_back(ref);
            return;
        }
        at = row;
        if (!first) ids_.textAfter[id] = ref;
    }

    ReferenceIds& ids_;
    CompareReport& report_;
    PartKeys& keys_;
    std::vector<std::string_view> refs_;
    std::vector<std::string> expanded_;
    ExpandedReferenceCount count_;
};

// The cells of two rows, column by column; the rows of a group come one
// after another, so the last pair's answer is kept.
class RowCompare {
  public:
    RowCompare(const Side& before, const Side& after, const ColumnPairing& pairing,
               std::vector<int> columns, const CompareOptions& options)
        : before_(before),
          after_(after),
          pairing_(pairing),
          columns_(std::move(columns)),
          options_(options) {}

    // Returns the cells that differ between a row of each list, in columns_ order. Left out are
    // cells equal when trimmed, cells with the same grouping key and, when any column may hold the
    // marker, cells holding a do-not-fit marker. The rest are flagged spellingOnly when their
    // near-duplicate forms match. The vector is reused, so it holds only until a call with another
    // pair of rows.
    const std::vector<CellChange>& Cells(int rowBefore, int rowAfter) {
        if (rowBefore == lastBefore_ && rowAfter == lastAfter_) return cells_;
        lastBefore_ = rowBefore;
        lastAfter_ = rowAfter;
        cells_.clear();
        for (const int col : columns_) {
            // columns_ holds only paired columns, so other is never -1 here.
            const int other = pairing_.secondOf[static_cast<std::size_t>(col)];
            const std::string_view a = Trim(before_.table.CellView(col, rowBefore));
            const std::string_view b = Trim(after_.table.CellView(other, rowAfter));
            if (a == b) continue;
            // A marker in any column is the fit, which the compare tells apart.
            if (options_.doNotFit.anyColumn &&
                (options_.doNotFit.IsMarker(a) || options_.doNotFit.IsMarker(b)))
                continue;
            foldedA_.clear();
            foldedB_.clear();
            AppendGroupingKey(foldedA_, a);
            AppendGroupingKey(foldedB_, b);
            if (foldedA_ == foldedB_) continue;
            const bool spelling = NearDuplicateForm(a) == NearDuplicateForm(b);
            cells_.push_back(CellChange{col, pairing_.names[static_cast<std::size_t>(col)],
                                        std::string(a), std::string(b), spelling});
        }
        return cells_;
    }

  private:
    const Side& before_;
    const Side& after_;
    const ColumnPairing& pairing_;
    std::vector<int> columns_;
    const CompareOptions& options_;
    int lastBefore_ = -1;
    int lastAfter_ = -1;
    std::vector<CellChange> cells_;
    std::string foldedA_;
    std::string foldedB_;
};

// The columns whose cells are compared: the key columns first, then the
// others of the first list that the second has, but for the reference, the
// quantity and the do-not-fit columns.
std::vector<int> ComparedColumns(const CellTable& before, const ColumnPairing& pairing,
                                 const CompareOptions& options) {
    // The width is the first list's used width. A key column listed twice is taken once. A key
    // that is also the reference, quantity, do-not-fit, an unpaired column or a quantity-named
    // column stays out. Example: width 5, reference 0, keys {3, 1}, all paired, no header: 3, 1,
    // 2, 4.
    const int width = static_cast<int>(pairing.secondOf.size());
    std::vector<bool> skip(static_cast<std::size_t>(width), false);
    auto leaveOut = [&](int col) {
        if (col >= 0 && col < width) skip[static_cast<std::size_t>(col)] = true;
    };
    leaveOut(options.refColumn);
    if (options.quantityColumn) leaveOut(*options.quantityColumn);
    if (!options.doNotFit.anyColumn)
        for (const int col : options.doNotFit.columns)
            leaveOut(col);
    for (int c = 0; c < width; ++c)
        if (pairing.secondOf[static_cast<std::size_t>(c)] < 0 ||
            (before.FirstRowIsHeader() && IsQuantityName(before.CellView(c, 1))))
            leaveOut(c);
    std::vector<int> columns;
    for (const int col : options.keyColumns)
        if (col < width && !skip[static_cast<std::size_t>(col)]) {
            columns.push_back(col);
            skip[static_cast<std::size_t>(col)] = true;
        }
    for (int c = 0; c < width; ++c)
        if (!skip[static_cast<std::size_t>(c)]) columns.push_back(c);
    return columns;
}

int PairedColumn(const ColumnPairing& pairing, int col) {
    return col >= 0 && static_cast<std::size_t>(col) < pairing.secondOf.size()
               ? pairing.secondOf[static_cast<std::size_t>(col)]
               : -1;
}

// The second list's do-not-fit rule: the same words, in the paired columns.
DoNotFitRule RuleAfter(const DoNotFitRule& rule, const ColumnPairing& pairing) {
    // The words and anyColumn carry over. Columns without a partner are dropped, so the second
    // list looks only where it pairs with the first.
    DoNotFitRule after = rule;
    after.columns.clear();
    for (const int col : rule.columns)
        if (const int other = PairedColumn(pairing, col); other >= 0)
            after.columns.push_back(other);
    return after;
}

// One part key's fitted references on each side, and the references that moved into or out of it.
struct PartTally {
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::vector<std::string> addedRefs;
    std::vector<std::string> removedRefs;
};

}  // namespace

const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added:
            return "added";
        case ChangeKind::Removed:
            return "removed";
        case ChangeKind::Changed:
            return "changed";
        case ChangeKind::NotFitted:
            return "not fitted";
        case ChangeKind::FittedAgain:
            return "fitted again";
        case ChangeKind::SpellingOnly:
            return "spelling only";
    }
    return "";
}

std::int64_t CompareReport::Count(ChangeKind kind) const {
    return std::count_if(changes.begin(), changes.end(),
                         [kind](const ReferenceChange& change) { return change.kind == kind; });
}

// True also when changes is empty. With spellingIsChange, spelling differences come as Changed and
// make this false.
bool CompareReport::Equal() const {
    return std::all_of(changes.begin(), changes.end(), [](const ReferenceChange& change) {
        return change.kind == ChangeKind::SpellingOnly;
    });
}

std::optional<std::string> CompareTables(const CellTable& before, const CellTable& after,
                                         const CompareOptions& options, CompareReport& report) {
    // Reset first, so each error return leaves the report empty.
    report = CompareReport{};
    if (auto message = CheckOptions(before, options)) return message;
    const ColumnPairing pairing = PairColumns(before, after, options.columnMap);
    const int refAfter = PairedColumn(pairing, options.refColumn);
    if (refAfter < 0)
        return "The other list has no column '" + ColumnTitle(before, options.refColumn) + "'";

    Side sideBefore{before, options.refColumn, options.keyColumns, options.doNotFit, {}, {}, {}};
    std::vector<int> keysAfter;
    // A key column the second list lacks becomes -1 and adds an empty form, so its parts match
    // only first-list parts whose cell there is blank.
    for (const int col : options.keyColumns)
        keysAfter.push_back(PairedColumn(pairing, col));
    Side sideAfter{after, refAfter, keysAfter, RuleAfter(options.doNotFit, pairing), {}, {}, {}};

    ReferenceIds ids;
    PartKeys keys(options.spellingIsChange);
    ReferenceReader reader(ids, report, keys);
    // The first list is read first, so its references take the lowest ids, its wording names the
    // parts and its parts lead in quantities.
    reader.Read(sideBefore, true);
    reader.Read(sideAfter, false);

    const std::vector<int> columns = ComparedColumns(before, pairing, options);
    for (const int col : columns)
        report.comparedColumns.push_back(pairing.names[static_cast<std::size_t>(col)]);
    report.columnsOnlyBefore = pairing.firstOnly;
    report.columnsOnlyAfter = pairing.secondOnly;
    RowCompare rows(sideBefore, sideAfter, pairing, columns, options);
    std::vector<PartTally> parts(keys.texts.size());

    for (std::size_t id = 0; id < ids.rowBefore.size(); ++id) {
        const int rowB = ids.rowBefore[id];
        const int rowA = ids.rowAfter[id];
        // Shown as the second list writes it, or by the index's key when only the first list has
        // it.
        const std::string_view text =
            rowA != 0 ? ids.textAfter[id] : ids.index.Key(static_cast<int>(id));
        report.referencesBefore += rowB != 0 ? 1 : 0;
        report.referencesAfter += rowA != 0 ? 1 : 0;
        const bool fitB = rowB != 0 && sideBefore.fitted[static_cast<std::size_t>(rowB)] != 0;
        const bool fitA = rowA != 0 && sideAfter.fitted[static_cast<std::size_t>(rowA)] != 0;
        const int keyB = fitB ? sideBefore.keyOfRow[static_cast<std::size_t>(rowB)] : -1;
        const int keyA = fitA ? sideAfter.keyOfRow[static_cast<std::size_t>(rowA)] : -1;
        if (keyB >= 0) ++parts[static_cast<std::size_t>(keyB)].before;
        if (keyA >= 0) ++parts[static_cast<std::size_t>(keyA)].after;
        // A reference whose part differs between the sides moved. Example: R5 fitted as 10k before
        // and not fitted after gives keyB = 10k's id and keyA = -1. 10k's before count gains 1 and
        // R5 is listed as removed from 10k.
        if (keyB != keyA) {
            if (keyB >= 0) parts[static_cast<std::size_t>(keyB)].removedRefs.emplace_back(text);
            if (keyA >= 0) parts[static_cast<std::size_t>(keyA)].addedRefs.emplace_back(text);
        }
        if (rowB == 0 || rowA == 0) {
            report.changes.push_back(ReferenceChange{
                std::string(text), rowB == 0 ? ChangeKind::Added : ChangeKind::Removed, {}});
            continue;
        }
        const std::vector<CellChange>& cells = rows.Cells(rowB, rowA);
        const bool real = std::any_of(cells.begin(), cells.end(), [&](const CellChange& cell) {
            return !cell.spellingOnly || options.spellingIsChange;
        });
        // A pair with only spelling-only cells is not unchanged; it becomes SpellingOnly unless
        // its fit changed.
        if (fitB == fitA && cells.empty()) {
            ++report.unchanged;
            continue;
        }
        ChangeKind kind = real ? ChangeKind::Changed : ChangeKind::SpellingOnly;
        // A change of fit outranks cell changes; the cells still stay on the change.
        if (fitB != fitA) kind = fitA ? ChangeKind::FittedAgain : ChangeKind::NotFitted;
        ReferenceChange& change =
            report.changes.emplace_back(ReferenceChange{std::string(text), kind, cells});
        // Clearing the flag makes CompareLines label these cells by the change's kind instead of
        // as spelling only.
        if (options.spellingIsChange)
            for (CellChange& cell : change.cells)
                cell.spellingOnly = false;
    }

    std::sort(report.changes.begin(), report.changes.end(),
              [](const ReferenceChange& a, const ReferenceChange& b) {
                  return CompareReferencesNaturally(a.ref, b.ref) < 0;
              });
    for (std::size_t k = 0; k < parts.size(); ++k) {
        PartTally& part = parts[k];
        // A part is reported when its count changed or references moved, even at an equal count:
        // R1 swapped for R2 gives 1 -> 1 with both listed.
        if (part.before == part.after && part.addedRefs.empty() && part.removedRefs.empty())
            continue;
        SortNaturally(part.addedRefs);
        SortNaturally(part.removedRefs);
        report.quantities.push_back(QuantityChange{keys.texts[k], part.before, part.after,
                                                   std::move(part.addedRefs),
                                                   std::move(part.removedRefs)});
    }
    report.duplicatesBefore = std::move(sideBefore.duplicates);
    report.duplicatesAfter = std::move(sideAfter.duplicates);
    SortNaturally(report.duplicatesBefore);
    SortNaturally(report.duplicatesAfter);
    return std::nullopt;
}

}  // namespace tallovar
