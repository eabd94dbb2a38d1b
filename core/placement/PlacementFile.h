#pragma once
// Placement files (pick-and-place, position, CPL files) as board design tools
// and assembly houses write them: the ASCII position file with its '#' comment
// block, CSV or TSV with a header row (any encoding the delimited-text reader
// accepts), and space-aligned text reports with preamble lines before their
// header line; and the files without a header that EAGLE (CAM pick-and-place,
// mountsmd) and Allegro (placement report) write. Each gives the same
// records: reference, X, Y, rotation, side.

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

enum class LengthUnit { Millimetre, Inch, Mil, Micrometre };

// "mm", "in", "mil", "um".
[[nodiscard]] const char* LengthUnitName(LengthUnit unit);

// One coordinate as the file gave it.
struct Coordinate {
    std::string text;  // the number as written, its unit suffix taken off
    LengthUnit unit = LengthUnit::Millimetre;
    double value = 0;      // in unit
    bool ownUnit = false;  // the unit was written after the number ("12mm")
    [[nodiscard]] double Millimetres() const;
};

struct PlacementRecord {
    std::string reference;
    Coordinate x;
    Coordinate y;
    std::string rotation;  // as written; empty when the file has none
    std::string side;      // "top", "bottom", else as written; empty when none
};

enum class PlacementFormat {
    AsciiPositions,
    Delimited,
    SpaceAligned,
    Eagle,    // no header: name, X, Y, rotation, value, package; the side in the file's name
    Allegro,  // "UUNITS = MILS", then REFDES X Y ROT [m] SYM
    Empty,    // no text at all: a board side with no parts
};

struct PlacementFile {
    PlacementFormat format = PlacementFormat::AsciiPositions;
    LengthUnit unit = LengthUnit::Millimetre;  // the unit the file declares
    std::vector<PlacementRecord> records;      // in file order
    std::size_t linesLeftOut = 0;              // lines after the header that held no record
    // Some number took its unit from nothing in the file (no unit line, none
    // in its column's name, none after it): millimetres, unless chosen.
    bool unitAssumed = false;
    bool unitChosen = false;  // the reader was told the unit (unit holds it)
};

struct PlacementReadOptions {
    // The unit of every number that does not carry one after it, whatever
    // the file declares: for files that say nothing, or say it wrongly.
    std::optional<LengthUnit> unit;
};

// The error of a text in which no reference, X and Y can be found; its text is
// the user's message.
class NotAPlacementFile : public std::exception {
  public:
    explicit NotAPlacementFile(std::string message) : message_(std::move(message)) {}
    [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// Reads placement records from file bytes, whatever their encoding; name is
// the file's path (a file without a side column may name its side). Throws
// NotAPlacementFile("Not a placement file: " + name) when the text has no
// recognisable layout. A recognised file may hold no record (a board side
// without parts), and so does a file with no text at all.
[[nodiscard]] PlacementFile ReadPlacementText(std::string bytes, const std::string& name,
                                              const PlacementReadOptions& options = {});

// The same on a file's bytes; throws EFOpenError when it cannot be read.
[[nodiscard]] PlacementFile ReadPlacementFile(const std::string& path,
                                              const PlacementReadOptions& options = {});

// ---- The pieces, for the tests ---------------------------------------------

// "top" for top, T, TopLayer, Front, F.Cu (any case), "bottom" likewise;
// other text comes back trimmed, as written.
[[nodiscard]] std::string NormaliseSide(std::string_view text);

// The side a file's name gives: "top" for a word front or top in it
// ("PnP_board_front.txt") or the extension .mnt, "bottom" for back, bottom or
// bot, or .mnb; empty when it gives none or both.
[[nodiscard]] std::string SideFromFileName(std::string_view path);

// "mm", "inch", "mils", "microns" and their other spellings, without case.
[[nodiscard]] std::optional<LengthUnit> LengthUnitFromWord(std::string_view word);

// A number with an optional unit suffix ("12.3", "-0.5in", "500 mil",
// "1,25mm"); fallback is the unit when none is written. False when the text
// is no such number.
[[nodiscard]] bool ParseCoordinate(std::string_view text, LengthUnit fallback, Coordinate& out);

// What a header cell names, compared without case, blanks or punctuation,
// with a unit in brackets taken off ("Center-X(mm)"); lower ranks are the
// better names of their kind ("PosX" before "Ref X").
enum class PlacementColumn { None, Reference, X, Y, Rotation, Side };
struct ColumnName {
    PlacementColumn column = PlacementColumn::None;
    int rank = 0;
    bool hasUnit = false;
    LengthUnit unit = LengthUnit::Millimetre;
};
[[nodiscard]] ColumnName ClassifyColumnName(std::string_view header);

// A number of millimetres (or degrees) with at most four decimals and no
// trailing zeros: 41.5, -90, 0.0254.
[[nodiscard]] std::string FormatPlacementNumber(double value);

}  // namespace tallovar
