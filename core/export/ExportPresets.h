#pragma once
// What an export's columns hold, and the presets of the houses and buyers as
// one table of data: each preset is a list of headings with the kind of
// column that fills them, plus a few choices of layout. The kinds of column
// are found in a table by its header names, compared without case, blanks or
// punctuation ("LCSC Part #", "lcsc_part", "JLCPCB Part").

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

// How one output cell is made.
enum class CellRule {
    Copy,          // the cell of a table column as it is
    Constant,      // the same text in every row
    References,    // the row's references, joined (the reference column)
    Quantity,      // how many references the row holds, else the quantity cell
    ItemNumber,    // 1, 2, 3, ... down the output
    Millimetres,   // a coordinate in millimetres with an "mm" suffix
    PlainNumber,   // a coordinate in millimetres without a unit
    Side,          // "Top" or "Bottom"
    Rotation,      // the angle plus the footprint's offset, 0 to 360
    PartNumber,    // order list: the manufacturer part number, else value + footprint
    OrderQuantity  // order list: the quantity for the boards and spares
};

// What a preset's column holds, found in the table by header name.
enum class ColumnRole {
    None,  // a constant or a number of the export itself
    Reference,
    Quantity,
    Value,
    Footprint,
    Lcsc,
    Manufacturer,
    Mpn,
    Description,
    Type,
    X,
    Y,
    Rotation,
    Side,
};

struct PresetColumn {
    const char* heading;
    ColumnRole role;
    CellRule rule;
    bool required;
    const char* constant = "";
};

struct ExportPreset {
    const char* name;
    const char* title;  // for the window's list
    std::span<const PresetColumn> columns;
    const char* referenceSeparator;  // between the references of one cell
    bool onePartPerRow = false;      // placement: a row for each reference
    bool orderList = false;          // one row per part number, summed
    bool rotationOffsets = false;    // applies the per-footprint offsets
};

[[nodiscard]] std::span<const ExportPreset> ExportPresets();
// The preset of that name, or null.
[[nodiscard]] const ExportPreset* FindExportPreset(std::string_view name);
// "jlc-bom|jlc-cpl|..." for messages and usage.
[[nodiscard]] std::string ExportPresetNames();

// The header name folded for matching: ASCII letters and digits only,
// lower case ("LCSC Part #" -> "lcscpart").
[[nodiscard]] std::string FoldedHeading(std::string_view heading);

// How well a header names the role: 0 for the best name, higher for worse
// ones, -1 for not at all.
[[nodiscard]] int RoleRank(ColumnRole role, std::string_view header);

// A few names of the role for messages: "Footprint, Package, Pattern".
[[nodiscard]] std::string RoleExamples(ColumnRole role);

}  // namespace tallovar
