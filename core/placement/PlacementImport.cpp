#include "core/placement/PlacementImport.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "core/collate/References.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// Lists in a message stop after this many references.
constexpr std::size_t kListedReferences = 20;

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

[[nodiscard]] bool HoldsSeveralReferences(std::string_view cell) {
    std::size_t pieces = 0;
    bool range = false;
    std::vector<std::string> expanded;
    ForEachReferencePiece(cell, [&](std::string_view piece) {
        ++pieces;
        if (pieces == 1 && piece.find('-') != std::string_view::npos)
            range =
                ExpandReferencePiece(piece, expanded) == RangeKind::Expanded && expanded.size() > 1;
    });
    return pieces > 1 || range;
}

}  // namespace

void ImportPlacement(CellTable& table, int& lastCol, const PlacementFile& file, int refCol,
                     PlacementUnits units, PlacementImportReport& report) {
    if (refCol < 0) throw EListError(refCol);
    if (static_cast<long long>(lastCol) + 4 > INT_MAX)
        throw ETooLarge("The table has no room for four more columns");
    const int firstRow = table.FirstRowIsHeader() ? 2 : 1;

    // The rows by their folded reference: the first row of each, and for
    // every row the next one with the same reference.
    std::unordered_map<std::string, int> firstRowOf;
    std::vector<int> nextRow(static_cast<std::size_t>(std::max(table.RowCount(), 0)), -1);
    firstRowOf.reserve(static_cast<std::size_t>(std::max(table.RowCount() - firstRow, 0)));
    std::vector<bool> single(nextRow.size(), false);
    for (int row = table.RowCount() - 1; row >= firstRow; --row) {
        const std::string_view cell = Trim(table.CellView(refCol, row));
        if (cell.empty()) continue;
        if (HoldsSeveralReferences(cell)) {
            ++report.severalReferenceRows;
            continue;
        }
        single[static_cast<std::size_t>(row)] = true;
        auto [it, inserted] = firstRowOf.try_emplace(AsciiLowerCopy(cell), row);
        if (!inserted) {
            nextRow[static_cast<std::size_t>(row)] = it->second;
            it->second = row;
        }
    }

    // lastCol counts the used columns: the first free one is lastCol itself.
    const int first = std::max(lastCol, 0);
    if (table.ColCount() < first + 4) table.SetColCount(first + 4);
    if (table.FirstRowIsHeader() && table.RowCount() > 1)
        for (int k = 0; k < 4; ++k)
            table.SetCell(first + k, 1, kPlacementColumnNames[k]);

    std::vector<bool> placed(nextRow.size(), false);
    for (const PlacementRecord& record : file.records) {
        const auto it = firstRowOf.find(AsciiLowerCopy(record.reference));
        if (it == firstRowOf.end()) {
            report.notInList.push_back(record.reference);
            continue;
        }
        const bool asIs = units == PlacementUnits::AsIs;
        Coordinate rotation;  // degrees; a unit suffix makes it text
        const bool rotationIsNumber =
            ParseCoordinate(record.rotation, LengthUnit::Millimetre, rotation) &&
            rotation.text.size() == Trim(record.rotation).size();
        const std::string cells[4] = {
            asIs ? record.x.text : FormatPlacementNumber(record.x.Millimetres()),
            asIs ? record.y.text : FormatPlacementNumber(record.y.Millimetres()),
            asIs || !rotationIsNumber ? record.rotation : FormatPlacementNumber(rotation.value),
            record.side};
        for (int row = it->second; row >= 0; row = nextRow[static_cast<std::size_t>(row)]) {
            if (placed[static_cast<std::size_t>(row)]) continue;  // the first record wins
            placed[static_cast<std::size_t>(row)] = true;
            ++report.placed;
            for (int k = 0; k < 4; ++k)
                table.SetCell(first + k, row, cells[k]);
        }
    }
    for (int row = firstRow; row < table.RowCount(); ++row)
        if (single[static_cast<std::size_t>(row)] && !placed[static_cast<std::size_t>(row)])
            report.rowsWithoutPlacement.emplace_back(Trim(table.CellView(refCol, row)));
    lastCol = first + 4;
}

std::optional<std::string> ImportPlacementFile(CellTable& table, int& lastCol,
                                               const std::string& path, int refCol,
                                               PlacementUnits units,
                                               PlacementImportReport& report) {
    PlacementFile file;
    try {
        file = ReadPlacementFile(path);
    } catch (const NotAPlacementFile& error) {
        return error.what();
    }
    if (file.records.empty()) return "No placements in " + path;
    ImportPlacement(table, lastCol, file, refCol, units, report);
    return std::nullopt;
}

std::string FormatPlacementImportReport(const PlacementImportReport& report) {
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
    if (report.severalReferenceRows > 0) {
        text += ' ';
        count(text, report.severalReferenceRows, "row holds", "rows hold");
        text += " several references and got nothing.";
    }
    return text;
}

}  // namespace tallovar
