// Where the imported table starts and ends: the header found below a long
// title block or named by its line, the trailer after the last blank line,
// and a second table, as the summary names them; and the flows users run on
// such files, import then bom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

// Every fixture name is appended to this path, so it must end with the slash.
const std::string kFixtures = TALLOVAR_TEST_DATA "/fixtures/";
using Rows = std::vector<std::vector<std::string>>;

// Gives the layout tests the whole text of a fixture, which is fed to ReadDelimitedText directly.
std::string Fixture(const char* name) {
    return ReadWholeFile(kFixtures + name);
}

// ---------------------------------------------------------------------------
// The table's end.

struct SectionCase {
    // Becomes the test's name through the instantiation lambda and PrintTo, so it may hold only
    // letters and digits.
    const char* name;
    std::string text;
    DelimitedTextOptions options;
    std::size_t rows;  // rows imported, the header row included
    // Lines counted as trailer and left out; zero when the trailer is kept or none is found.
    std::size_t trailerRows;
    // True when the summary reports a second table, whether it was left out or chosen with table =
    // 2.
    bool secondTable;
    std::string summaryPart;  // a piece of the summary line
};
// gtest prints a failing case by its name rather than by the bytes of its text and options.
void PrintTo(const SectionCase& c, std::ostream* out) {
    *out << c.name;
}

// A header and three rows, all of three fields. The cases append a blank line and a tail to it,
// and the tail is judged against this three-field shape.
const std::string kGrouped = "Ref,Qty,Value\nR1 R2,2,10k\nC1,1,100n\nC2 C3,2,1u\n";

// In the first case the 4 table lines, a blank line and 3 statistics lines give 4 rows and 3
// trailer rows, and the summary names the first trailer line. With Keep, the 4 + 2 lines give 6
// rows, so the blank line adds no row.
const SectionCase kSectionCases[] = {
    {"StatisticsAfterABlankLineAreATrailer",
     kGrouped + "\nStatistics:\nComponent Count:,5\nNumber of PCBs:,1\n",
     {},
     4,
     3,
     false,
     "3 trailer lines left out (Statistics:)"},
    {"KeptWhenAsked",
     kGrouped + "\nStatistics:\nComponent Count:,5\n",
     {.trailer = TrailerChoice::Keep},
     6,
     0,
     false,
     "Imported 6 rows"},
    {"PartsAfterABlankLineStay", kGrouped + "\nR9,1,4k7\n", {}, 5, 0, false, "Imported 5 rows"},
    {"ALastRowOfTheTablesShapeStays",
     kGrouped + "\nJ1 J2,2,USB\n",
     {},
     5,
     0,
     false,
     "Imported 5 rows"},
    {"NoBlankLineNoTrailer", kGrouped + "Component Count:,5\n", {}, 5, 0, false, "Imported 5 rows"},
    {"BlocksBeforeTheLastAreRows",
     kGrouped + "\nTotal:,5\n\nR9,1,4k7\n",
     {},
     6,
     0,
     false,
     "Imported 6 rows"},
    {"AOneRowTableHasNoShapeToJudgeBy",
     "Ref,Qty\nR1,1\n\nNote:,x\n",
     {},
     3,
     0,
     false,
     "Imported 3 rows"},
    {"ASecondTitledTableIsLeftOut",
     "Ref,Value\nC1,100n\nC2,100n\nR1,10k\n\nCollated Components:\n\nItem,Qty,Refs,Value\n"
     "1,2,\"C1, C2\",100n\n2,1,R1,10k\n",
     {},
     4,
     0,
     true,
     "a second table (Collated Components:) of 3 rows left out"},
    {"TheSecondTableWhenChosen",
     "Ref,Value\nC1,100n\nC2,100n\nR1,10k\n\nCollated Components:\nItem,Qty,Refs,Value\n"
     "1,2,\"C1, C2\",100n\n2,1,R1,10k\n",
     {.table = 2},
     3,
     0,
     true,
     "the second table (Collated Components:), the first of 4 rows left out"},
    {"ARepeatedHeaderWithoutATitleGoesOn",
     "Ref,Qty,Value\nR1,1,10k\nR2,1,1k\n\nRef,Qty,Value\nC1,1,100n\nC2,1,1u\n",
     {},
     6,
     0,
     false,
     "Imported 6 rows"},
};

class Sections : public ::testing::TestWithParam<SectionCase> {};

