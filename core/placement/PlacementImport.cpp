/*
 * Matches the records of a read placement file to list rows by reference and writes each row's X,
 * Y, rotation and side into a block of four columns. ImportPlacementFile reads the file first: it
 * turns NotAPlacementFile into a returned message and a file without records into a report entry,
 * and only then calls ImportPlacement. The report gathers counts and reference lists across these
 * calls, and FormatPlacementImportReport turns it into one message. The table's PlacementCol
 * remembers the block, so a second file of the same board fills the same four columns.
 */
#include "core/placement/PlacementImport.h"

#include <algorithm>
#include <climits>

#include "core/collate/References.h"
#include "core/table/Errors.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// Lists in a message stop after this many references.
constexpr std::size_t kListedReferences = 20;

// Each reference gets a leading space; with 23 references, 20 are listed and then " and 3 more".
void AppendList(std::string& out, const std::vector<std::string>& refs) {
    const std::size_t shown = std::min(refs.size(), kListedReferences);
    for (std::size_t i = 0; i < shown; ++i) {
        out += ' ';
        out += refs[i];
    }
    if (refs.size() > shown) {
        out += " and ";
        out += std::to_string(refs.size() - shown);
        out += " more";
    }
}

// "millimetres", "inches", ...
[[nodiscard]] const char* UnitWords(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Millimetre:
            return "millimetres";
        case LengthUnit::Inch:
            return "inches";
        case LengthUnit::Mil:
            return "mils";
        case LengthUnit::Micrometre:
            return "micrometres";
    }
    // Reached only for a value outside the four enumerators.
    return "millimetres";
}

}  // namespace

void ImportPlacement(CellTable& table, const PlacementFile& file, int refCol, PlacementUnits units,
                     PlacementImportReport& report) {
    // Checked before anything touches the table, so a bad column leaves it unchanged.
    if (refCol < 0) throw EListError(refCol);
    // A second file of the same board (the bottom side after the top) fills
    // the block the first one made; else four new columns follow the used ones.
    const bool sameBlock = table.PlacementCol() >= 0 && table.PlacementCol() < table.ColCount();
    const int first = sameBlock ? table.PlacementCol() : table.UsedWidth();
    // The sum is taken in long long so that first + 4 cannot overflow int before the test.
    if (static_cast<long long>(first) + 4 > INT_MAX)
        throw ETooLarge("The table has no room for four more columns");
    // Row 1 holds the column names when the header flag is on, so matching starts below it.
    const int firstRow = table.FirstRowIsHeader() ? 2 : 1;

    // The rows by their reference without ASCII case: the first row of each
    // (by the reference's id in the index), and for every row the next one
    // with the same reference.
    GroupIndex references;
    GroupIndex grouped;  // the references of the rows of several
    ExpandedReferenceCount expanded;
    std::vector<int> firstRowOf;
    std::vector<int> nextRow(static_cast<std::size_t>(std::max(table.RowCount(), 0)), -1);
    std::vector<bool> single(nextRow.size(), false);
    // The rows are walked upward, so each chain starts at the topmost row and runs down in row
    // order. With "R1" in rows 2 and 5, row 5 is seen first and becomes the head; then row 2 sets
    // nextRow[2] = 5 and becomes the head, giving the chain 2, 5, end.
    for (int row = table.RowCount() - 1; row >= firstRow; --row) {
        const std::string_view cell = Trim(table.CellView(refCol, row));
        if (cell.empty()) continue;
        // Such a row is counted, and its split references go only into grouped, which tells "in
        // the list but grouped" apart from "not in the list". The row never becomes single, so it
        // is neither placed nor reported as lacking a placement.
        if (HoldsSeveralReferences(cell)) {
            ++report.severalReferenceRows;
            ReferenceCell split;
            SplitReferenceCell(cell, split, expanded);
            for (const std::string& reference : split.references) {
                bool added = false;
                (void)grouped.FindOrAdd(reference, added);
            }
            continue;
        }
        single[static_cast<std::size_t>(row)] = true;
        bool added = false;
        const auto id = static_cast<std::size_t>(references.FindOrAdd(cell, added));
        if (added) {
            firstRowOf.push_back(row);
        } else {
            nextRow[static_cast<std::size_t>(row)] = firstRowOf[id];
            firstRowOf[id] = row;
        }
    }

    if (table.ColCount() < first + 4) table.SetColCount(first + 4);
    // Names are written only when some row exists besides the header.
    if (table.FirstRowIsHeader() && table.RowCount() > 1)
        for (int k = 0; k < 4; ++k)
            table.SetCell(first + k, 1, kPlacementColumnNames[k]);

    // A row that already holds a placement (from an earlier file of the
    // board) keeps it, as it keeps the first of two records of one reference.
    std::vector<bool> placed(nextRow.size(), false);
    // From an earlier file, a single-reference row counts as placed only when both its X and Y
    // cells are non-blank.
    if (sameBlock)
        for (int row = firstRow; row < table.RowCount(); ++row)
            placed[static_cast<std::size_t>(row)] = single[static_cast<std::size_t>(row)] &&
                                                    !IsBlank(table.CellView(first, row)) &&
                                                    !IsBlank(table.CellView(first + 1, row));
    for (const PlacementRecord& record : file.records) {
        // The lookup goes through the same index the rows were added to, so matching follows its
        // comparison.
        const int id = references.Find(record.reference);
        if (id < 0) {
            if (grouped.Find(record.reference) >= 0)
                report.inGroupedRows.push_back(record.reference);
            else
                report.notInList.push_back(record.reference);
            continue;
        }
        const bool asIs = units == PlacementUnits::AsIs;
        Coordinate rotation;  // degrees; a unit suffix makes it text
        // ParseCoordinate takes a unit suffix off into text, so a text shorter than the trimmed
        // rotation means a suffix was written. "90" converts to 90, while "90mm" is kept as
        // written. Fallback Millimetre leaves a bare number's value unchanged, read as degrees.
        const bool rotationIsNumber =
            ParseCoordinate(record.rotation, LengthUnit::Millimetre, rotation) &&
            rotation.text.size() == Trim(record.rotation).size();
        const std::string cells[4] = {
            asIs ? record.x.text : FormatPlacementNumber(record.x.Millimetres()),
            asIs ? record.y.text : FormatPlacementNumber(record.y.Millimetres()),
            asIs || !rotationIsNumber ? record.rotation : FormatPlacementNumber(rotation.value),
            record.side};
        bool twice = false;
        // Every unplaced row of the reference gets the same cells, so duplicate rows of one
        // reference are all filled. A later record of that reference finds them placed.
        for (int row = firstRowOf[static_cast<std::size_t>(id)]; row >= 0;
             row = nextRow[static_cast<std::size_t>(row)]) {
            if (placed[static_cast<std::size_t>(row)]) {  // the first placement wins
                twice = true;
                continue;
            }
            placed[static_cast<std::size_t>(row)] = true;
            ++report.placed;
            for (int k = 0; k < 4; ++k)
                table.SetCell(first + k, row, cells[k]);
        }
        // One entry per record, however many of its rows were already placed.
        if (twice) report.placedTwice.push_back(record.reference);
    }
    for (int row = firstRow; row < table.RowCount(); ++row)
        if (single[static_cast<std::size_t>(row)] && !placed[static_cast<std::size_t>(row)])
            report.rowsWithoutPlacement.emplace_back(Trim(table.CellView(refCol, row)));
    // LastCol is moved past the block so it counts as used.
    table.SetLastCol(std::max(table.LastCol(), first + 4));
    // Remembered so the next file of the board fills the same block.
    table.SetPlacementCol(first);
    // The unit is reported only when numbers were converted to millimetres. A chosen unit
    // suppresses "assumed".
    if (units == PlacementUnits::Millimetres) {
        report.unit = file.unit;
        report.unitChosen = file.unitChosen;
        report.unitAssumed = file.unitAssumed && !file.unitChosen;
    }
}

