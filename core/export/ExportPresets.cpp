/*
 * Holds the export presets and each column role's header names as constant tables, together with
 * the lookups over them. A preset lists its columns as PresetColumn rows. RoleRank matches a table
 * header against a role in one of two ways. For X, Y, rotation and side it uses the placement
 * reader's ClassifyColumnName, so both readers agree on those names. For the other roles it folds
 * the header to lowercase ASCII letters and digits and looks for it in that role's name list.
 */
#include "core/export/ExportPresets.h"

#include <array>

#include "core/placement/PlacementFile.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

using R = ColumnRole;
using C = CellRule;

// Fields in order: heading, role, rule, required. The constant stays "" in every preset column
// here.
constexpr PresetColumn kJlcBom[] = {
    {"Comment", R::Value, C::Copy, true},
    {"Designator", R::Reference, C::References, true},
    {"Footprint", R::Footprint, C::Copy, true},
    {"LCSC Part #", R::Lcsc, C::Copy, false},
};
constexpr PresetColumn kJlcCpl[] = {
    {"Designator", R::Reference, C::References, true},
    {"Mid X", R::X, C::Millimetres, true},
    {"Mid Y", R::Y, C::Millimetres, true},
    {"Layer", R::Side, C::Side, true},
    {"Rotation", R::Rotation, C::Rotation, true},
};
constexpr PresetColumn kPcbwayBom[] = {
    {"Item #", R::None, C::ItemNumber, false},
    {"Designator", R::Reference, C::References, true},
    {"Qty", R::Quantity, C::Quantity, false},
    {"Manufacturer", R::Manufacturer, C::Copy, false},
    {"Mfg Part #", R::Mpn, C::Copy, true},
    {"Description/Value", R::Value, C::Copy, false},
    {"Package/Footprint", R::Footprint, C::Copy, false},
    {"Type", R::Type, C::Copy, false},
};
constexpr PresetColumn kGenericCpl[] = {
    {"Designator", R::Reference, C::References, true},
    {"X", R::X, C::PlainNumber, true},
    {"Y", R::Y, C::PlainNumber, true},
    {"Rotation", R::Rotation, C::Rotation, true},
    {"Side", R::Side, C::Side, false},
};
// The part number falls back on value and footprint, so neither is required.
constexpr PresetColumn kOrderList[] = {
    {"Part Number", R::Mpn, C::PartNumber, false},
    {"Quantity", R::Quantity, C::OrderQuantity, false},
    {"Customer Reference", R::Reference, C::References, true},
};

// After name, title, columns and reference separator come onePartPerRow, orderList and
// rotationOffsets, each false when not given. Both placement presets write one row per reference,
// and only jlc-cpl applies rotation offsets. order-list joins references with a space instead of a
// comma and is the only preset with orderList set.
constexpr ExportPreset kPresets[] = {
    {"jlc-bom", "JLCPCB BOM", kJlcBom, ","},
    {"jlc-cpl", "JLCPCB placement (CPL)", kJlcCpl, ",", true, false, true},
    {"pcbway-bom", "PCBWay BOM", kPcbwayBom, ","},
    {"generic-cpl", "Placement list", kGenericCpl, ",", true},
    {"order-list", "Order list for a distributor", kOrderList, " ", false, true},
};

// The names of each role, best first, as FoldedHeading gives them.
struct RoleNames {
    ColumnRole role;
    // There are twelve slots, the length of the longest list (Mpn). Shorter lists leave the rest
    // null, and a null slot ends the search in RoleRank.
    std::array<const char*, 12> names;
};
// A name's position in its list is the rank RoleRank returns, so the header "RefDes" ranks 6 for
// Reference and "Part Number" ranks 9 for Mpn. A lower rank is a better name.
constexpr RoleNames kRoleNames[] = {
    {R::Reference,
     {"designator", "designators", "reference", "references", "ref", "refs", "refdes", "part",
      "parts", "partdesignator", "componentreference"}},
    {R::Quantity, {"qty", "quantity", "qnty", "count", "quantityperpcb", "amount"}},
    {R::Value, {"value", "val", "comment", "name", "partvalue"}},
    {R::Footprint,
     {"footprint", "package", "packagefootprint", "pcbfootprint", "pattern", "case", "casepackage",
      "partpackage"}},
    {R::Lcsc,
     {"lcscpart", "lcsc", "lcscpartnumber", "lcscpartno", "lcscref", "jlcpcbpart",
      "jlcpcbpartnumber", "jlcpart", "lcscnumber", "lcscid"}},
    {R::Manufacturer, {"manufacturer", "mfr", "mfg", "manufacturername", "manufacture", "mfg1"}},
    {R::Mpn,
     {"mpn", "manufacturerpartnumber", "mfrpartnumber", "mfgpartnumber", "mfrpart", "mfgpart",
      "manufacturerpart", "manufacturepartnumber", "mfrno", "partnumber", "pn", "mpn1"}},
    {R::Description, {"description", "desc", "descriptionvalue"}},
    {R::Type, {"type", "mounttype", "mount", "assemblytype", "smdtht"}},
};

}  // namespace

