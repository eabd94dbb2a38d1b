// The export with choices: each option as a table of cases on a small list,
// each preset, the refusals, and the cells a spreadsheet would run.

#include "core/export/Export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/export/ExportFile.h"
#include "core/export/SpreadsheetCells.h"
#include "core/placement/PlacementCheck.h"

using namespace tallovar;

namespace {

// Rows of tab-separated cells from data row 1; the first is the header row
// when header is set.
CellTable TableOf(const std::vector<std::string>& lines, bool header = true) {
    // Row 0 stays empty and data starts at row 1, so the row count is one more than the number of
    // lines.
    CellTable table;
    ClearGrid(table);
    table.SetRowCount(static_cast<int>(lines.size()) + 1);
    int widest = 0;
    for (std::size_t r = 0; r < lines.size(); ++r) {
        int c = 0;
        std::size_t at = 0;
        while (true) {
            // On the last cell find returns npos, and tab - at then exceeds the remaining length,
            // so substr takes the rest of the line. For example, "a\tb" gives "a" and "b", and
            // "\t" gives two empty cells.
            const std::size_t tab = lines[r].find('\t', at);
            table.SetCell(c, static_cast<int>(r) + 1, lines[r].substr(at, tab - at));
            ++c;
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        // The widest line's cell count becomes the last column, so a shorter line leaves its
        // missing cells unset.
        widest = std::max(widest, c);
    }
    table.SetLastCol(widest);
    table.SetFirstRowIsHeader(header);
    return table;
}

// Appends text, after sep unless out is empty.
void Join(std::string& out, char sep, std::string_view text) {
    // No separator goes before the first piece, so "a", "b" joined with '/' gives "a/b" and no
    // leading '/'.
    if (!out.empty()) out += sep;
    out.append(text);
}

// The export as CSV with '|' between cells and '/' between rows, for cases
// that read at a glance.
std::string Rows(const CellTable& table, const ExportOptions& options) {
    // The report is filled but discarded here. Tests that read it call RunExport themselves.
    std::string out;
    ExportReport report;
    const auto refused = RunExport(
        table, options,
        [&](std::span<const std::string_view> row) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) line += '|';
                line.append(row[c]);
            }
            Join(out, '/', line);
        },
        report);
    // A refusal replaces all output with its message, so a case can expect either rows or the
    // reason in one string.
    return refused ? "refused: " + *refused : out;
}

// The references mix spaces and commas, two order-code cells are blank, and TP2 has neither code,
// so splitting, exclusion and empty cells all show up in the presets.
const std::vector<std::string> kBom = {
    "Ref\tValue\tFootprint\tMPN\tLCSC Part\tQty",
    "R10 R2\t10k\tR_0603\tRC0603-10K\tC25804\t2",
    "C1,C3,TP1\t100n\tC_0402\t\tC1525\t3",
    "U1\tMCU\tQFN-32\tSTM32\tC8734\t1",
    "TP2\tTestPoint\tTP_1mm\t\t\t1",
};

// The shape shows that rule 1 is a constant after "==" and that rule 0 reads a column by number or
// by source name. Spaces around '=' are trimmed, a bare number gives an empty heading, and a
// constant keeps everything after the first "==", so "a=b" survives.
TEST(ExportColumns, ParsedFromTheirList) {
    struct Case {
        const char* text;
        const char* shape;  // heading:rule:column:source per column
    };
    const Case cases[] = {
        {"Comment=2,Designator=1", "Comment:0:2:|Designator:0:1:|"},
        {"Comment = Value", "Comment:0:-1:Value|"},
        {"Layer==Top", "Layer:1:-1:Top|"},
        {"Value", "Value:0:-1:Value|"},
        {"4", ":0:4:|"},
        {"Note==a=b", "Note:1:-1:a=b|"},
    };
    for (const Case& c : cases) {
        std::string shape;
        for (const ExportColumn& column : ParseExportColumns(c.text))
            shape += column.heading + ":" + std::to_string(static_cast<int>(column.rule)) + ":" +
                     std::to_string(column.column) + ":" + column.source + "|";
        EXPECT_EQ(shape, c.shape) << c.text;
    }
    // An empty list, a missing heading, an empty source, a negative or oversized column number,
    // and empty entries between commas are each refused.
    for (const char* bad : {"", "=3", "A=", "A=-1", "A=99999999", ","})
        EXPECT_THROW((void)ParseExportColumns(bad), std::invalid_argument) << bad;
}

