/*
 * Turns a CollateReport into a CommandOutcome: counts and a one-line summary first, then findings
 * added kind by kind in a fixed order, so each kind's findings stay together. Each finding carries
 * a kind title, its text and, where one is known, the result row it concerns. ValueText and
 * RowText shape the texts, and ResultRow maps a row from before the collate to its row in the
 * result.
 */
#include "core/collate/CollateFindings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tallovar {

namespace {

// The separator goes only between items, so an empty list gives an empty string; {"R1", "R2"} with
// " " gives "R1 R2".
std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// "'0603' (R1 R2)"; a value whose references were not all kept says how
// many more there are.
std::string ValueText(const ConflictValue& value) {
    const auto listed = static_cast<std::int64_t>(value.refs.size());
    std::string out = "'" + value.value + "' (";
    // With no references listed, only the count is shown: a count of 3 gives "'0603' (3
    // references)".
    if (listed == 0) return out + std::to_string(value.count) + " references)";
    out += Joined(value.refs, " ");
    // A count of 5 with R1 and R2 listed gives "'0603' (R1 R2 and 3 more)".
    if (value.count > listed) out += " and " + std::to_string(value.count - listed) + " more";
    return out + ")";
}

std::string RowText(int row) {
    return "row " + std::to_string(row);
}

// The row of the result that a row before the collate went into; 0 for none.
int ResultRow(const CollateReport& report, int row) {
    // A negative row, or one past resultRowOf, falls back to 0 rather than indexing out of range.
    return row >= 0 && static_cast<std::size_t>(row) < report.resultRowOf.size()
               ? report.resultRowOf[static_cast<std::size_t>(row)]
               : 0;
}

void AddFindings(CommandOutcome& outcome, const CollateReport& report) {
    // Row 0 is the default for findings tied to no result row.
    auto add = [&](std::string_view kind, std::string text, int row = 0) {
        outcome.findings.push_back(Finding{kind, std::move(text), row});
    };
    // One row reads "1 row holds ..."; any other count reads, for example, "2 rows hold ...".
    if (report.groupedReferenceRows > 0)
        add("Grouped reference cells split",
            std::to_string(report.groupedReferenceRows) +
                (report.groupedReferenceRows == 1 ? " row holds" : " rows hold") +
                " several references in one cell (C5, C6 or R1-R4); each reference counts as a "
                "part");
    for (const Conflict& conflict : report.conflicts) {
        for (const ConflictColumn& column : conflict.columns) {
            // The first value follows the colon after a space and later ones after ", ", as in "K,
            // column 3: 'a' (R1), 'b' (R2)".
            std::string text = conflict.key + ", column " + std::to_string(column.column) + ":";
            for (std::size_t i = 0; i < column.values.size(); ++i)
                text += (i > 0 ? ", " : " ") + ValueText(column.values[i]);
            add("Conflicts", std::move(text), conflict.resultRow);
        }
    }
    // Every class finding gets the same title, and which title that is depends on whether the
    // collate split by class.
    const std::string_view classes =
        report.splitByReferenceClass ? "Split by reference class" : "Reference classes merged";
    for (const ReferenceClasses& found : report.referenceClasses) {
        std::string text = found.key + ":";
        for (const std::string& name : found.classes)
            text += " " + (name.empty() ? std::string("(none)") : name);
        add(classes, std::move(text));
    }
    for (std::size_t i = 0; i < report.nearDuplicateKeys.size(); ++i)
        add("Near-duplicate keys", Joined(report.nearDuplicateKeys[i], " = "),
            i < report.nearDuplicateRows.size() ? report.nearDuplicateRows[i] : 0);
    for (const std::string& reference : report.duplicateReferences)
        add("Doubled references, kept once", reference);
    for (const std::string& reference : report.doNotFit)
        add("Do not fit", reference);
    for (const int row : report.rowsWithoutReference)
        add("Rows without a reference", RowText(row), ResultRow(report, row));
    for (const int row : report.rowsWithoutKey)
        add("Rows without a key", RowText(row), ResultRow(report, row));
    for (const int row : report.rowsWithoutKeyOrReference)
        add("Rows without a key or a reference, left out", RowText(row));
    for (const std::string& range : report.rangesNotExpanded)
        add("Ranges not written out", range);
    // The heading says which number the row counts: its written quantity
    // when it is a number, its references when it is not.
    for (const QuantityNote& note : report.quantityNotes) {
        std::string text = RowText(note.row) + ": quantity '" + note.text + "'";
        // A mismatch reads "row 7: quantity '4' but 3 references"; any other note reads "row 7:
        // quantity 'x' is no count".
        const bool mismatch = note.kind == QuantityNote::Kind::Mismatch;
        text +=
            mismatch ? " but " + std::to_string(note.references) + " references" : " is no count";
        add(mismatch ? "Quantities that differ from the references (the quantity counts)"
                     : "Quantities that are no count (the references count)",
            std::move(text), ResultRow(report, note.row));
    }
}

}  // namespace

CommandOutcome CollateOutcome(const CollateReport& report) {
    CommandOutcome outcome;
    outcome.SetCount("rowsIn", report.rowsIn);
    outcome.SetCount("groups", report.groups);
    outcome.SetCount("parts", report.parts);
    // Counts taken from list sizes are cast to long long for SetCount.
    outcome.SetCount("doNotFit", static_cast<long long>(report.doNotFit.size()));
    outcome.SetCount("conflicts", static_cast<long long>(report.conflicts.size()));
    outcome.SetCount("nearDuplicateKeys", static_cast<long long>(report.nearDuplicateKeys.size()));
    outcome.SetCount("groupedReferenceRows", report.groupedReferenceRows);
    outcome.SetCount("doubledReferences",
                     static_cast<long long>(report.duplicateReferences.size()));
    outcome.summary = std::to_string(report.rowsIn) + " rows in, " + std::to_string(report.groups) +
                      " groups, " + std::to_string(report.parts) + " parts, " +
                      std::to_string(report.doNotFit.size()) + " do not fit, " +
                      std::to_string(report.conflicts.size()) + " conflicts, " +
                      std::to_string(report.nearDuplicateKeys.size()) + " near-duplicate keys, " +
                      std::to_string(report.duplicateReferences.size()) + " doubled references";
    // The findings go in after the counts and the summary are set.
    AddFindings(outcome, report);
    return outcome;
}

}  // namespace tallovar