std::optional<std::string> ImportPlacementFile(CellTable& table, const std::string& path,
                                               int refCol, PlacementUnits units,
                                               PlacementImportReport& report,
                                               const PlacementReadOptions& read) {
    PlacementFile file;
    try {
        file = ReadPlacementFile(path, read);
    } catch (const NotAPlacementFile& error) {
        // The reader's message is returned and the table is left untouched.
        return error.what();
    }
    // A board side with no parts: nothing to place, and no reason to stop.
    if (file.records.empty()) {
        // The column is still checked, so a bad refCol throws whether or not the file has parts.
        if (refCol < 0) throw EListError(refCol);
        report.noPlacementsIn = path;
        return std::nullopt;
    }
    ImportPlacement(table, file, refCol, units, report);
    return std::nullopt;
}

std::string FormatPlacementImportReport(const PlacementImportReport& report) {
    // An empty file gives this message alone; nothing else in the report is read.
    if (!report.noPlacementsIn.empty())
        return "No placements in " + report.noPlacementsIn +
               ": a board side with no parts; the table is unchanged.";
    // Appends "N thing(s)" ("1 row", "2 rows").
    auto count = [](std::string& out, std::size_t n, std::string_view one, std::string_view many) {
        out += std::to_string(n);
        out += ' ';
        out += n == 1 ? one : many;
    };
    std::string text = "Placed ";
    count(text, report.placed, "row.", "rows.");
    if (!report.notInList.empty()) {
        text += ' ';
        count(text, report.notInList.size(), "reference", "references");
        text += " in the file not in the list:";
        AppendList(text, report.notInList);
        text += '.';
    }
    if (!report.rowsWithoutPlacement.empty()) {
        text += ' ';
        count(text, report.rowsWithoutPlacement.size(), "row", "rows");
        text += " without a placement:";
        AppendList(text, report.rowsWithoutPlacement);
        text += '.';
    }
    if (!report.placedTwice.empty()) {
        text += ' ';
        count(text, report.placedTwice.size(), "reference", "references");
        text += " placed twice, the first placement kept:";
        AppendList(text, report.placedTwice);
        text += '.';
    }
    if (report.severalReferenceRows > 0) {
        text += ' ';
        count(text, report.severalReferenceRows, "row holds", "rows hold");
        text += " several references and got nothing.";
    }
    if (!report.inGroupedRows.empty()) {
        text += ' ';
        count(text, report.inGroupedRows.size(), "reference", "references");
        text += " of the file only in such rows:";
        AppendList(text, report.inGroupedRows);
        text += '.';
    }
    // A chosen unit takes precedence; an assumed one is mentioned only when none was chosen.
    if (report.unitChosen) {
        text += " Coordinates read as ";
        text += UnitWords(report.unit);
        text += ", the unit chosen for the file.";
    } else if (report.unitAssumed) {
        text += " Coordinates read as ";
        text += UnitWords(report.unit);
        text += ": nothing in the file names a unit.";
    }
    return text;
}

}  // namespace tallovar