TEST(Export, ColumnsChosenOrderedRenamedAndConstant) {
    const CellTable table = TableOf(kBom);
    struct Case {
        const char* name;
        const char* columns;
        const char* rows;
    };
    const Case cases[] = {
        {"by number, reordered", "Part=1,Designator=0",
         "Part|Designator/10k|R10 R2/100n|C1,C3,TP1/MCU|U1/TestPoint|TP2"},
        {"by header name, any case or punctuation", "V=value,Order Code=lcsc_part",
         "V|Order Code/10k|C25804/100n|C1525/MCU|C8734/TestPoint|"},
        {"a constant", "Ref=0,Layer==Top", "Ref|Layer/R10 R2|Top/C1,C3,TP1|Top/U1|Top/TP2|Top"},
        {"a name alone keeps it", "Footprint", "Footprint/R_0603/C_0402/QFN-32/TP_1mm"},
        {"a column past the table is empty", "X=40", "X////"},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        options.columns = ParseExportColumns(c.columns);
        EXPECT_EQ(Rows(table, options), c.rows) << c.name;
    }
    // With no columns chosen, every column is exported. Without a header row, the headings are
    // made up as "Column 0", "Column 1".
    ExportOptions all;
    EXPECT_EQ(Rows(TableOf({"R1\t1k", "R2\t2k"}, false), all), "Column 0|Column 1/R1|1k/R2|2k");
}

// "ref" orders rows by the reference cell, C1 before R10 before TP2 before U1. "qty" puts the
// largest quantity first (3, 2, 1, 1), and the two rows of 1 keep their input order, U1 before
// TP2.
TEST(Export, RowOrder) {
    const CellTable table = TableOf(kBom);
    struct Case {
        const char* order;
        const char* rows;
    };
    const Case cases[] = {
        {"input", "Ref/R10 R2/C1,C3,TP1/U1/TP2"},
        {"ref", "Ref/C1,C3,TP1/R10 R2/TP2/U1"},
        {"col:1", "Ref/R10 R2/C1,C3,TP1/U1/TP2"},  // 10k before 100n
        {"qty", "Ref/C1,C3,TP1/R10 R2/U1/TP2"},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        options.columns = ParseExportColumns("Ref=0");
        ParseRowOrder(c.order, options);
        EXPECT_EQ(Rows(table, options), c.rows) << c.order;
    }
    ExportOptions options;
    // Order names are exact and case-sensitive: "reference" and "QTY" are refused, as are a
    // missing, negative or non-numeric column after "col:".
    for (const char* bad : {"", "col:", "col:-1", "col:x", "reference", "QTY"})
        EXPECT_THROW(ParseRowOrder(bad, options), std::invalid_argument) << bad;
}

// "R1-R5" is read as a range of five references. Each output row repeats the value beside its
// share: with 2 per row, five references give rows of 2, 2 and 1. The row of empty cells never
// produces an output row.
TEST(Export, ReferencesSplitOverRowsOfAtMostN) {
    const CellTable table = TableOf({"Ref\tValue", "R1-R5\t1k", "C1\t1u", "\t"}, true);
    struct Case {
        int perRow;
        const char* rows;
    };
    const Case cases[] = {
        {0, "Ref|Value/R1, R2, R3, R4, R5|1k/C1|1u"},
        {2, "Ref|Value/R1, R2|1k/R3, R4|1k/R5|1k/C1|1u"},
        {5, "Ref|Value/R1, R2, R3, R4, R5|1k/C1|1u"},
        {1, "Ref|Value/R1|1k/R2|1k/R3|1k/R4|1k/R5|1k/C1|1u"},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        options.columns = ParseExportColumns("Ref=0,Value=1");
        options.referencesPerRow = c.perRow;
        // Without a split or an exclusion the cell stays as written.
        if (c.perRow == 0) options.exclude = ReferencePatterns("nothing");
        EXPECT_EQ(Rows(table, options), c.rows) << c.perRow;
    }
}