// Each case checks the row count, both section fields and a piece of the formatted summary. A
// header row must be found in every case, including when the second table is chosen.
TEST_P(Sections, LeaveOutWhatIsNoPartOfTheTable) {
    const SectionCase& c = GetParam();
    const DelimitedTextResult result = ReadDelimitedText(c.text, c.options);
    EXPECT_EQ(result.rows.size(), c.rows);
    EXPECT_EQ(result.summary.sections.trailerRows, c.trailerRows);
    EXPECT_EQ(result.summary.sections.secondTable, c.secondTable);
    const std::string line = FormatImportSummary(result.summary);
    // The piece is searched for rather than matched whole because the summary also names the
    // delimiter, encoding and column count; the full line is printed on failure.
    EXPECT_NE(line.find(c.summaryPart), std::string::npos) << line;
    EXPECT_TRUE(result.summary.plan.headerRow) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, Sections, ::testing::ValuesIn(kSectionCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Asking for table 2 when the text holds one table must return the refusal and change no cell.
TEST(Sections, TheSecondTableRefusedWhereThereIsNone) {
    CellTable table;
    ClearGrid(table);
    // Snapshot taken after ClearGrid and compared after the refused import.
    const std::string before = TableState(table);
    DelimitedTextSummary summary;
    EXPECT_EQ(ImportDelimitedText(table, kGrouped, {.table = 2}, summary),
              "The text holds no second table");
    EXPECT_EQ(TableState(table), before);
}

// A block held after a blank line is bounded: a long one goes on as rows.
TEST(Sections, ALongBlockAfterABlankLineIsRows) {
    // 1000 rows of the table's own three-field shape follow the blank line, numbered R100 to
    // R1099.
    std::string text = kGrouped + "\n";
    for (int i = 0; i < 1000; ++i)
        text.append("R").append(std::to_string(100 + i)).append(",1,10k\n");
    const DelimitedTextResult result = ReadDelimitedText(text, {});
    // 4 lines of kGrouped plus 1000 gives 1004: the blank line adds no row and nothing is dropped
    // as a trailer.
    EXPECT_EQ(result.rows.size(), 1004u);
    // 100 + 999 = 1099, so the block was read to its very end.
    EXPECT_EQ(result.rows.back(), (std::vector<std::string>{"R1099", "1", "10k"}));
}

// ---------------------------------------------------------------------------
// The table's start.

TEST(HeaderLine, NamedByItsLine) {
    const std::string text = "Title\n\nBoard,rev B,2024\nRef,Value\nR1,10k\n";
    struct Case {
        int line;
        std::size_t preamble;
        std::string first;
    };
    // Line 2 is blank: the header is the next line that is not.
    for (const Case& c :
         {Case{1, 0, "Title"}, Case{2, 1, "Board"}, Case{3, 1, "Board"}, Case{4, 2, "Ref"}}) {
        const DelimitedTextResult result = ReadDelimitedText(text, {.headerLine = c.line});
        EXPECT_EQ(result.summary.plan.preambleLines, c.preamble) << c.line;
        EXPECT_TRUE(result.summary.plan.headerRow) << c.line;
        EXPECT_EQ(result.rows.front().front(), c.first) << c.line;
    }
    CellTable table;
    ClearGrid(table);
    DelimitedTextSummary summary;
    EXPECT_EQ(ImportDelimitedText(table, text, {.headerLine = 9}, summary),
              "The text has no line 9 to take the header from");
    // A quoted cell across lines counts its lines.
    const DelimitedTextResult quoted =
        ReadDelimitedText("\"two\nlines\",x\nRef,Value\nR1,10k\n", {.headerLine = 3});
    EXPECT_EQ(quoted.rows.front().front(), "Ref");
}

// ---------------------------------------------------------------------------
// Real layouts: fixtures written as the tools write them.

struct LayoutCase {
    const char* file;
    DelimitedTextOptions options;
    std::size_t rows;
    std::size_t preamble;
    // Compared only as far as both lists reach; most cases give just the header.
    Rows firstRows;
    std::string summary;
};

TEST(Layouts, ReadAsTheToolMeantThem) {
    const LayoutCase cases[] = {
        {"kibom-statistics.csv",
         {},
         11,
         0,
         {{"Row", "Description", "Part", "References", "Value", "Footprint", "Quantity Per PCB",
           "Status", "Datasheet"}},
         "Imported 11 rows and 9 columns (comma, UTF-8, header row, 6 trailer lines left out "
         "(Statistics:))"},
        {"kicad-grouped-two-tables.csv",
         {},
         14,
         5,
         {{"Ref", "Value", "Footprint", "Datasheet", "Manufacturer", "Vendor"},
          {"C1", "100n", "Capacitor_SMD:C_0402_1005Metric", "~", "", ""}},
         "Imported 14 rows and 6 columns (comma, UTF-8, header row, 5 preamble lines left out, a "
         "second table (Collated Components:) of 6 rows left out)"},
        {"kicad-grouped-two-tables.csv",
         {.table = 2},
         6,
         5,
         {{"Item", "Qty", "Reference(s)", "Value", "LibPart", "Footprint", "Datasheet",
           "Manufacturer", "Vendor"},
          {"1", "6", "C1, C2, C3, C4, C5, C6", "100n", "Device:C",
           "Capacitor_SMD:C_0402_1005Metric", "~", "", ""}},
         "Imported 6 rows and 9 columns (comma, UTF-8, header row, 5 preamble lines left out, the "
         "second table (Collated Components:), the first of 14 rows left out)"},
        {"cost-sheet.csv",
         {},
         11,
         18,
         {{"Item", "Qty", "Reference", "Value", "Footprint", "Manufacturer", "MPN", "Supplier",
           "Unit price", "Ext. price"}},
         "Imported 11 rows and 10 columns (comma, UTF-8, header row, 18 preamble lines left "
         "out)"},
    };
    for (const LayoutCase& c : cases) {
        const DelimitedTextResult result = ReadDelimitedText(Fixture(c.file), c.options);
        EXPECT_EQ(result.rows.size(), c.rows) << c.file;
        EXPECT_EQ(result.summary.plan.preambleLines, c.preamble) << c.file;
        // Bounded by both sizes, so a short result fails at the size check rather than reading
        // past its end.
        for (std::size_t r = 0; r < c.firstRows.size() && r < result.rows.size(); ++r)
            EXPECT_EQ(result.rows[r], c.firstRows[r]) << c.file << " row " << r;
        // The whole summary is compared exactly, naming the preamble, trailer and second-table
        // counts.
        EXPECT_EQ(FormatImportSummary(result.summary), c.summary) << c.file;
    }
}

// The preview makes the same choices: the window shows what the import does.
TEST(Layouts, ThePreviewSaysWhatTheImportLeavesOut) {
    for (const char* file : {"kibom-statistics.csv", "kicad-grouped-two-tables.csv"}) {
        // The preview reads a FileSample of the file, while the import reads its whole text; for
        // these fixtures both must leave out the same sections and give the same rows.
        const ImportPreview preview = ReadImportPreview(FileSample(kFixtures + file), {});
        const DelimitedTextResult read = ReadDelimitedText(Fixture(file), {});
        // Sections are compared with == inside EXPECT_TRUE, so a failure prints only the file
        // name.
        EXPECT_TRUE(preview.Summary.sections == read.summary.sections) << file;
        EXPECT_EQ(preview.Rows, read.rows) << file;
    }
}

// ---------------------------------------------------------------------------
// Import, then bom: statistics rows and the other table count no parts.

CollateReport ImportThenBom(const char* file, const DelimitedTextOptions& import, int ref,
                            int key) {
    // Imports the fixture into a cleared grid, then collates keyed on column key with references
    // in column ref; both steps must report no error.
    CellTable table;
    ClearGrid(table);
    DelimitedTextSummary summary;
    EXPECT_EQ(ImportDelimitedFile(table, kFixtures + file, import, summary), std::nullopt);
    CollateOptions options{.keyColumns = {key}, .refColumn = ref};
    // A cell listing several references counts as that many parts.
    options.splitReferences = ReferenceSplit::Yes;
    CollateReport report;
    EXPECT_EQ(CollateWithOptions(table, options, report), std::nullopt);
    return report;
}

TEST(ImportThenBom, CountsThePartsTheFileSays) {
    // 27 parts in 10 groups, as the statistics say.
    const CollateReport kibom = ImportThenBom("kibom-statistics.csv", {}, 3, 4);
    EXPECT_EQ(kibom.parts, 27);
    EXPECT_EQ(kibom.groups, 10);
    EXPECT_TRUE(kibom.rowsWithoutKeyOrReference.empty());

    // Kept, the statistics rows hold neither key nor reference: left out of
    // the groups, and reported.
    const CollateReport kept =
        ImportThenBom("kibom-statistics.csv", {.trailer = TrailerChoice::Keep}, 3, 4);
    EXPECT_EQ(kept.parts, 27);
    EXPECT_EQ(kept.groups, 10);
    // The 6 kept rows match the 6 trailer lines the layout summary reports as left out.
    EXPECT_EQ(kept.rowsWithoutKeyOrReference.size(), 6u);

    // The parts one per line: 6 of 100n, not 7 with the grouped row's.
    const CollateReport grouped = ImportThenBom("kicad-grouped-two-tables.csv", {}, 0, 1);
    EXPECT_EQ(grouped.parts, 13);
    EXPECT_EQ(grouped.groups, 5);
}

}  // namespace
