// The placement reader on any bytes, then the import and the check on a list
// made of the references it read. The reader either refuses with its one
// message or gives records that hold together: a trimmed reference, X and Y
// that read back to the same numbers, a side that is already normalised.
// Reading twice gives the same. A list of the file's own references agrees
// with the file, and the import places every one of its rows.

#include <set>
#include <string>
#include <vector>

#include "core/collate/References.h"
#include "core/placement/PlacementCheck.h"
#include "core/placement/PlacementImport.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

[[nodiscard]] bool SameRecords(const PlacementFile& a, const PlacementFile& b) {
    if (a.records.size() != b.records.size() || a.format != b.format || a.unit != b.unit)
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const PlacementRecord& x = a.records[i];
        const PlacementRecord& y = b.records[i];
        if (x.reference != y.reference || x.x.text != y.x.text || x.y.text != y.y.text ||
            x.rotation != y.rotation || x.side != y.side)
            return false;
    }
    return true;
}

void CheckNumber(const Coordinate& c, const char* what) {
    Coordinate again;
    FUZZ_CHECK(ParseCoordinate(c.text, c.unit, again),
               std::string(what) + " text " + Quote(c.text));
    FUZZ_CHECK(again.value == c.value && again.unit == c.unit,
               std::string(what) + " reads back differently: " + Quote(c.text));
    const std::string mm = FormatPlacementNumber(c.Millimetres());
    const std::size_t point = mm.find('.');
    FUZZ_CHECK(point == std::string::npos || mm.size() - point - 1 <= 4,
               "more than four decimals: " + mm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    const std::string bytes(input.payload);
    PlacementFile file;
    try {
        file = ReadPlacementText(bytes, "in.pos");
    } catch (const NotAPlacementFile& error) {
        FUZZ_CHECK(std::string(error.what()) == "Not a placement file: in.pos", error.what());
        return 0;
    }
    FUZZ_CHECK(SameRecords(file, ReadPlacementText(bytes, "in.pos")), "a second read differs");

    for (const PlacementRecord& r : file.records) {
        FUZZ_CHECK(!r.reference.empty() && Trim(r.reference) == r.reference,
                   "reference " + Quote(r.reference));
        CheckNumber(r.x, "X");
        CheckNumber(r.y, "Y");
        FUZZ_CHECK(NormaliseSide(r.side) == r.side, "side not normalised: " + Quote(r.side));
    }

    // A list of the references that stand alone in a cell, each once.
    std::vector<std::string> refs;
    std::set<std::string> seen;
    for (const PlacementRecord& r : file.records) {
        const ReferenceCell cell = SplitReferenceCell(r.reference);
        if (cell.references.size() != 1 || cell.references[0] != r.reference) continue;
        if (seen.insert(AsciiLowerCopy(r.reference)).second) refs.push_back(r.reference);
    }
    CellTable table(2, static_cast<int>(refs.size()) + 1);
    for (std::size_t i = 0; i < refs.size(); ++i)
        table.SetCell(0, static_cast<int>(i) + 1, refs[i]);

    const std::vector<PlacementFile> files = {file};
    const PlacementCheckReport report =
        CheckAgainstPlacement(table, PlacementCheckOptions{.refColumn = 0}, files);
    FUZZ_CHECK(report.listOnly.empty() && report.caseDifferences.empty() &&
                   report.duplicatesInList.empty() && report.doNotFitPlaced.empty(),
               "a list of the file's own references: " + FormatPlacementCheckText(report));
    FUZZ_CHECK(report.listReferences == refs.size(), "list references counted");
    for (std::size_t i = 1; i < report.placementOnly.size(); ++i)
        FUZZ_CHECK(NaturalReferenceLess(report.placementOnly[i - 1], report.placementOnly[i]),
                   "placementOnly out of natural order");

    table.SetLastCol(1);
    PlacementImportReport imported;
    ImportPlacement(table, file, 0, PlacementUnits::Millimetres, imported);
    FUZZ_CHECK(table.LastCol() == 5 && table.PlacementCol() == 1, "lastCol after the import");
    FUZZ_CHECK(imported.placed == refs.size() && imported.rowsWithoutPlacement.empty() &&
                   imported.severalReferenceRows == 0,
               "import: " + FormatPlacementImportReport(imported));
    return 0;
}
