#pragma once
// Import Placement: each list row whose reference cell holds exactly one
// placed reference gets that part's X, Y, rotation and side in four new
// columns right after the used ones.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/placement/PlacementFile.h"
#include "core/table/CellTable.h"

namespace tallovar {

enum class PlacementUnits {
    Millimetres,  // numbers in millimetres (and degrees) with at most four decimals
    AsIs,         // the file's numbers as written, in the file's unit
};

struct PlacementImportReport {
    std::size_t placed = 0;                         // rows that got a placement
    std::vector<std::string> notInList;             // file references no row holds, file order
    std::vector<std::string> rowsWithoutPlacement;  // single-reference rows left empty, row order
    std::size_t severalReferenceRows = 0;           // rows left empty: several references
    // File references that only rows of several references hold (split as
    // the check splits them), file order: in the list, but not placed.
    std::vector<std::string> inGroupedRows;
    std::vector<std::string> placedTwice;  // records of rows already placed, file order
    // A file without records (a board side with no parts) changes nothing;
    // its path, else empty.
    std::string noPlacementsIn;
    // The unit the coordinates were read in, when it matters to the numbers
    // written (millimetres are written): chosen by the user, or assumed for
    // want of anything in the file that names one.
    LengthUnit unit = LengthUnit::Millimetre;
    bool unitChosen = false;
    bool unitAssumed = false;
};

// The names row 1 gets when the table's header flag is on.
inline constexpr const char* kPlacementColumnNames[4] = {"PosX", "PosY", "Rot", "Side"};

// Writes the placements of file into four columns: the block an earlier file
// of the board filled (PlacementCol), else the four after UsedWidth (the table
// widens when needed); LastCol then reaches past the block. A reference cell
// matches a record when, trimmed, it equals the reference without ASCII case;
// every row that matches gets the first record of its reference, and a row
// placed already (by an earlier record or file) keeps its placement, the
// record being reported as placed twice. A record whose reference only a row
// of several references holds ("C1, C2", "R1-R4") is reported as such, not as
// missing from the list. A negative refCol throws EListError
// before any change.
void ImportPlacement(CellTable& table, const PlacementFile& file, int refCol, PlacementUnits units,
                     PlacementImportReport& report);

// Reads the file and imports it. Returns "Not a placement file: PATH" (and
// changes nothing), else nothing; a file without records changes nothing
// either and is named in the report. Throws EFOpenError when the file cannot
// be read.
[[nodiscard]] std::optional<std::string> ImportPlacementFile(CellTable& table,
                                                             const std::string& path, int refCol,
                                                             PlacementUnits units,
                                                             PlacementImportReport& report,
                                                             const PlacementReadOptions& read = {});

// The one message: "Placed 17 rows. 3 references in the file are not in the
// list: FID1 FID2 FID3. ..."; long lists are cut short. A file without
// records: "No placements in PATH: ...".
[[nodiscard]] std::string FormatPlacementImportReport(const PlacementImportReport& report);

}  // namespace tallovar
