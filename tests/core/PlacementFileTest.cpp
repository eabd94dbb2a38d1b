/*
 * Tests the placement-file reader at two levels: its small pieces (one coordinate, a side name, a
 * formatted number, a column header, a side taken from a file name) and whole texts or files in
 * each layout it knows. Each test walks a table of cases under SCOPED_TRACE, so a failure names
 * its case. Whole-file results are checked through the PlacementFile's format, unit, unit flags,
 * records and linesLeftOut. Records are compared through Describe, which writes every coordinate
 * in millimetres, so the expected strings do not depend on the unit the source used. Files on disk
 * are found under the directory held in kData.
 */
#include "core/placement/PlacementFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "tests/support/Files.h"

using namespace tallovar;

namespace {

// Root of the test data, taken from the TALLOVAR_TEST_DATA macro; file paths are appended to it
// after a "/".
const std::string kData = TALLOVAR_TEST_DATA;

// One record as text: "REF x y rot side", coordinates in millimetres.
std::string Describe(const PlacementRecord& r) {
    // Both coordinates pass through Millimetres() and FormatPlacementNumber, so 1000 mil is
    // written as 25.4. Rotation and side are copied as stored, so an empty rotation and side leave
    // two trailing blanks, as in "U1 1 2  ".
    return r.reference + " " + FormatPlacementNumber(r.x.Millimetres()) + " " +
           FormatPlacementNumber(r.y.Millimetres()) + " " + r.rotation + " " + r.side;
}

// One line per record, in the file's order, so comparing the vectors also checks the count and the
// order of the records.
std::vector<std::string> Describe(const PlacementFile& file) {
    std::vector<std::string> out;
    for (const PlacementRecord& r : file.records)
        out.push_back(Describe(r));
    return out;
}

// Makes UTF-16 little-endian bytes. It starts with the byte-order mark FF FE, then writes each
// char followed by a zero byte, so "R1" becomes FF FE 52 00 31 00. Each char becomes one code
// unit, so the input must be ASCII.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (const char ch : ascii) {
        out.push_back(ch);
        out.push_back('\0');
    }
    return out;
}

