/*
 * Compares the references in a table's reference column with the records of parsed placement
 * files, and renders the result as text. CheckAgainstPlacement first splits each data row's cell
 * into references and tallies each distinct reference through a GroupIndex, whose ids index a
 * parallel entry vector. It then tallies the files' records the same way and looks up each side in
 * the other's index. Every finding list is sorted into natural reference order before return.
 * FormatPlacementCheckText then writes a count line, one line per non-empty finding and a verdict
 * taken from Agrees.
 */
#include "core/placement/PlacementCheck.h"

#include <algorithm>

#include "core/collate/References.h"
#include "core/table/Errors.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// One entry per distinct list reference, indexed by its GroupIndex id; count drives duplicate
// detection and fitted is OR-ed over every row that holds the reference.
struct ListEntry {
    std::string spelling;  // the first one
    std::size_t count = 0;
    bool fitted = false;  // some row holding it is not marked do-not-fit
};

struct PlacedEntry {
    std::string spelling;
    std::size_t count = 0;
};

void SortNaturally(std::vector<std::string>& refs) {
    std::sort(refs.begin(), refs.end(), [](const std::string& a, const std::string& b) {
        return NaturalReferenceLess(a, b);
    });
}

// Writes nothing for an empty list, so a report without findings holds only its count line and
// verdict; e.g. title "Twice in the list" with {"R1","R2"} gives "Twice in the list (2): R1 R2".
void AppendLine(std::string& out, const char* title, const std::vector<std::string>& refs) {
    if (refs.empty()) return;
    out += title;
    out += " (" + std::to_string(refs.size()) + "):";
    for (const std::string& ref : refs)
        out += " " + ref;
    out += "\n";
}

}  // namespace

// rangesNotExpanded, filesWithoutParts and excluded are left out, so these notes alone never make
// the two sides differ.
bool PlacementCheckReport::Agrees() const {
    return listOnly.empty() && placementOnly.empty() && doNotFitPlaced.empty() &&
           caseDifferences.empty() && duplicatesInList.empty() && duplicatesInPlacement.empty();
}