// References that are kept are rewritten joined by ", ". A row whose references are all excluded
// is dropped, as TP2's row is. The report lists the excluded references in table order, so U1
// comes before TP2.
TEST(Export, ExclusionsByPatternAreReportedNotLost) {
    const CellTable table = TableOf(kBom);
    struct Case {
        const char* patterns;
        const char* rows;
        const char* excluded;
    };
    const Case cases[] = {
        {"TP*", "Ref/R10, R2/C1, C3/U1", "TP1 TP2"},
        {"tp?,u*", "Ref/R10, R2/C1, C3", "TP1 U1 TP2"},
        {"R1", "Ref/R10, R2/C1, C3, TP1/U1/TP2", ""},
        {"*", "Ref", "R10 R2 C1 C3 TP1 U1 TP2"},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        options.columns = ParseExportColumns("Ref=0");
        options.exclude = ReferencePatterns(c.patterns);
        std::string rows;
        ExportReport report;
        // RunExport returns an empty optional when it refuses nothing, which is why a refusal
        // message makes the assertion fail.
        ASSERT_FALSE(RunExport(
            table, options, [&](std::span<const std::string_view> row) { Join(rows, '/', row[0]); },
            report));
        std::string excluded;
        for (const std::string& ref : report.excluded)
            Join(excluded, ' ', ref);
        EXPECT_EQ(rows, c.rows) << c.patterns;
        EXPECT_EQ(excluded, c.excluded) << c.patterns;
    }
}

// '*' matches any run of characters, including none, and '?' matches exactly one. The whole text
// must match, letters compare without case, and an empty glob matches only empty text.
TEST(Export, GlobsMatchWithoutCase) {
    struct Case {
        const char* glob;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"TP*", "tp12", true}, {"TP*", "TP", true},  {"TP*", "ATP1", false}, {"H*", "H1", true},
        {"H?", "H12", false},  {"*1", "FID1", true}, {"F*D*", "FID1", true}, {"", "", true},
        {"", "R1", false},     {"**", "R1", true},   {"R?*0", "R10", true},  {"R1", "R10", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobMatches(c.glob, c.text), c.matches) << c.glob << " " << c.text;
}

// jlc-bom joins references with bare commas. pcbway-bom numbers items from 1 and leaves
// Manufacturer and Type blank, because no header fits them. order-list uses the MPN as the part
// number, falls back to value and footprint when the MPN is blank, and joins references with
// spaces.
TEST(ExportPresets, EachOnASmallTable) {
    const CellTable table = TableOf(kBom);
    struct Case {
        const char* preset;
        const char* rows;
    };
    const Case cases[] = {
        {"jlc-bom",
         "Comment|Designator|Footprint|LCSC Part #/10k|R10,R2|R_0603|C25804/"
         "100n|C1,C3,TP1|C_0402|C1525/MCU|U1|QFN-32|C8734/TestPoint|TP2|TP_1mm|"},
        {"pcbway-bom",
         "Item #|Designator|Qty|Manufacturer|Mfg Part #|Description/Value|Package/Footprint|Type/"
         "1|R10,R2|2||RC0603-10K|10k|R_0603|/2|C1,C3,TP1|3|||100n|C_0402|/"
         "3|U1|1||STM32|MCU|QFN-32|/4|TP2|1|||TestPoint|TP_1mm|"},
        {"order-list",
         "Part Number|Quantity|Customer Reference/RC0603-10K|2|R10 R2/100n C_0402|3|C1 C3 TP1/"
         "STM32|1|U1/TestPoint TP_1mm|1|TP2"},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        options.preset = c.preset;
        EXPECT_EQ(Rows(table, options), c.rows) << c.preset;
    }
}

// "RC-10K" and "rc-10k" merge without case into three references. 3 × 10 boards is 30, and 10%
// spares gives 33. C1 has no MPN and there is no footprint column, so its part number is the value
// "1u": 1 × 10 plus 10% gives 11.
TEST(ExportPresets, OrderListSumsPartNumbersForTheBoards) {
    const CellTable table =
        TableOf({"Ref\tMPN\tValue", "R1 R2\tRC-10K\t10k", "R7\trc-10k\t10k", "C1\t\t1u"});
    ExportOptions options;
    options.preset = "order-list";
    options.boards = 10;
    options.sparesPercent = 10;
    EXPECT_EQ(Rows(table, options),
              "Part Number|Quantity|Customer Reference/RC-10K|33|R1 R2 R7/1u|11|C1");
}