// ParseCoordinate reads a number with an optional unit suffix, with or without a blank before it.
// A suffix overrides the fallback: "0.5in" gives 12.7 mm even in a millimetre file. A bare number
// takes the fallback: "1.0000" in an inch file gives 25.4. out.text keeps the number as written,
// with sign and decimal comma but without the unit.
TEST(PlacementPieces, Coordinates) {
    struct Case {
        const char* name;
        const char* text;
        LengthUnit fallback;
        // nullopt means ParseCoordinate must return false; otherwise the expected value in
        // millimetres.
        std::optional<double> millimetres;
        const char* written;
    };
    const Case cases[] = {
        {"plain number takes the file's unit", "12.5", LengthUnit::Millimetre, 12.5, "12.5"},
        {"inch file", "1.0000", LengthUnit::Inch, 25.4, "1.0000"},
        {"mm suffix", "-10.92mm", LengthUnit::Inch, -10.92, "-10.92"},
        {"inch suffix", "0.5in", LengthUnit::Millimetre, 12.7, "0.5"},
        {"mil suffix with a blank", "500 mil", LengthUnit::Millimetre, 12.7, "500"},
        {"decimal comma", "1,25mm", LengthUnit::Millimetre, 1.25, "1,25"},
        {"plus sign", "+3", LengthUnit::Millimetre, 3.0, "+3"},
        {"unknown suffix", "12km", LengthUnit::Millimetre, std::nullopt, ""},
        {"no digits", "-.", LengthUnit::Millimetre, std::nullopt, ""},
        {"text", "top", LengthUnit::Millimetre, std::nullopt, ""},
        {"empty", "", LengthUnit::Millimetre, std::nullopt, ""},
        {"two points", "1.2.3", LengthUnit::Millimetre, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coordinate out;
        const bool ok = ParseCoordinate(c.text, c.fallback, out);
        // ASSERT rather than EXPECT: when success and failure disagree, the whole test stops
        // before reading an output that was never filled.
        ASSERT_EQ(ok, c.millimetres.has_value());
        if (!ok) continue;
        // A tolerance is needed because conversions are floating point, e.g. 500 × 0.0254 for "500
        // mil".
        EXPECT_NEAR(out.Millimetres(), *c.millimetres, 1e-9);
        EXPECT_EQ(out.text, c.written);
    }
}

TEST(PlacementPieces, SidesNumbersAndColumnNames) {
    // Sides are matched without regard to case or surrounding blanks (" b ", "BOTTOM"). Single
    // letters and layer names also map to "top" or "bottom". Any other text, such as "inner1", is
    // kept as it is, and empty stays empty.
    const std::pair<const char*, const char*> sides[] = {
        {"top", "top"},       {"T", "top"},      {"TopLayer", "top"},       {"F.Cu", "top"},
        {"BOTTOM", "bottom"}, {" b ", "bottom"}, {"BottomLayer", "bottom"}, {"B.Cu", "bottom"},
        {"inner1", "inner1"}, {"", ""}};
    for (const auto& [text, side] : sides)
        EXPECT_EQ(NormaliseSide(text), side) << text;

    // Numbers are rounded to at most four decimals (1.23456 gives "1.2346") and trailing zeros are
    // dropped. A value that rounds to zero, such as -0.00001, is written "0" with no minus sign.
    // 25.4 × 1.25 checks that a product carrying binary error still prints as "31.75".
    const std::pair<double, const char*> numbers[] = {{41.5, "41.5"},     {-90, "-90"},
                                                      {0.0254, "0.0254"}, {1.23456, "1.2346"},
                                                      {-0.00001, "0"},    {25.4 * 1.25, "31.75"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(FormatPlacementNumber(value), text) << value;

    // The rank ClassifyColumnName gives a header within its column, and the unit the header
    // carries, if any.
    struct Name {
        const char* header;
        PlacementColumn column;
        int rank;
        std::optional<LengthUnit> unit;
    };
    // Headers are matched loosely: "Mid X", "Center-X(mm)" and "X [mil]" all name X, and the unit
    // comes from parentheses or brackets. "Ref Y" is Y, not Reference. "Pad X" and "Footprint"
    // name no placement column.
    const Name names[] = {
        {"Ref", PlacementColumn::Reference, 0, std::nullopt},
        {"RefDes", PlacementColumn::Reference, 3, std::nullopt},
        {"designator", PlacementColumn::Reference, 2, std::nullopt},
        {"PosX", PlacementColumn::X, 0, std::nullopt},
        {"Mid X", PlacementColumn::X, 1, std::nullopt},
        {"Center-X(mm)", PlacementColumn::X, 2, LengthUnit::Millimetre},
        {"X [mil]", PlacementColumn::X, 3, LengthUnit::Mil},
        {"Ref Y", PlacementColumn::Y, 4, std::nullopt},
        {"Rotation", PlacementColumn::Rotation, 1, std::nullopt},
        {"Angle", PlacementColumn::Rotation, 2, std::nullopt},
        {"Layer", PlacementColumn::Side, 1, std::nullopt},
        {"T/B", PlacementColumn::Side, 2, std::nullopt},
        {"Pad X", PlacementColumn::None, 0, std::nullopt},
        {"Footprint", PlacementColumn::None, 0, std::nullopt},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.header);
        const ColumnName name = ClassifyColumnName(n.header);
        EXPECT_EQ(name.column, n.column);
        // A header that names no column has no rank worth checking.
        if (n.column != PlacementColumn::None) {
            EXPECT_EQ(name.rank, n.rank);
        }
        // hasUnit is always checked; the unit itself only when one is expected.
        EXPECT_EQ(name.hasUnit, n.unit.has_value());
        if (n.unit) {
            EXPECT_EQ(name.unit, *n.unit);
        }
    }
}

// Texts with a header row or header comment. The format is chosen from the text, and each case
// checks the records read and the lines given up.
TEST(PlacementText, Layouts) {
    struct Case {
        const char* name;
        std::string text;
        PlacementFormat format;
        std::vector<std::string> records;
        // Most cases give up no line, so the count defaults to zero.
        std::size_t leftOut = 0;
    };
    // The cases show the following rules. Position lines take their last four fields, so a value
    // with blanks ("10k 1%") does not shift X, Y, rotation or side. A cell unit overrides the
    // header's: "500mm" under a mil header stays 500. A row with an empty X ("R2;;1;0;T") is left
    // out. In space-aligned reports, words under columns not read are dropped and missing trailing
    // columns read as empty.
    const Case cases[] = {
        {"ASCII: value and footprint with blanks do not shift the last four",
         "## Unit = mm\nR1 10k 1% R 0402 1.5 2 90 top\n## End\n",
         PlacementFormat::AsciiPositions,
         {"R1 1.5 2 90 top"}},
        {"ASCII: the last line is a record, not a trailer",
         "# Ref Val Package PosX PosY Rot Side\nR1 1k R0402 1 2 0 top\nR2 1k R0402 3 4 0 bottom",
         PlacementFormat::AsciiPositions,
         {"R1 1 2 0 top", "R2 3 4 0 bottom"}},
        {"ASCII: CRLF, tabs and short lines",
         "## Unit = mm\r\nR1\t1k\tR\t1\t2\t0\ttop\r\nJUNK 1\r\n",
         PlacementFormat::AsciiPositions,
         {"R1 1 2 0 top"},
         1},
        {"ASCII: header only (a side without parts)",
         "### Footprint positions ###\n## Unit = mm, Angle = deg.\n## Side : bottom\n## End\n",
         PlacementFormat::AsciiPositions,
         {}},
        {"CSV with units in the header and in the cells",
         "Designator,Center-X(mil),Center-Y(mil),Layer,Rotation\nC1,1000,500mm,TopLayer,90\n",
         PlacementFormat::Delimited,
         {"C1 25.4 500 90 top"}},
        {"semicolon CSV with a preamble and decimal commas",
         "Board: demo\n\nRefDes;X;Y;Angle;TB\nR1;1,5;2,25;180;B\nR2;;1;0;T\n",
         PlacementFormat::Delimited,
         {"R1 1.5 2.25 180 bottom"},
         1},
        {"TSV without rotation or side",
         "Ref\tPosX\tPosY\nU1\t1\t2\n",
         PlacementFormat::Delimited,
         {"U1 1 2  "}},
        {"UTF-16 with quotes",
         Utf16Le("\"Designator\"\t\"Mid X\"\t\"Mid Y\"\t\"Layer\"\t\"Rotation\"\r\n"
                 "\"C1\"\t\"-10.92mm\"\t\"-8.64mm\"\t\"T\"\t\"270\"\r\n"),
         PlacementFormat::Delimited,
         {"C1 -10.92 -8.64 270 top"}},
        {"CSV header only", "Ref,Val,Package,PosX,PosY,Rot,Side\n", PlacementFormat::Delimited, {}},
        {"space-aligned: the last line is kept, values with blanks join",
         "Report\nUnits used: mm\n\nDesignator Comment    Mid X  Mid Y  Rotation TB\n"
         "C1         100nF 16V  1.0    2.0    90       T\n"
         "R1         10k        3.0    4.0    0        B\n",
         PlacementFormat::SpaceAligned,
         {"C1 1 2 90 top", "R1 3 4 0 bottom"}},
        {"space-aligned: words under columns not read are left out, missing ones empty",
         "Ref  Value  Package  Note  Lot  PosX  PosY  Rot  Side\n"
         "R2   4k7    0603     DNP   x 7  3     4     180  bottom\n"
         "R3   1k     0402     a b c      5     6\n"
         "R4   2k                         7     8     90\n",
         PlacementFormat::SpaceAligned,
         {"R2 3 4 180 bottom", "R3 5 6  ", "R4 7 8 90 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path "f" carries no side word, so every side here comes from the text itself.
        const PlacementFile file = ReadPlacementText(c.text, "f");
        EXPECT_EQ(file.format, c.format);
        EXPECT_EQ(Describe(file), c.records);
        // Counts lines that gave no record, e.g. "JUNK 1" with too few fields and the semicolon
        // row with an empty X. Header and "##" lines are not counted.
        EXPECT_EQ(file.linesLeftOut, c.leftOut);
    }
}

// Each text must make ReadPlacementText throw NotAPlacementFile. The error message names the path
// exactly as it was passed.
TEST(PlacementText, TextsThatAreNoPlacementFileSaySo) {
    // The binary and "odd UTF-16" strings are built with an explicit length because they hold zero
    // bytes. The second is 9 bytes, an odd count, so it cannot be whole UTF-16 units.
    const std::pair<const char*, std::string> cases[] = {
        {"one line", "hello"},
        {"numbers only: no reference", "1 2 3 4\n5 6 7 8\n"},
        {"an Allegro unit we do not know", "UUNITS = FURLONGS\nR1 1 2 0 RES\n"},
        {"headerless lines mostly not records", "R1 1 2 0 a\nnotes\nmore notes\n"},
        {"headerless records with units", "R1 1mm 2mm 0 a\n"},
        {"a parts list", "Ref,Value,Footprint\nR1,10k,R0402\n"},
        {"binary", std::string("\x7F"
                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                               20)},
        {"NULs", std::string(1000, '\0')},
        {"odd UTF-16", std::string("\xFF\xFE"
                                   "R\0e\0f\0",
                                   9)},
        {"a comment block that is no position file", "# just a script\necho hi\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        try {
            (void)ReadPlacementText(text, "some/path.txt");
            // ADD_FAILURE rather than FAIL, so the remaining cases still run after one is wrongly
            // accepted.
            ADD_FAILURE() << "read as a placement file";
        } catch (const NotAPlacementFile& error) {
            EXPECT_STREQ(error.what(), "Not a placement file: some/path.txt");
        }
    }
    // A file that cannot be opened throws EFOpenError, which is kept apart from NotAPlacementFile.
    EXPECT_THROW((void)ReadPlacementFile(kData + "/no-such-file.pos"), EFOpenError);
}

// Texts with no header row, read as PlacementFormat::Eagle or PlacementFormat::Allegro. The unit
// comes from the format or from a UUNITS line, and the side comes from the file name or from a
// mirror field.
TEST(PlacementText, HeaderlessLayouts) {
    struct Case {
        const char* name;
        const char* path;  // the side may come from it
        std::string text;
        PlacementFormat format;
        LengthUnit unit;
        std::vector<std::string> records;
        std::size_t leftOut = 0;
    };
    // In Eagle cases the side comes from the file name ("front", "back", ".MNB"), and a name
    // without one leaves it empty. In Allegro cases a "m" or "M" field means bottom, and its
    // absence means top, whatever the name says. For example, 500 mils gives 12.7 and 25400
    // microns gives 25.4. Rotation text is kept as written ("90.000"). "end", "-- " and a row with
    // an empty X are each left out.
    const Case cases[] = {
        {"EAGLE CAM, tabs, an empty value",
         "out/PnP_board_front.txt",
         "C1\t12.70\t5.08\t90\t100nF\tC0603\nSW1\t1\t2\t270\t\tTACT\n",
         PlacementFormat::Eagle,
         LengthUnit::Millimetre,
         {"C1 12.7 5.08 90 top", "SW1 1 2 270 top"}},
        {"EAGLE CAM, blanks, CRLF, a value with a blank",
         "PnP_board_back.txt",
         "R2 10.16 -5.08 0 4k7 1% R0603\r\n\r\nR3 1 2 45 1k R0603\r\n",
         PlacementFormat::Eagle,
         LengthUnit::Millimetre,
         {"R2 10.16 -5.08 0 bottom", "R3 1 2 45 bottom"}},
        {"mountsmd bottom, aligned numbers, a line that is no record",
         "C:\\board\\sensor.MNB",
         "R2 10.16  5.08   0 4k7 R0603\nLED1 45.72 30.48 180 red LED0805\nend\n",
         PlacementFormat::Eagle,
         LengthUnit::Millimetre,
         {"R2 10.16 5.08 0 bottom", "LED1 45.72 30.48 180 bottom"},
         1},
        {"EAGLE without a side in the name",
         "board.txt",
         "U1 1 2 0 MCU QFN\n",
         PlacementFormat::Eagle,
         LengthUnit::Millimetre,
         {"U1 1 2 0 "}},
        {"Allegro in mils, m for mirrored",
         "place_txt.txt",
         "UUNITS = MILS\nC1 500.00 200.00 90.000 CAP0603\nU1 1200 800 180.000 m SOIC8\n",
         PlacementFormat::Allegro,
         LengthUnit::Mil,
         {"C1 12.7 5.08 90.000 top", "U1 30.48 20.32 180.000 bottom"}},
        {"Allegro in microns, a line that is no record",
         "bottom.txt",  // the records tell the side, not the name
         "\n  uunits=microns\nR7 25400 -2540 270 M RES0402\n-- \nC1 1000 0 0 CAP\n",
         PlacementFormat::Allegro,
         LengthUnit::Micrometre,
         {"R7 25.4 -2.54 270 bottom", "C1 1 0 0 top"},
         1},
        {"Allegro in inches and in millimetres",
         "a.txt",
         "UUNITS = INCHES\nJ1 1.5 -0.25 0\n",
         PlacementFormat::Allegro,
         LengthUnit::Inch,
         {"J1 38.1 -6.35 0 top"}},
        {"Allegro with bangs, a version line, a comment, an empty mirror field",
         "smt_loc.txt",
         "VERSION = 2.0\r\nUUNITS = MILS\r\n# refdes ! symbol_x ! symbol_y ! rotation ! mirror\r\n"
         "R1 ! 1000 ! -500 ! 270 ! m ! RES0603 !\r\nJ2 ! 10 ! 20 ! 352.424 !  ! FPC CONN !\r\n"
         "J3 ! ! 20 ! 0 ! !\r\n",
         PlacementFormat::Allegro,
         LengthUnit::Mil,
         {"R1 25.4 -12.7 270 bottom", "J2 0.254 0.508 352.424 top"},
         1},
        {"Allegro: tabs and an empty mirror field",
         "a.txt",
         "UUNITS = MM\nR1\t1\t2\t90\tm\tRES\t\nJ2\t3\t4\t0\t\tCONN\t\n",
         PlacementFormat::Allegro,
         LengthUnit::Millimetre,
         {"R1 1 2 90 bottom", "J2 3 4 0 top"}},
        {"Allegro: only the unit line",
         "a.txt",
         "UUNITS = MM\n",
         PlacementFormat::Allegro,
         LengthUnit::Millimetre,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The real path is passed so that the rule taking the side from the file name is
        // exercised.
        const PlacementFile file = ReadPlacementText(c.text, c.path);
        EXPECT_EQ(file.format, c.format);
        // The unit is checked because these layouts have no header to name it. It comes from the
        // format or from the UUNITS line.
        EXPECT_EQ(file.unit, c.unit);
        EXPECT_EQ(Describe(file), c.records);
        EXPECT_EQ(file.linesLeftOut, c.leftOut);
    }
}

// EAGLE writes a file of no bytes for a side without parts; other tools
// write their header alone.
TEST(PlacementText, ABoardSideWithoutParts) {
    // Texts holding nothing but blanks or a byte-order mark, in UTF-8 or UTF-16, all count as an
    // empty side.
    const std::pair<const char*, std::string> cases[] = {
        {"no bytes", ""},
        {"blank lines", "\n\n  \r\n\t\n"},
        {"a byte-order mark alone", "\xEF\xBB\xBF"},
        {"UTF-16 blanks", Utf16Le("\r\n")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The name says back, yet no record results, and the format is Empty rather than an error.
        const PlacementFile file = ReadPlacementText(text, "PnP_board_back.txt");
        EXPECT_EQ(file.format, PlacementFormat::Empty);
        EXPECT_TRUE(file.records.empty());
        // Nothing was read, so no unit was assumed.
        EXPECT_FALSE(file.unitAssumed);
    }
    // A header with no rows still fixes the layout, so it reads as Delimited rather than Empty.
    const PlacementFile header = ReadPlacementFile(kData + "/fixtures/placement-header-only.csv");
    EXPECT_EQ(header.format, PlacementFormat::Delimited);
    EXPECT_TRUE(header.records.empty());
}

// Side words must stand as whole words of the file's own name, in any case, and "bot" counts for
// bottom. The extensions .mnt and .mnb count only as the last extension.
TEST(PlacementPieces, SideFromFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"PnP_board_front.txt", "top"},
        {"out/PnP_board_back.txt", "bottom"},
        {"board-Top.txt", "top"},
        {"board_BOTTOM.csv", "bottom"},
        {"board.bot.txt", "bottom"},
        {"sensor.mnt", "top"},
        {"sensor.MNB", "bottom"},
        {"front/board.txt", ""},       // only the file's own name counts
        {"laptop_backlight.txt", ""},  // words, not pieces of words
        {"top_and_bottom.txt", ""},    // both: neither
        {"board.mnt.txt", ""},         // the last extension only
        {"", ""},
    };
    for (const auto& [path, side] : cases)
        EXPECT_EQ(SideFromFileName(path), side) << path;
}

// A number without a unit of its own takes the one the file names; where the
// file names none it is assumed (millimetres), unless one is chosen.
TEST(PlacementText, UnitsNamedAssumedOrChosen) {
    // chosen is the unit passed in PlacementReadOptions. assumed is the expected unitAssumed.
    struct Case {
        const char* name;
        std::string text;
        std::optional<LengthUnit> chosen;
        LengthUnit unit;
        bool assumed;
        const char* first;
    };
    // unitAssumed stays true wherever a bare number got no unit from the file, even when a unit is
    // chosen. It is false when the header, a unit line or every cell names one. A chosen unit
    // replaces the header's unit but never a cell's own suffix. For example, "1mm,2" read as
    // inches gives 1 and 50.8, and 1.25 in gives 31.75.
    const Case cases[] = {
        {"KiCad CSV: nothing names the unit", "Ref,PosX,PosY\nC1,1.25,-0.5\n", std::nullopt,
         LengthUnit::Millimetre, true, "C1 1.25 -0.5  "},
        {"KiCad CSV read as inches", "Ref,PosX,PosY\nC1,1.25,-0.5\n", LengthUnit::Inch,
         LengthUnit::Inch, true, "C1 31.75 -12.7  "},
        {"a unit after every number", "Ref,PosX,PosY\nC1,1mm,2mm\n", std::nullopt,
         LengthUnit::Millimetre, false, "C1 1 2  "},
        {"a unit after the number stays when one is chosen", "Ref,PosX,PosY\nC1,1mm,2\n",
         LengthUnit::Inch, LengthUnit::Inch, true, "C1 1 50.8  "},
        {"units in the header", "Ref,X(mil),Y(mil)\nC1,1000,500\n", std::nullopt, LengthUnit::Mil,
         false, "C1 25.4 12.7  "},
        {"a chosen unit overrides the header's", "Ref,X(mil),Y(mil)\nC1,1,2\n",
         LengthUnit::Millimetre, LengthUnit::Millimetre, false, "C1 1 2  "},
        {"a unit line", "## Unit = inches\nC1 1k R 1 2 0 top\n", std::nullopt, LengthUnit::Inch,
         false, "C1 25.4 50.8 0 top"},
        {"an ASCII file without a unit line", "# Ref Val\nC1 1k R 1 2 0 top\n", std::nullopt,
         LengthUnit::Millimetre, true, "C1 1 2 0 top"},
        {"EAGLE: millimetres by its format, yet nothing says so", "C1 1 2 0 v p\n", std::nullopt,
         LengthUnit::Millimetre, true, "C1 1 2 0 "},
        {"EAGLE read as mils", "C1 100 200 0 v p\n", LengthUnit::Mil, LengthUnit::Mil, true,
         "C1 2.54 5.08 0 "},
        {"Allegro names its unit", "UUNITS = MILS\nC1 100 200 0 p\n", std::nullopt, LengthUnit::Mil,
         false, "C1 2.54 5.08 0 top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The designated initializer sets only the unit; an empty optional leaves the reader to
        // find one.
        const PlacementFile file =
            ReadPlacementText(c.text, "f.txt", PlacementReadOptions{.unit = c.chosen});
        EXPECT_EQ(file.unit, c.unit);
        // unitChosen mirrors whether the options carried a unit.
        EXPECT_EQ(file.unitChosen, c.chosen.has_value());
        EXPECT_EQ(file.unitAssumed, c.assumed);
        // Stops the case before front() on an empty list.
        ASSERT_FALSE(file.records.empty());
        EXPECT_EQ(Describe(file.records.front()), c.first);
    }
}

// Real and fixture files of every layout must read fully, with no line left out. A null first or
// last means that end is not checked.
TEST(PlacementFiles, RealFilesOfEveryLayout) {
    struct Case {
        const char* path;
        PlacementFormat format;
        LengthUnit unit;
        std::size_t records;
        const char* first;
        const char* last;
    };
    // Rotation text is kept exactly as each file writes it ("-90.0000", "90.000000", "270"). The
    // placement-kicad-inches.csv fixture is read with the millimetre unit, so its 1.25 stays 1.25.
    const Case cases[] = {
        {"pos/tillitis-tp1-top.pos", PlacementFormat::AsciiPositions, LengthUnit::Millimetre, 20,
         "F1 41.5 79.5 -90.0000 top", "U2 22.5 61 0.0000 top"},
        {"pos/iisisethernet-top.pos", PlacementFormat::AsciiPositions, LengthUnit::Millimetre, 55,
         "C1 -81.5 27 180.0000 top", nullptr},
        {"pos/ulx3s-bottom.pos", PlacementFormat::AsciiPositions, LengthUnit::Millimetre, 154,
         nullptr, "Y2 81.676 12.298 180.0000 bottom"},
        {"pos/mch2022-top-pos.csv", PlacementFormat::Delimited, LengthUnit::Millimetre, 16,
         "D2 33.89 11.9 -90.000000 top", nullptr},
        {"pos/mch2022-bottom-pos.csv", PlacementFormat::Delimited, LengthUnit::Millimetre, 184,
         nullptr, nullptr},
        {"pos/yawl-easyeda-pnp.csv", PlacementFormat::Delimited, LengthUnit::Millimetre, 32,
         "C1 -10.92 -8.64 270 top", nullptr},
        {"fixtures/placement-inches.pos", PlacementFormat::AsciiPositions, LengthUnit::Inch, 3,
         "C1 25.4 -12.7 90.0 top", "U1 31.75 -25.4 0.0 top"},
        {"fixtures/placement-no-end.pos", PlacementFormat::AsciiPositions, LengthUnit::Millimetre,
         2, "D1 10 20 90.0000 top", "D2 12.5 20 -90.0000 top"},
        {"fixtures/placement-aligned-report.txt", PlacementFormat::SpaceAligned, LengthUnit::Mil, 3,
         "C1 25.4 12.7 90 top", "U1 50.8 50.8 0 top"},
        {"fixtures/PnP_sensor_front.txt", PlacementFormat::Eagle, LengthUnit::Millimetre, 5,
         "C1 12.7 5.08 90 top", "SW-PWR 2.54 40.64 270 top"},
        {"fixtures/PnP_sensor_back.txt", PlacementFormat::Eagle, LengthUnit::Millimetre, 3,
         "R2 10.16 5.08 0 bottom", "LED1 45.72 30.48 180 bottom"},
        {"fixtures/sensor.mnt", PlacementFormat::Eagle, LengthUnit::Millimetre, 5,
         "C1 12.7 5.08 90 top", "SW-PWR 2.54 40.64 270 top"},
        {"fixtures/sensor.mnb", PlacementFormat::Eagle, LengthUnit::Millimetre, 3,
         "R2 10.16 5.08 0 bottom", "LED1 45.72 30.48 180 bottom"},
        {"fixtures/PnP_sensor-empty_back.txt", PlacementFormat::Empty, LengthUnit::Millimetre, 0,
         nullptr, nullptr},
        {"fixtures/placement-header-only.csv", PlacementFormat::Delimited, LengthUnit::Millimetre,
         0, nullptr, nullptr},
        {"fixtures/allegro-place-mils.txt", PlacementFormat::Allegro, LengthUnit::Mil, 3,
         "C1 12.7 5.08 90.000 top", "U1 30.48 20.32 180.000 bottom"},
        {"fixtures/allegro-place-microns.txt", PlacementFormat::Allegro, LengthUnit::Micrometre, 2,
         "C1 12.7 5.08 90 top", "R7 25.4 -2.54 270 bottom"},
        {"fixtures/placement-kicad-inches.csv", PlacementFormat::Delimited, LengthUnit::Millimetre,
         2, "C1 1.25 -0.5 90.000000 top", "R1 2 0.25 0.000000 bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const PlacementFile file = ReadPlacementFile(kData + "/" + c.path);
        EXPECT_EQ(file.format, c.format);
        EXPECT_EQ(file.unit, c.unit);
        EXPECT_EQ(file.linesLeftOut, 0u);
        // ASSERT so that front() and back() are never reached on a list of the wrong size.
        ASSERT_EQ(file.records.size(), c.records);
        if (c.first) {
            EXPECT_EQ(Describe(file.records.front()), c.first);
        }
        if (c.last) {
            EXPECT_EQ(Describe(file.records.back()), c.last);
        }
    }
    // This fixture opens but must be rejected for its content.
    EXPECT_THROW((void)ReadPlacementFile(kData + "/fixtures/placement-no-columns.csv"),
                 NotAPlacementFile);
}

}  // namespace