std::span<const ExportPreset> ExportPresets() {
    return kPresets;
}

const ExportPreset* FindExportPreset(std::string_view name) {
    for (const ExportPreset& preset : kPresets) {
        // Exact, case-sensitive comparison with the preset's short name, not its title.
        if (name == preset.name) return &preset;
    }
    return nullptr;
}

std::string ExportPresetNames() {
    std::string names;
    for (const ExportPreset& preset : kPresets) {
        // Joined in table order: "jlc-bom|jlc-cpl|pcbway-bom|generic-cpl|order-list".
        if (!names.empty()) names += '|';
        names += preset.name;
    }
    return names;
}

std::string FoldedHeading(std::string_view heading) {
    std::string folded;
    for (const char ch : heading) {
        const char lower = AsciiLower(ch);
        // Every other byte is dropped, including the bytes of non-ASCII characters: "Mfr. Part No"
        // becomes "mfrpartno" and "LCSC_Part" becomes "lcscpart".
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) folded += lower;
    }
    return folded;
}

int RoleRank(ColumnRole role, std::string_view header) {
    // Placement columns are named as the placement reader names them.
    PlacementColumn placement = PlacementColumn::None;
    if (role == R::X) placement = PlacementColumn::X;
    if (role == R::Y) placement = PlacementColumn::Y;
    if (role == R::Rotation) placement = PlacementColumn::Rotation;
    if (role == R::Side) placement = PlacementColumn::Side;
    // For these four roles the rank is the placement reader's, and it is returned only when the
    // header is classified as the same column. kRoleNames is not consulted for them.
    if (placement != PlacementColumn::None) {
        const ColumnName name = ClassifyColumnName(header);
        return name.column == placement ? name.rank : -1;
    }
    const std::string folded = FoldedHeading(header);
    // A header made only of punctuation or blanks, such as "#", folds to nothing and names no
    // role.
    if (folded.empty()) return -1;
    for (const RoleNames& names : kRoleNames) {
        if (names.role != role) continue;
        // The loop stops at the first null slot, and the first match returns its index, so earlier
        // names rank better.
        for (std::size_t i = 0; i < names.names.size() && names.names[i]; ++i) {
            if (folded == names.names[i]) return static_cast<int>(i);
        }
    }
    return -1;
}

std::string RoleExamples(ColumnRole role) {
    switch (role) {
        case R::Reference:
            return "Designator, Reference, Ref";
        case R::Quantity:
            return "Qty, Quantity";
        case R::Value:
            return "Value, Comment, Name";
        case R::Footprint:
            return "Footprint, Package, Pattern";
        case R::Lcsc:
            return "LCSC, LCSC Part, JLCPCB Part";
        case R::Manufacturer:
            return "Manufacturer, Mfr";
        case R::Mpn:
            return "MPN, Manufacturer Part Number, Mfr Part";
        case R::Description:
            return "Description";
        case R::Type:
            return "Type";
        case R::X:
            return "PosX, Mid X, X";
        case R::Y:
            return "PosY, Mid Y, Y";
        case R::Rotation:
            return "Rot, Rotation";
        case R::Side:
            return "Side, Layer";
        // None has no header names, so it gives the empty text.
        case R::None:
            break;
    }
    return "";
}

}  // namespace tallovar
