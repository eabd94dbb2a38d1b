/*
 * Tests the two placement features on real fixtures and on tables built in the test. Import
 * (ImportPlacementFile, or ImportPlacement on an already read PlacementFile) writes PosX, PosY,
 * Rot and Side into four columns added after the last used column, on each row whose reference
 * matches, and fills a PlacementImportReport. The check (CheckAgainstPlacement) compares a
 * reference column with one or more PlacementFiles and lists every difference in a
 * PlacementCheckReport, which FormatPlacementCheckText renders. Lists come either from delimited
 * import of fixtures under TALLOVAR_TEST_DATA or from ListOf. The cases cover unit conversion,
 * case-insensitive and trimmed matching, rows with several references, refusals that leave the
 * table unchanged, board sides with no parts, range write-out and its limit, and references
 * crafted against a fixed hash.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/io/import/DelimitedImport.h"
#include "core/placement/PlacementCheck.h"
#include "core/placement/PlacementImport.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "tests/support/CraftedKeys.h"
#include "tests/support/Files.h"

using namespace tallovar;
using tallovar::testing::TempFolder;
using tallovar::testing::WriteBytes;

namespace {

// Root of all fixture files, taken from a compile-time macro; each helper joins it to a relative
// path with "/".
const std::string kData = TALLOVAR_TEST_DATA;

struct List {
    CellTable table;
};

// A parts list imported as the window imports it (header found or not).
List ImportList(const std::string& path, HeaderChoice header = HeaderChoice::Auto) {
    List list;
    ClearGrid(list.table);
    DelimitedTextSummary summary;
    // The import reports a refusal as an optional message; a refused fixture fails the test and
    // shows that message.
    const auto refused = ImportDelimitedFile(list.table, kData + "/" + path,
                                             DelimitedTextOptions{.header = header}, summary);
    // The streamed message is only evaluated when the assertion fails, that is when refused holds
    // a value, so the dereference is never of an empty optional.
    EXPECT_FALSE(refused) << *refused;
    return list;
}

// A list of one reference cell per row, no header row.
List ListOf(const std::vector<std::string>& refs) {
    List list;
    ClearGrid(list.table);
    // The row count is one more than the number of references, which leaves row 0 empty; refs[0]
    // lands in row 1.
    list.table.SetRowCount(static_cast<int>(refs.size()) + 1);
    for (std::size_t i = 0; i < refs.size(); ++i)
        list.table.SetCell(0, static_cast<int>(i) + 1, refs[i]);
    list.table.SetLastCol(1);
    return list;
}

// Cell takes the column first, so this reads count cells of one row, left to right from column
// from.
std::vector<std::string> RowCells(const CellTable& table, int row, int from, int count) {
    std::vector<std::string> cells;
    for (int col = from; col < from + count; ++col)
        cells.push_back(table.Cell(col, row));
    return cells;
}

// Parses a fixture into a PlacementFile without touching any table, for tests that call
// ImportPlacement or CheckAgainstPlacement directly.
PlacementFile Read(const std::string& path) {
    return ReadPlacementFile(kData + "/" + path);
}

using Cells = std::vector<std::string>;

// Only ASCII a–z are raised, and every other byte is kept, so a capitalised reference differs from
// the original only in letter case.
std::string Capitals(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    return text;
}

TEST(ImportPlacement, RealListAndPositionFile) {
    List list = ImportList("partslists/tillitis-tp1-bom.csv");
    // The fixture's header was detected, so row 1 holds the column names and row 2 the first part.
    ASSERT_TRUE(list.table.FirstRowIsHeader());
    const int before = list.table.LastCol();
    PlacementImportReport report;
    const auto refused = ImportPlacementFile(list.table, kData + "/pos/tillitis-tp1-top.pos", 0,
                                             PlacementUnits::Millimetres, report);
    ASSERT_FALSE(refused) << *refused;
    // The four placement columns are appended starting at the old LastCol index, so LastCol grows
    // by exactly 4.
    EXPECT_EQ(list.table.LastCol(), before + 4);
    EXPECT_EQ(RowCells(list.table, 1, before, 4), (Cells{"PosX", "PosY", "Rot", "Side"}));
    EXPECT_EQ(RowCells(list.table, 2, before, 4), (Cells{"41.5", "79.5", "-90", "top"}));  // F1
    // Grouped rows ("FID1,FID2,FID3") get nothing and are counted; their
    // references are in the list, only in such rows, and said so.
    EXPECT_EQ(RowCells(list.table, 3, before, 4), (Cells{"", "", "", ""}));
    // Six rows matched, and five rows were skipped because they hold several references. J1 and J2
    // are in the file but in no list row, while the twelve references named in the message are
    // reached only through such grouped rows.
    EXPECT_EQ(report.placed, 6u);
    EXPECT_EQ(report.severalReferenceRows, 5u);
    EXPECT_EQ(report.notInList, (Cells{"J1", "J2"}));
    EXPECT_EQ(FormatPlacementImportReport(report),
              "Placed 6 rows. 2 references in the file not in the list: J1 J2. 5 rows hold "
              "several references and got nothing. 12 references of the file only in such rows: "
              "FID1 FID2 FID3 R7 R8 R11 R12 R13 R14 R15 R16 R17.");
}

TEST(ImportPlacement, UnitsCaseAndDuplicates) {
    // Each case pairs a fixture with a unit choice; c1 is what the lower-case list row "c1" should
    // receive.
    struct Case {
        const char* name;
        const char* file;
        PlacementUnits units;
        Cells c1;  // the cells row "c1" gets
    };
    const Case cases[] = {
        {"inches become millimetres",
         "fixtures/placement-inches.pos",
         PlacementUnits::Millimetres,
         {"25.4", "-12.7", "90", "top"}},
        {"as-is keeps the file's numbers",
         "fixtures/placement-inches.pos",
         PlacementUnits::AsIs,
         {"1.0000", "-0.5000", "90.0", "top"}},
        {"mil suffixes in a report",
         "fixtures/placement-aligned-report.txt",
         PlacementUnits::Millimetres,
         {"25.4", "12.7", "90", "top"}},
        {"as-is drops only the suffix",
         "fixtures/placement-aligned-report.txt",
         PlacementUnits::AsIs,
         {"1000", "500", "90", "top"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows 1 to 7 cover a lower-case reference, one padded with blanks, the upper-case
        // spelling, a reference missing from the file, two references in one cell, an empty cell
        // and a range.
        List list = ListOf({"c1", " R1 ", "C1", "X9", "R1 R2", "", "U1-U3"});
        PlacementImportReport report;
        ImportPlacement(list.table, Read(c.file), 0, c.units, report);
        // One reference column plus four placement columns gives a LastCol of 5.
        EXPECT_EQ(list.table.LastCol(), 5);
        EXPECT_EQ(RowCells(list.table, 1, 1, 4), c.c1);
        // Rows 1 and 3 spell C1 differently and both get the same cells: matching ignores case,
        // and one placement can fill more than one row.
        EXPECT_EQ(RowCells(list.table, 3, 1, 4), c.c1);  // both spellings of C1
        // Column 4 is Side; row 2 holds " R1 ", which matches R1 only after blanks are trimmed.
        EXPECT_EQ(list.table.Cell(4, 2), "bottom");      // R1, trimmed
        // The three placed rows are c1, " R1 " and C1. "R1 R2" and "U1-U3" are the two
        // several-reference rows, and the empty row counts in neither figure.
        EXPECT_EQ(report.placed, 3u);
        EXPECT_TRUE(report.notInList.empty());
        EXPECT_EQ(report.inGroupedRows, (Cells{"U1"}));  // of U1-U3
        // X9 is listed but the file does not place it, so it is reported instead of being left
        // silently blank.
        EXPECT_EQ(report.rowsWithoutPlacement, (Cells{"X9"}));
        EXPECT_EQ(report.severalReferenceRows, 2u);
        // Cell(1, 4) and Cell(1, 5) are the PosX cells of X9 and of "R1 R2": neither row received
        // anything.
        EXPECT_EQ(list.table.Cell(1, 4), "");
        EXPECT_EQ(list.table.Cell(1, 5), "");
    }
}

TEST(ImportPlacement, RefusalsChangeNothing) {
    TempFolder folder;
    // Both paths exist but are not placement files; the refusal text is "Not a placement file: "
    // followed by the path.
    const std::pair<std::string, std::string> cases[] = {
        {kData + "/fixtures/placement-no-columns.csv",
         "Not a placement file: " + kData + "/fixtures/placement-no-columns.csv"},
        {kData + "/partslists/tillitis-tp1-bom.csv",
         "Not a placement file: " + kData + "/partslists/tillitis-tp1-bom.csv"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        List list = ListOf({"R1"});
        PlacementImportReport report;
        const auto refused =
            ImportPlacementFile(list.table, path, 0, PlacementUnits::Millimetres, report);
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, message);
        // A refusal must leave LastCol and the column count at their old values, so no widening
        // may happen before the file is accepted.
        EXPECT_EQ(list.table.LastCol(), 1);
        EXPECT_EQ(list.table.ColCount(), CellTable::kDefaultColCount);
    }
    List list = ListOf({"R1"});
    PlacementImportReport report;
    // A missing file throws EFOpenError rather than refusing, and a reference column of -1 throws
    // EListError. Even after that throw, LastCol is still 1.
    EXPECT_THROW((void)ImportPlacementFile(list.table, folder / "missing.pos", 0,
                                           PlacementUnits::Millimetres, report),
                 EFOpenError);
    EXPECT_THROW(ImportPlacement(list.table, Read("pos/tillitis-tp1-top.pos"), -1,
                                 PlacementUnits::Millimetres, report),
                 EListError);
    EXPECT_EQ(list.table.LastCol(), 1);
}

// A board side with no parts is no error: nothing changes, and the message
// says why.
TEST(ImportPlacement, AFileWithoutPartsChangesNothingAndSaysSo) {
    TempFolder folder;
    const std::string headerOnly = folder / "empty.pos";
    WriteBytes(headerOnly, "### Footprint positions ###\n## Unit = mm\n## End\n");
    // The first path holds header lines only and the other two are fixtures without parts. None of
    // them is refused; each gets the same message.
    const std::string paths[] = {headerOnly, kData + "/fixtures/PnP_sensor-empty_back.txt",
                                 kData + "/fixtures/placement-header-only.csv"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        List list = ListOf({"R1"});
        PlacementImportReport report;
        const auto refused =
            ImportPlacementFile(list.table, path, 0, PlacementUnits::Millimetres, report);
        EXPECT_FALSE(refused);
        EXPECT_EQ(FormatPlacementImportReport(report),
                  "No placements in " + path +
                      ": a board side with no parts; the table is "
                      "unchanged.");
        EXPECT_EQ(list.table.LastCol(), 1);
        EXPECT_EQ(list.table.ColCount(), CellTable::kDefaultColCount);
        // PlacementCol stays -1: no placement column is recorded when nothing was placed.
        EXPECT_EQ(list.table.PlacementCol(), -1);
    }
}

// The message names the unit when the file did not: chosen, or assumed.
TEST(ImportPlacement, TheMessageNamesAUnitTheFileDoesNot) {
    // chosen is the unit given in PlacementReadOptions, where nullopt leaves the unit to the file
    // or to the millimetre default. posX is R1's expected PosX cell, and an empty note means the
    // message must not mention a unit.
    struct Case {
        const char* name;
        const char* file;
        std::optional<LengthUnit> chosen;
        PlacementUnits units;
        const char* posX;  // R1's
        const char* note;
    };
    // The same file gives 2 when it is read as millimetres and 50.8 when inches are chosen (2 ×
    // 25.4). As-is keeps the written "2.0000" and adds no unit sentence.
    const Case cases[] = {
        {"assumed", "fixtures/placement-kicad-inches.csv", std::nullopt,
         PlacementUnits::Millimetres, "2",
         " Coordinates read as millimetres: nothing in the file names a unit."},
        {"chosen", "fixtures/placement-kicad-inches.csv", LengthUnit::Inch,
         PlacementUnits::Millimetres, "50.8",
         " Coordinates read as inches, the unit chosen for the file."},
        {"numbers as written need no unit", "fixtures/placement-kicad-inches.csv", LengthUnit::Inch,
         PlacementUnits::AsIs, "2.0000", ""},
        {"declared", "fixtures/placement-inches.pos", std::nullopt, PlacementUnits::Millimetres,
         "12.7", ""},
        {"Allegro declares it", "fixtures/allegro-place-mils.txt", std::nullopt,
         PlacementUnits::Millimetres, "20.32", ""},
        {"EAGLE says nothing", "fixtures/PnP_sensor_front.txt", std::nullopt,
         PlacementUnits::Millimetres, "20.32",
         " Coordinates read as millimetres: nothing in the file names a unit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list = ListOf({"R1"});
        PlacementImportReport report;
        const auto refused = ImportPlacementFile(list.table, kData + "/" + c.file, 0, c.units,
                                                 report, PlacementReadOptions{.unit = c.chosen});
        ASSERT_FALSE(refused);
        EXPECT_EQ(list.table.Cell(1, 1), c.posX);
        const std::string text = FormatPlacementImportReport(report);
        const std::string note = c.note;
        if (note.empty()) {
            // With no expected note, the message must say nothing about how coordinates were read.
            EXPECT_EQ(text.find("Coordinates read as"), std::string::npos) << text;
        } else {
            EXPECT_TRUE(text.ends_with(note)) << text;
        }
    }
}

TEST(ImportPlacement, WidensANarrowTable) {
    List list;
    // A table too narrow for four more columns is widened: with LastCol at 2, the column count
    // must become 2 + 4 = 6.
    list.table = CellTable(2, 3);
    list.table.SetCell(0, 1, "D1");
    list.table.SetLastCol(2);
    PlacementImportReport report;
    ImportPlacement(list.table, Read("fixtures/placement-no-end.pos"), 0,
                    PlacementUnits::Millimetres, report);
    EXPECT_EQ(list.table.ColCount(), 6);
    EXPECT_EQ(RowCells(list.table, 1, 2, 4), (Cells{"10", "20", "90", "top"}));
}

// Each case places one record whose reference is the trimmed cell. A cell taken as one reference
// matches it and is placed, while a cell written out into several references is counted as a
// several-reference row and gets nothing. Ranges that come back false here (too long, empty,
// backwards, mixed prefix, no digits, two dashes) are kept whole as one reference.
TEST(ImportPlacement, ACellHoldsSeveralReferencesWhenItWritesOutSeveral) {
    struct Case {
        const char* name;
        std::string cell;
        bool several;
    };
    const Case cases[] = {
        {"one reference", "R1", false},
        {"two pieces", "R1 R2", true},
        {"one reference between blanks", " R1 ", false},
        {"a range of two", "R1-R2", true},
        {"a range with the short end", "R1-2", true},
        {"a range of the longest length", "R1-R10000", true},
        {"a range too long to write out", "R0-R10000", false},
        {"a range that ends where it starts", "R3-R3", false},
        {"a range backwards", "R5-R3", false},
        {"another prefix after the dash", "R1-C3", false},
        {"no digits", "RA-RB", false},
        {"two dashes", "R1-R2-R3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List list = ListOf({c.cell});
        PlacementFile file;
        PlacementRecord record;
        record.reference = std::string(Trim(c.cell));
        // Both the written text and the numeric value of each coordinate are set, so the record is
        // complete under either unit mode.
        record.x.text = record.y.text = "1";
        record.x.value = record.y.value = 1;
        file.records.push_back(record);
        PlacementImportReport report;
        ImportPlacement(list.table, file, 0, PlacementUnits::Millimetres, report);
        EXPECT_EQ(report.severalReferenceRows, c.several ? 1u : 0u);
        EXPECT_EQ(report.placed, c.several ? 0u : 1u);
    }
}

// There are 4096 references, written in the list as they come and in the file in capitals; every
// one must still be placed, with nothing unmatched on either side.
TEST(ImportPlacement, ReferencesCraftedAgainstAFixedHashStillMatch) {
    // References a fixed hash would crowd into a few slots: in the list as
    // they are, in the file in capitals.
    const std::vector<std::string> refs = tallovar::testing::KeysCrowdingAFixedHash(4096);
    List list = ListOf(refs);
    PlacementFile file;
    for (const std::string& ref : refs) {
        PlacementRecord record;
        record.reference = Capitals(ref);
        record.x.text = record.y.text = "1";
        record.x.value = record.y.value = 1;
        file.records.push_back(record);
    }
    PlacementImportReport report;
    ImportPlacement(list.table, file, 0, PlacementUnits::Millimetres, report);
    EXPECT_EQ(report.placed, refs.size());
    EXPECT_TRUE(report.notInList.empty());
    EXPECT_TRUE(report.rowsWithoutPlacement.empty());
}

TEST(CheckPlacement, EveryFindingOnTheRangesFixture) {
    const List list = ImportList("fixtures/partslist-ranges.csv");
    const std::vector<PlacementFile> files = {Read("fixtures/placement-ranges.pos"),
                                              Read("fixtures/placement-ranges-bottom.csv")};
    PlacementCheckOptions options{.refColumn = 0};
    // The do-not-fit rule looks for the default words in column 3 of the list.
    options.doNotFit = DoNotFitRule{.words = DefaultDoNotFitWords(), .columns = {3}};
    const PlacementCheckReport report = CheckAgainstPlacement(list.table, options, files);
    // TP1-TPX is kept whole because it is not an expandable range, so it is compared as a single
    // reference and ends up list-only.
    EXPECT_EQ(report.listOnly, (Cells{"BTN6", "TP1-TPX"}));
    EXPECT_EQ(report.placementOnly, (Cells{"FID1"}));
    EXPECT_EQ(report.doNotFitPlaced, (Cells{"J1"}));
    ASSERT_EQ(report.caseDifferences.size(), 1u);
    // Each case difference is a pair of the list spelling and the placement spelling.
    EXPECT_EQ(report.caseDifferences[0], (std::pair<std::string, std::string>{"c10", "C10"}));
    EXPECT_EQ(report.duplicatesInList, (Cells{"R4"}));
    EXPECT_EQ(report.duplicatesInPlacement, (Cells{"FID1"}));
    EXPECT_EQ(report.rangesNotExpanded, (Cells{"TP1-TPX"}));
    EXPECT_FALSE(report.Agrees());
    // The first line gives the totals, then one line per non-empty finding with its count, and the
    // last line gives the verdict.
    EXPECT_EQ(FormatPlacementCheckText(report),
              "Checked 18 references of the list against 18 placements in 2 files.\n"
              "In the list but in no placement file (2): BTN6 TP1-TPX\n"
              "In a placement file but not in the list (1): FID1\n"
              "Marked do-not-fit but placed (1): J1\n"
              "Spelled in different case (list / placement) (1): c10 / C10\n"
              "Twice in the list (1): R4\n"
              "Twice across the placement files (1): FID1\n"
              "Kept as one reference (not a range we expand) (1): TP1-TPX\n"
              "The list and the placement files differ.\n");

    // With the rule off, J1 is an ordinary placed part.
    const PlacementCheckReport ruleOff =
        CheckAgainstPlacement(list.table, PlacementCheckOptions{.refColumn = 0}, files);
    EXPECT_TRUE(ruleOff.doNotFitPlaced.empty());
}

TEST(CheckPlacement, RealFiles) {
    // The tillitis list groups its references; the mechanical parts are not
    // placed, and two connectors are placed without being listed.
    const List tillitis = ImportList("partslists/tillitis-tp1-bom.csv");
    // The double braces build a vector holding one PlacementFile.
    const PlacementCheckReport a =
        CheckAgainstPlacement(tillitis.table, PlacementCheckOptions{.refColumn = 0},
                              {{Read("pos/tillitis-tp1-top.pos")}});
    EXPECT_EQ(a.listOnly,
              (Cells{"FOOT1", "FOOT2", "FOOT3", "FOOT4", "SCREW1", "SCREW2", "SCREW3"}));
    EXPECT_EQ(a.placementOnly, (Cells{"J1", "J2"}));
    EXPECT_TRUE(a.duplicatesInList.empty());

    // Both sides of a board, against the same file's references: they agree.
    const std::vector<PlacementFile> sides = {Read("pos/mch2022-top-pos.csv"),
                                              Read("pos/mch2022-bottom-pos.csv")};
    // The list is built from the very references of both side files, so each placement has one
    // listed counterpart, 200 on each side.
    std::vector<std::string> refs;
    for (const PlacementFile& side : sides)
        for (const PlacementRecord& record : side.records)
            refs.push_back(record.reference);
    const List mch = ListOf(refs);
    const PlacementCheckReport b =
        CheckAgainstPlacement(mch.table, PlacementCheckOptions{.refColumn = 0}, sides);
    EXPECT_TRUE(b.Agrees()) << FormatPlacementCheckText(b);
    EXPECT_EQ(b.placements, 200u);
    EXPECT_EQ(b.listReferences, 200u);

    // The EasyEDA pair: UTF-16 on both sides, references in column 2.
    const List yawl = ImportList("partslists/yawl-easyeda-bom.csv");
    // References in this list are read from column 2, not column 0.
    const PlacementCheckReport c = CheckAgainstPlacement(
        yawl.table, PlacementCheckOptions{.refColumn = 2}, {{Read("pos/yawl-easyeda-pnp.csv")}});
    EXPECT_TRUE(c.listOnly.empty());
    EXPECT_EQ(c.listReferences, 30u);
}

TEST(CheckPlacement, EmptySidesAndNaturalOrder) {
    const List list = ListOf({"C10", "C2", "R1", "C1"});
    PlacementFile none;
    // An empty PlacementFile makes every list reference list-only.
    const PlacementCheckReport report =
        CheckAgainstPlacement(list.table, PlacementCheckOptions{.refColumn = 0}, {{none}});
    // The list-only references come back in natural order: C2 sorts before C10, and prefixes sort
    // before numbers.
    EXPECT_EQ(report.listOnly, (Cells{"C1", "C2", "C10", "R1"}));
    // A negative reference column other than the -1 used above is also rejected with EListError.
    EXPECT_THROW(
        (void)CheckAgainstPlacement(list.table, PlacementCheckOptions{.refColumn = -2}, {{none}}),
        EListError);
}

}  // namespace

namespace {

TEST(CheckPlacement, RangesWriteOutAtMostAMillionReferences) {
    // 100 ranges of 10,000 references each make the limit.
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        bool refused;
    };
    // Each range R1 to R10000 writes out 10,000 references, and 100 of them reach exactly
    // 1,000,000, which is allowed. Adding "C1-C2" exceeds the limit by 2.
    std::vector<std::string> atLimit;
    std::string inOneCell;
    for (int i = 0; i < 100; ++i) {
        // i / 26 and i % 26 give 100 distinct three-letter prefixes, from PAA for i = 0 to PDV for
        // i = 99 (99 / 26 = 3 gives D, 99 % 26 = 21 gives V).
        const std::string prefix{'P', static_cast<char>('A' + i / 26),
                                 static_cast<char>('A' + i % 26)};
        atLimit.push_back(prefix + "1-" + prefix + "10000");
        // The same 100 ranges packed into one cell still count toward the limit, so the limit
        // applies to the total written out, not to each cell.
        inOneCell += "R1-R10000 ";
    }
    std::vector<std::string> oneMore = atLimit;
    oneMore.push_back("C1-C2");
    const Case cases[] = {
        {"at the limit", atLimit, false},
        {"one range more", oneMore, true},
        {"over it in one cell", {inOneCell + "C1-C2"}, true},
        {"long ranges kept whole count nothing", std::vector<std::string>(200, "R0-R10000"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const List list = ListOf(c.cells);
        if (!c.refused) {
            EXPECT_NO_THROW(
                (void)CheckAgainstPlacement(list.table, PlacementCheckOptions{.refColumn = 0}, {}));
            continue;
        }
        try {
            (void)CheckAgainstPlacement(list.table, PlacementCheckOptions{.refColumn = 0}, {});
            ADD_FAILURE() << "not refused";
        } catch (const ETooLarge& error) {
            EXPECT_STREQ(error.what(), "The ranges write out more than 1000000 references");
        }
    }
}

TEST(CheckPlacement, ReferencesCraftedAgainstAFixedHashStillMatch) {
    // References a fixed hash would crowd into a few slots: in the list as
    // they are, in the file in capitals (and one of them twice).
    const std::vector<std::string> refs = tallovar::testing::KeysCrowdingAFixedHash(4096);
    const List list = ListOf(refs);
    PlacementFile file;
    for (const std::string& ref : refs) {
        std::string upper = ref;
        for (char& ch : upper)
            ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        PlacementRecord record;
        record.reference = upper;
        file.records.push_back(record);
    }
    // The first capitalised record is appended again, which gives exactly one reference twice in
    // the placements.
    file.records.push_back(file.records.front());
    const std::vector<PlacementFile> files{file};
    const PlacementCheckReport report =
        CheckAgainstPlacement(list.table, PlacementCheckOptions{.refColumn = 0}, files);
    EXPECT_TRUE(report.listOnly.empty());
    EXPECT_TRUE(report.placementOnly.empty());
    // The test expects one case difference for every reference, and the duplicate placement adds
    // none.
    EXPECT_EQ(report.caseDifferences.size(), refs.size());
    // The duplicate is reported once, under its placement spelling.
    EXPECT_EQ(report.duplicatesInPlacement,
              std::vector<std::string>{file.records.front().reference});
    EXPECT_EQ(report.listReferences, refs.size());
}

}  // namespace
