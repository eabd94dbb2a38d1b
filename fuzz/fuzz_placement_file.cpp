// The placement reader on any bytes, then the import and the check on a list
// made of the references it read. The control bytes pick the file's name (the
// side may come from it) and a unit chosen for numbers without one. The
// reader either refuses with its one message or gives records that hold
// together: a trimmed reference, X and Y that read back to the same numbers,
// a side that is already normalised. Reading twice gives the same; a chosen
// unit changes units only. A list of the file's own references agrees with
// the file, and the import places every one of its rows.

#include <iterator>
#include <optional>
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

constexpr const char* kNames[] = {"in.pos",    "PnP_board_front.txt", "PnP_board_back.txt",
                                  "board.mnt", "board.mnb",           "place_txt.txt"};
constexpr std::optional<LengthUnit> kUnits[] = {std::nullopt, LengthUnit::Millimetre,
                                                LengthUnit::Inch, LengthUnit::Mil,
                                                LengthUnit::Micrometre};

[[nodiscard]] bool SameRecords(const PlacementFile& a, const PlacementFile& b, bool sameUnit) {
    if (a.records.size() != b.records.size() || a.format != b.format ||
        (sameUnit && a.unit != b.unit))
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
    const auto pick = [&](std::size_t at, std::size_t count) {
        return at < input.control.size() ? static_cast<unsigned char>(input.control[at]) % count
                                         : 0;
    };
    const std::string name = kNames[pick(0, std::size(kNames))];
    const PlacementReadOptions options{.unit = kUnits[pick(1, std::size(kUnits))]};
    PlacementFile file;
    try {
        file = ReadPlacementText(bytes, name, options);
    } catch (const NotAPlacementFile& error) {
        FUZZ_CHECK(std::string(error.what()) == "Not a placement file: " + name, error.what());
        return 0;
    }
    FUZZ_CHECK(SameRecords(file, ReadPlacementText(bytes, name, options), true),
               "a second read differs");
    FUZZ_CHECK(SameRecords(file, ReadPlacementText(bytes, name), false),
               "a chosen unit changed more than units");
    FUZZ_CHECK(file.format != PlacementFormat::Empty || file.records.empty(),
               "records in a file without text");
    FUZZ_CHECK(file.unitChosen == options.unit.has_value() &&
                   (!options.unit || file.unit == *options.unit),
               "the chosen unit is not the file's");

    for (const PlacementRecord& r : file.records) {
        FUZZ_CHECK(!r.reference.empty() && Trim(r.reference) == r.reference,
                   "reference " + Quote(r.reference));
        CheckNumber(r.x, "X");
        CheckNumber(r.y, "Y");
        FUZZ_CHECK(!options.unit || ((r.x.ownUnit || r.x.unit == *options.unit) &&
                                     (r.y.ownUnit || r.y.unit == *options.unit)),
                   "a number without a unit of its own did not take the chosen one");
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