PlacementCheckReport CheckAgainstPlacement(const CellTable& table,
                                           const PlacementCheckOptions& options,
                                           std::span<const PlacementFile> files) {
    // Checked before any work, so a bad column produces no partial report.
    if (options.refColumn < 0) throw EListError(options.refColumn);
    PlacementCheckReport report;
    const bool doNotFitOn = options.doNotFit.Active();

    // References match without ASCII case; each index gives an entry's id.
    GroupIndex listIndex;
    std::vector<ListEntry> list;  // by id, in first-seen order
    ReferenceCell cell;
    ExpandedReferenceCount expanded;  // bounded as the collate with options bounds it
    // Starts at row 2 when row 1 holds the names and at row 1 otherwise; row 0 is never read.
    for (int row = table.FirstRowIsHeader() ? 2 : 1; row < table.RowCount(); ++row) {
        const std::string_view text = table.CellView(options.refColumn, row);
        if (IsBlank(text)) continue;
        // With the rule off every reference counts as fitted.
        const bool fitted = !(doNotFitOn && options.doNotFit.Marks(table.RowCells(row)));
        // cell is reused for every row, so both of its lists are cleared before each split;
        // expanded is shared by the splits of all rows.
        cell.references.clear();
        cell.rangesNotExpanded.clear();
        SplitReferenceCell(text, cell, expanded);
        for (std::string& piece : cell.rangesNotExpanded)
            report.rangesNotExpanded.push_back(std::move(piece));
        for (std::string& ref : cell.references) {
            if (options.exclude.Matches(ref)) {
                report.excluded.push_back(std::move(ref));
                continue;
            }
            bool added = false;
            // list[id] relies on a newly added reference's id equalling list's size at that
            // moment, which holds while entries are pushed only when added is set.
            const auto id = static_cast<std::size_t>(listIndex.FindOrAdd(ref, added));
            if (added) list.push_back(ListEntry{std::move(ref)});
            ListEntry& entry = list[id];
            // Pushed only when the count first reaches 2, so a reference listed three times
            // appears once in duplicatesInList.
            if (++entry.count == 2) report.duplicatesInList.push_back(entry.spelling);
            // A reference is fitted if any row holding it is unmarked; e.g. C5 on a do-not-fit row
            // and again on a normal row counts as fitted.
            entry.fitted = entry.fitted || fitted;
        }
    }
    report.listReferences = list.size();

    GroupIndex placedIndex;
    std::vector<PlacedEntry> placed;
    for (const PlacementFile& file : files) {
        ++report.files;
        // Counts every record of the file, including those excluded below.
        report.placements += file.records.size();
        for (const PlacementRecord& record : file.records) {
            if (options.exclude.Matches(record.reference)) {
                report.excluded.push_back(record.reference);
                continue;
            }
            bool added = false;
            const auto id =
                static_cast<std::size_t>(placedIndex.FindOrAdd(record.reference, added));
            if (added) placed.push_back(PlacedEntry{record.reference});
            PlacedEntry& entry = placed[id];
            if (++entry.count == 2) report.duplicatesInPlacement.push_back(entry.spelling);
        }
    }

    for (const ListEntry& entry : list) {
        // Lookup ignores case, so "r1" in the list finds "R1" in a file; the exact spellings are
        // compared below to report the difference.
        const int found = placedIndex.Find(entry.spelling);
        if (found < 0) {
            // A reference absent from every file is reported only when fitted, since a do-not-fit
            // part is expected to be missing.
            if (entry.fitted) report.listOnly.push_back(entry.spelling);
            continue;
        }
        if (!entry.fitted) report.doNotFitPlaced.push_back(entry.spelling);
        const std::string& spelling = placed[static_cast<std::size_t>(found)].spelling;
        if (entry.spelling != spelling)
            report.caseDifferences.emplace_back(entry.spelling, spelling);
    }
    // The reverse direction: placed references that no list entry matches.
    for (const PlacedEntry& entry : placed)
        if (listIndex.Find(entry.spelling) < 0) report.placementOnly.push_back(entry.spelling);

    SortNaturally(report.listOnly);
    SortNaturally(report.placementOnly);
    SortNaturally(report.doNotFitPlaced);
    SortNaturally(report.duplicatesInList);
    SortNaturally(report.duplicatesInPlacement);
    SortNaturally(report.excluded);
    // Removes repeated identical spellings that the sort put side by side, such as a reference
    // excluded on both sides.
    report.excluded.erase(std::unique(report.excluded.begin(), report.excluded.end()),
                          report.excluded.end());
    // Pairs are ordered by their list spelling, with ties broken by the placement spelling.
    std::sort(report.caseDifferences.begin(), report.caseDifferences.end(),
              [](const auto& a, const auto& b) {
                  const int first = CompareReferencesNaturally(a.first, b.first);
                  return first != 0 ? first < 0 : NaturalReferenceLess(a.second, b.second);
              });
    return report;
}

std::string FormatPlacementCheckText(const PlacementCheckReport& report) {
    // Picks singular or plural; e.g. 3 references, 1 placement and 2 files give "Checked 3
    // references of the list against 1 placement in 2 files."
    std::string out = "Checked " + std::to_string(report.listReferences) +
                      " references of the list against " + std::to_string(report.placements) +
                      (report.placements == 1 ? " placement in " : " placements in ") +
                      std::to_string(report.files) + (report.files == 1 ? " file.\n" : " files.\n");
    AppendLine(out, "Files without parts (a board side with none)", report.filesWithoutParts);
    AppendLine(out, "In the list but in no placement file", report.listOnly);
    AppendLine(out, "In a placement file but not in the list", report.placementOnly);
    AppendLine(out, "Marked do-not-fit but placed", report.doNotFitPlaced);
    // Written by hand because AppendLine takes single strings, not pairs.
    if (!report.caseDifferences.empty()) {
        out += "Spelled in different case (list / placement) (" +
               std::to_string(report.caseDifferences.size()) + "):";
        for (const auto& [inList, inPlacement] : report.caseDifferences)
            out += " " + inList + " / " + inPlacement;
        out += "\n";
    }
    AppendLine(out, "Twice in the list", report.duplicatesInList);
    AppendLine(out, "Twice across the placement files", report.duplicatesInPlacement);
    AppendLine(out, "Kept as one reference (not a range we expand)", report.rangesNotExpanded);
    AppendLine(out, "Excluded", report.excluded);
    out += report.Agrees() ? "The list and the placement files agree.\n"
                           : "The list and the placement files differ.\n";
    return out;
}

}  // namespace tallovar