// jlc-cpl writes lengths with "mm", so "10in" becomes 254mm. "top" and "B.Cu" become Top and
// Bottom. The SOT-23 offset turns 90 into 270, while -90 is written as it stands. R2 has no
// position, so it gets no row and is reported as not placed.
TEST(ExportPresets, PlacementFromTheTableOrFromFiles) {
    const CellTable placed =
        TableOf({"Designator\tPackage\tPosX\tPosY\tRot\tSide", "R1\tSOT-23\t1.5\t-2\t90\ttop",
                 "R2\tR_0603\t\t\t\t", "R3\tSOT-23-5\t10in\t0\t-90\tB.Cu"});
    ExportOptions options;
    options.preset = "jlc-cpl";
    options.rotationOffsets = ParseRotationOffsets("SOT-23=180");
    ExportReport report;
    std::string rows;
    // Unlike Rows, this lambda ends every row with '/', so the expected text has a trailing slash.
    ASSERT_FALSE(RunExport(
        placed, options,
        [&](std::span<const std::string_view> row) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) rows += '|';
                rows.append(row[c]);
            }
            rows += '/';
        },
        report));
    // The offset applies to the footprint it names, not to SOT-23-5.
    EXPECT_EQ(rows,
              "Designator|Mid X|Mid Y|Layer|Rotation/R1|1.5mm|-2mm|Top|270/"
              "R3|254mm|0mm|Bottom|-90/");
    EXPECT_EQ(report.notPlaced, std::vector<std::string>{"R2"});

    // The positions come from the placement text by reference. "R1 R2" is split into one row per
    // reference, in list order even though the file gives R2 first. Numbers are rewritten ("3.0"
    // becomes 3), and the side is capitalised.
    const CellTable list = TableOf({"Ref\tValue", "R1 R2\t1k", "FID1\t", "R3\t2k"});
    options.preset = "generic-cpl";
    options.exclude = ReferencePatterns("FID*");
    options.placements.push_back(
        ReadPlacementText("# Ref Val Package PosX PosY Rot Side\nR2 1k R 3.0 4.0 45 bottom\n"
                          "R1 1k R 1.0 2.0 0 top\nFID1 x x 0 0 0 top\nJ9 x x 0 0 0 top\n",
                          "top.pos"));
    EXPECT_EQ(Rows(list, options), "Designator|X|Y|Rotation|Side/R1|1|2|0|Top/R2|3|4|45|Bottom");
    ExportReport fileReport;
    // A second run, discarding its rows, is needed to read the report. R3 is in the list but in no
    // file.
    ASSERT_FALSE(RunExport(
        list, options, [](std::span<const std::string_view>) {}, fileReport));
    EXPECT_EQ(fileReport.notPlaced, std::vector<std::string>{"R3"});
    EXPECT_EQ(fileReport.placementsNotInList, 1u);  // J9; FID1 is excluded
}

// "Pkg" is not among the footprint header names, so the preset refuses and lists the names it
// would accept. Naming the header in a column choice fills the role. Naming a header that no
// column has is refused with its own message.
TEST(ExportPresets, MissingColumnIsNamedAndAChoiceFillsIt) {
    const CellTable table = TableOf({"Ref\tValue\tPkg", "R1\t1k\tR_0603"});
    ExportOptions options;
    options.preset = "jlc-bom";
    EXPECT_EQ(Rows(table, options),
              "refused: The jlc-bom export needs a column for \"Footprint\": no column header "
              "reads like Footprint, Package, Pattern. Name its column (for example "
              "\"Footprint=3\").");
    options.columns = ParseExportColumns("Footprint=Pkg");
    EXPECT_EQ(Rows(table, options), "Comment|Designator|Footprint|LCSC Part #/1k|R1|R_0603|");
    options.columns = ParseExportColumns("Footprint=Package");
    EXPECT_EQ(Rows(table, options),
              "refused: The jlc-bom export needs a column for \"Footprint\": no column is named "
              "\"Package\". Name its column (for example \"Footprint=3\").");

    const CellTable bare = TableOf({"R1\t1k"}, false);
    // With the choice cleared and no header row, the refusal says so instead of listing header
    // names.
    options.columns.clear();
    EXPECT_NE(Rows(bare, options).find("the table has no header row"), std::string::npos);
    options.preset = "no-such";
    // An unknown preset is refused with the list of known names.
    EXPECT_TRUE(
        Rows(table, options).starts_with("refused: No export preset named \"no-such\" (jlc-bom|"));
}

