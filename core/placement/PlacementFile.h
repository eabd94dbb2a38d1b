#pragma once
// Placement files (pick-and-place, position, CPL files) as board design tools
// and assembly houses write them: the ASCII position file with its '#' comment
// block, CSV or TSV with a header row (any encoding the delimited-text reader
// accepts), and space-aligned text reports with preamble lines before their
// header line. Each gives the same records: reference, X, Y, rotation, side.

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

enum class LengthUnit { Millimetre, Inch, Mil };

// "mm", "in", "mil".
[[nodiscard]] const char* LengthUnitName(LengthUnit unit);

// One coordinate as the file gave it.
struct Coordinate {
    std::string text;  // the number as written, its unit suffix taken off
    LengthUnit unit = LengthUnit::Millimetre;
    double value = 0;  // in unit
    [[nodiscard]] double Millimetres() const;
};

struct PlacementRecord {
    std::string reference;
    Coordinate x;
    Coordinate y;
    std::string rotation;  // as written; empty when the file has none
    std::string side;      // "top", "bottom", else as written; empty when none
};

enum class PlacementFormat { AsciiPositions, Delimited, SpaceAligned };

struct PlacementFile {
    PlacementFormat format = PlacementFormat::AsciiPositions;
    LengthUnit unit = LengthUnit::Millimetre;  // the unit the file declares
    std::vector<PlacementRecord> records;      // in file order
    std::size_t linesLeftOut = 0;              // lines after the header that held no record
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

// Reads placement records from file bytes, whatever their encoding. Throws
// NotAPlacementFile("Not a placement file: " + name) when the text has no
// recognisable layout. A recognised file may hold no record (a board side
// without parts).
[[nodiscard]] PlacementFile ReadPlacementText(std::string bytes, const std::string& name);

// The same on a file's bytes; throws EFOpenError when it cannot be read.
[[nodiscard]] PlacementFile ReadPlacementFile(const std::string& path);

// ---- The pieces, for the tests ---------------------------------------------

// "top" for top, T, TopLayer, Front, F.Cu (any case), "bottom" likewise;
// other text comes back trimmed, as written.
[[nodiscard]] std::string NormaliseSide(std::string_view text);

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