// A negative rank means the header does not fit the role. "Manufacturer" alone is not read as a
// part number, and "Value" is not read as a reference.
TEST(ExportPresets, HeaderNamesOfEachRole) {
    struct Case {
        ColumnRole role;
        const char* header;
        bool matches;
    };
    const Case cases[] = {
        {ColumnRole::Lcsc, "LCSC", true},
        {ColumnRole::Lcsc, "LCSC Part #", true},
        {ColumnRole::Lcsc, "JLCPCB Part", true},
        {ColumnRole::Lcsc, "lcsc_part_number", true},
        {ColumnRole::Mpn, "MPN", true},
        {ColumnRole::Mpn, "Manufacturer_Part_Number", true},
        {ColumnRole::Mpn, "Mfr. Part #", true},
        {ColumnRole::Mpn, "Manufacturer", false},
        {ColumnRole::Footprint, "Package", true},
        {ColumnRole::X, "Center-X(mm)", true},
        {ColumnRole::X, "Mid X", true},
        {ColumnRole::Side, "Layer", true},
        {ColumnRole::Value, "Comment", true},
        {ColumnRole::Quantity, "Qnty", true},
        {ColumnRole::Reference, "Value", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoleRank(c.role, c.header) >= 0, c.matches) << c.header;
}

// A cell counts as a formula when it starts with '=', '+', '-', '@', a tab or a carriage return,
// unless it reads as a signed number, with or without "mm", "%" or an exponent. A lone "-" and
// "--1" still count. Guard puts a single quote before a formula cell, and Keep leaves every cell
// unchanged.
TEST(SpreadsheetCells, FormulasGuardedNumbersKept) {
    struct Case {
        const char* cell;
        bool formula;
    };
    const Case cases[] = {
        {"=1+2", true},     {"+SUM(A1)", true}, {"-2+3", true},   {"@cmd", true},
        {"\tx", true},      {"\rx", true},      {"-12.5", false}, {"+5", false},
        {"-12.5mm", false}, {"-5%", false},     {"-", true},      {"10k", false},
        {"R1", false},      {"", false},        {"-1e5", false},  {"--1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikeFormula(c.cell), c.formula) << c.cell;
        const auto guarded = GuardedCell(c.cell, FormulaCells::Guard);
        EXPECT_EQ(guarded.has_value(), c.formula) << c.cell;
        if (guarded) {
            std::string expected = "'";
            expected += c.cell;
            EXPECT_EQ(*guarded, expected);
        }
        EXPECT_FALSE(GuardedCell(c.cell, FormulaCells::Keep)) << c.cell;
    }
}

// A cell is written as a number only if printing the number gives back the same text. Leading
// zeros, trailing zeros, a '+', an exponent, a bare leading or trailing dot, a leading space and a
// sixteen-digit integer are all refused.
TEST(SpreadsheetCells, WorkbookNumbersOnlyWhereTheTextStaysTheSame) {
    struct Case {
        const char* cell;
        bool number;
    };
    const Case cases[] = {
        {"1", true},    {"-2.5", true},  {"0.1", true}, {"0", true},
        {"007", false}, {"1.50", false}, {"+1", false}, {"1e3", false},
        {"10k", false}, {"1.", false},   {".5", false}, {"1234567890123456", false},
        {"", false},    {" 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkbookNumber(c.cell).has_value(), c.number) << c.cell;
}

// The UTF-8 byte order mark comes first and rows end in CRLF. A cell holding quotes is wrapped in
// quotes with the inner ones doubled, and the guard quote goes inside that wrapping. "-3.3" reads
// as a number, so it is left alone.
TEST(ExportFile, CsvGuardAndByteOrderMark) {
    const CellTable table = TableOf({"Ref\tNote", "R1\t=HYPERLINK(\"x\")", "R2\t-3.3"});
    ExportOptions options;
    std::string out;
    ExportReport report;
    SpreadsheetOptions sheet;
    sheet.byteOrderMark = true;
    ASSERT_FALSE(WriteExportCsv(
        table, options, sheet, [&](std::string_view b) { out += b; }, report));
    EXPECT_EQ(out, "\xEF\xBB\xBFRef,Note\r\nR1,\"'=HYPERLINK(\"\"x\"\")\"\r\nR2,-3.3\r\n");
    out.clear();
    // The same report is reused across both writes. Only the separator and the formula handling
    // differ in the output.
    sheet = SpreadsheetOptions{.separator = CsvSeparator::Semicolon,
                               .byteOrderMark = false,
                               .formulas = FormulaCells::Keep};
    ASSERT_FALSE(WriteExportCsv(
        table, options, sheet, [&](std::string_view b) { out += b; }, report));
    EXPECT_EQ(out, "Ref;Note\r\nR1;\"=HYPERLINK(\"\"x\"\")\"\r\nR2;-3.3\r\n");
}

// The lone byte 0xB5 is not valid UTF-8, so it is taken as Windows-1252 and re-encoded as a
// two-byte UTF-8 sequence. The report counts one converted cell.
TEST(ExportFile, NotUtf8CellsAreReadAsWindows1252) {
    const CellTable table = TableOf({"Ref\tValue",
                                     "R1\t10 \xB5"
                                     "F"});
    ExportReport report;
    EXPECT_EQ(Rows(table, ExportOptions{}),
              "Ref|Value/R1|10 \xC2\xB5"
              "F");
    ASSERT_FALSE(RunExport(
        table, ExportOptions{}, [](auto) {}, report));
    EXPECT_EQ(report.cellsConverted, 1u);
}

// RemoveExcludedReferences edits the table in place through column 0. "R1, TP1" keeps only R1, and
// the range TP2-TP3 expands to two excluded references. Once every reference on a row is excluded,
// all of that row's cells are emptied.
TEST(ExcludedReferences, LeftOutOfTheTableForTheCollateAndTheCheck) {
    CellTable table = TableOf({"Ref\tValue", "R1, TP1\t1k", "TP2-TP3\tTP", "R2\t2k"});
    const auto excluded = RemoveExcludedReferences(table, 0, ReferencePatterns("TP*"));
    EXPECT_EQ(excluded, (std::vector<std::string>{"TP1", "TP2", "TP3"}));
    EXPECT_EQ(table.Cell(0, 2), "R1");
    EXPECT_EQ(table.Cell(0, 3), "");
    EXPECT_EQ(table.Cell(1, 3), "");
    EXPECT_EQ(table.Cell(0, 4), "R2");
    EXPECT_EQ(ExcludedReferencesNote(excluded), "Excluded 3 references: TP1 TP2 TP3");

    // The check drops excluded references from both the list and the placement file. It reports
    // them sorted and each only once, although FID1 appears in both. R1 matches its placement, so
    // the check agrees.
    const CellTable list = TableOf({"Ref", "R1 TP1", "FID1"});
    PlacementCheckOptions options;
    options.exclude = ReferencePatterns("TP*,FID*");
    const PlacementFile file = ReadPlacementText(
        "# Ref Val Package PosX PosY Rot Side\nR1 1k R 1 2 0 top\nFID1 x x 0 0 0 top\n"
        "FID2 x x 0 0 0 top\n",
        "top.pos");
    const PlacementCheckReport report =
        CheckAgainstPlacement(list, options, std::span<const PlacementFile>(&file, 1));
    EXPECT_TRUE(report.Agrees());
    EXPECT_EQ(report.excluded, (std::vector<std::string>{"FID1", "FID2", "TP1"}));
    EXPECT_NE(FormatPlacementCheckText(report).find("Excluded (3): FID1 FID2 TP1\n"),
              std::string::npos);
}

}  // namespace
