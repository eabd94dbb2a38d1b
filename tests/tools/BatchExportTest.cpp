// The export with choices end to end: real BOMs and placement files in, the
// houses' files out, read back by Python's csv module and by openpyxl.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"
#include "tests/support/Files.h"

using namespace tallovar::testing;
using Words = std::vector<std::string>;

namespace {

const std::string kData = TALLOVAR_TEST_DATA;

// Debian's python3 carries python3-openpyxl; another one first on the PATH
// may not.
std::string Python() {
    return Exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Reads a CSV export with Python's csv module: each row's cells joined by
// '|', the rows by '\n'.
BatchResult ReadCsv(const std::string& path) {
    // newline='' leaves line ends to the csv module, and utf-8-sig drops a leading byte-order mark
    // so it does not become part of the first heading.
    return RunProgram(Python(), {"-c",
                                 "import csv, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                 "    for row in csv.reader(f):\n"
                                 "        print('|'.join(row))\n",
                                 path});
}

// The same for a workbook with openpyxl, each cell as type:value, then
// whether row 1 is bold, the frozen cell and whether every column has a width.
BatchResult ReadWorkbook(const std::string& path) {
    // Each cell prints as the first letter of its Python type, such as s for str, i for int and f
    // for float, followed by its value; empty cells print as nothing. bold checks only the filled
    // cells of row 1, and widths fails if any column up to max_column has no width set.
    return RunProgram(
        Python(),
        {"-c",
         "import sys, openpyxl\n"
         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
         "for row in ws.iter_rows():\n"
         "    print('|'.join('' if c.value is None else type(c.value).__name__[0] + ':' +\n"
         "                   str(c.value) for c in row))\n"
         "print('bold', all(c.font.b for c in ws[1] if c.value is not None))\n"
         "print('frozen', ws.freeze_panes)\n"
         "print('widths', all(ws.column_dimensions[openpyxl.utils.get_column_letter(i)].width\n"
         "                    for i in range(1, ws.max_column + 1)))\n",
         path});
}

// The references of one column of a CSV read back, one by one.
std::multiset<std::string> References(const std::string& rows, std::size_t column) {
    std::multiset<std::string> refs;
    // Skips the headings line. Every line that print writes ends in '\n', so each find below finds
    // one.
    std::size_t at = rows.find('\n') + 1;  // past the headings
    while (at < rows.size()) {
        const std::size_t end = rows.find('\n', at);
        const std::string line = rows.substr(at, end - at);
        std::vector<std::string> cells;
        std::size_t from = 0;
        // Splits the line back into cells at each '|' that ReadCsv put between them.
        for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            cells.push_back(line.substr(from, bar - from));
        cells.push_back(line.substr(from));
        std::size_t piece = 0;
        // at() throws when a row is shorter than the asked column, which fails the test instead of
        // reading past the end.
        const std::string& cell = cells.at(column);
        // A cell holding several references separated by commas adds each one. The multiset keeps
        // duplicates, so a reference exported twice shows up twice and the comparison fails.
        for (std::size_t comma; (comma = cell.find(',', piece)) != std::string::npos;
             piece = comma + 1)
            refs.insert(cell.substr(piece, comma - piece));
        refs.insert(cell.substr(piece));
        at = end + 1;
    }
    return refs;
}

// Each test gets a fresh TempFolder, and PathOf names files inside it.
class BatchExport : public ::testing::Test {
  protected:
    [[nodiscard]] std::string PathOf(const std::string& name) const { return folder_ / name; }
    const TempFolder folder_;
};

}  // namespace

// A KiCad BOM and its top placement file in, JLCPCB's BOM and CPL out: every
// fitted part once in each, the fiducials left out and said so, the parts
// with no placement (feet, screws) named.
TEST_F(BatchExport, WholeFlowFromARealBomToJlcFiles) {
    const std::string bom = PathOf("bom.csv");
    const std::string cpl = PathOf("cpl.csv");
    // One run makes both files. The FID* exclusion is given once before the first export and holds
    // for both, while --preset and --placement given before the second export switch it to the
    // placement layout.
    const BatchResult r =
        RunBatch({"--header", "auto", "import-table", kData + "/partslists/tillitis-tp1-bom.csv",
                  "--exclude-refs", "FID*", "--preset", "jlc-bom", "export", bom, "--preset",
                  "jlc-cpl", "--placement", kData + "/pos/tillitis-tp1-top.pos", "export", cpl});
    ASSERT_EQ(r.status, 0) << r.err;
    // 10 rows holding the 22 fitted references listed below, with the three fiducials reported as
    // excluded.
    EXPECT_NE(r.err.find("Exported 10 rows. Excluded 3 references: FID1 FID2 FID3."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("7 parts have no placement and are left out: FOOT1 FOOT2 FOOT3 FOOT4 "
                         "SCREW1 SCREW2 SCREW3."),
              std::string::npos)
        << r.err;

    const BatchResult bomRows = ReadCsv(bom);
    // The skip comes only after the program's own messages have been checked, so a machine without
    // Python still tests them.
    if (bomRows.status == 127) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(bomRows.status, 0) << bomRows.err;
    EXPECT_EQ(bomRows.out.substr(0, bomRows.out.find('\n')),
              "Comment|Designator|Footprint|LCSC Part #");
    const std::multiset<std::string> fitted = {
        "F1",  "FOOT1", "FOOT2",  "FOOT3",  "FOOT4",  "J3",  "J4",  "Q1",
        "Q2",  "R7",    "R8",     "R11",    "R12",    "R13", "R14", "R15",
        "R16", "R17",   "SCREW1", "SCREW2", "SCREW3", "U2"};
    // Column 1 of the jlc-bom layout is Designator, the second heading above.
    EXPECT_EQ(References(bomRows.out, 1), fitted);

    const BatchResult cplRows = ReadCsv(cpl);
    ASSERT_EQ(cplRows.status, 0) << cplRows.err;
    // The placement file holds every fitted part except the seven feet and screws. Each of them
    // appears once in fitted, so each erase removes exactly one.
    std::multiset<std::string> placed = fitted;
    for (const char* mechanical :
         {"FOOT1", "FOOT2", "FOOT3", "FOOT4", "SCREW1", "SCREW2", "SCREW3"})
        placed.erase(mechanical);
    // In the placement layout Designator is column 0, and each placed part must appear exactly
    // once.
    EXPECT_EQ(References(cplRows.out, 0), placed);
    // Coordinates are written with an mm suffix, followed by the layer and the rotation.
    EXPECT_NE(cplRows.out.find("\nF1|41.5mm|79.5mm|Top|-90\n"), std::string::npos) << cplRows.out;
}

// EasyEDA's UTF-16 BOM and placement file: the LCSC numbers sit in a column
// named "Supplier Part", picked by name.
TEST_F(BatchExport, EasyEdaFilesWithAPickedColumn) {
    const std::string bom = PathOf("bom.xlsx");
    // The first --columns maps an output heading to an input column by its name, and the second
    // maps Designator to input column 2 by number. --sort-rows ref puts C1, C2 and C3 first in the
    // placement output written to standard output.
    const BatchResult r = RunBatch({"--ref",        "2",
                                    "--header",     "auto",
                                    "import-table", kData + "/partslists/yawl-easyeda-bom.csv",
                                    "--columns",    "LCSC Part #=Supplier Part",
                                    "--preset",     "jlc-bom",
                                    "export",       bom,
                                    "--columns",    "Designator=2",
                                    "--preset",     "jlc-cpl",
                                    "--placement",  kData + "/pos/yawl-easyeda-pnp.csv",
                                    "--sort-rows",  "ref",
                                    "export",       "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Output written to standard output uses commas and CR LF line ends.
    EXPECT_NE(r.out.find("Designator,Mid X,Mid Y,Layer,Rotation\r\nC1,-10.92mm,-8.64mm,Top,270\r\n"
                         "C2,3.18mm,4.45mm,Top,90\r\nC3,"),
              std::string::npos)
        << r.out;
    const BatchResult book = ReadWorkbook(bom);
    if (book.status == 127) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(book.status, 0) << book.err;
    // Every cell of the workbook is read back as a string, "1000uF" included.
    EXPECT_NE(book.out.find("s:Comment|s:Designator|s:Footprint|s:LCSC Part #\n"
                            "s:1000uF|s:C1|s:CAP-TH_BD8.0-P3.50-D0.6-FD|s:C10752\n"),
              std::string::npos)
        << book.out;
    // Row 1 is bold, panes are frozen at A2 so the headings stay visible, and every used column
    // has a width.
    EXPECT_NE(book.out.find("bold True\nfrozen A2\nwidths True\n"), std::string::npos) << book.out;
}

// Cells that need quoting, formulas and characters outside ASCII come back
// from Python's csv module and from openpyxl as they went in (formulas as
// text, with the apostrophe in CSV).
TEST_F(BatchExport, RoundTripsThroughCsvAndWorkbookReaders) {
    const std::string list = PathOf("list.tab");
    // Tab-separated with CR LF ends. The cells need care on the way out: two start with = or @,
    // one holds quotes and a comma, one has a leading zero, two are negative decimals, and some
    // hold bytes outside ASCII.
    WriteBytes(list,
               "Ref\tValue\tNote\tCount\r\n"
               "R1\t4.7k\t=1+2\t12\r\n"
               "C1\t100\xC2\xB5"
               "F\t\"quoted, with comma\"\t007\r\n"
               "\xCE\xA9"
               "1\t-3.3\t@SUM(A1)\t-2.5\r\n");
    const std::string csv = PathOf("out.csv");
    const std::string kept = PathOf("kept.csv");
    const std::string book = PathOf("out.xlsx");
    const std::string table = PathOf("table.xlsx");
    // --csv-formulas keep comes last, so only kept is written with the = and @ cells unguarded;
    // csv and the two workbooks are written before it.
    const BatchResult r =
        RunBatch({"--header", "yes", "open", list, "--csv-bom", "export", csv, "export", book,
                  "save-xlsx", table, "--csv-formulas", "keep", "export", kept});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadBytes(csv).starts_with("\xEF\xBB\xBFRef,"));

    const BatchResult rows = ReadCsv(csv);
    if (rows.status == 127) GTEST_SKIP() << "python3 is not installed";
    // The guard puts an apostrophe in front of cells starting with = or @. The quotes in the
    // tab-separated input are part of the cell text and come back as characters, and 007 keeps its
    // zero.
    EXPECT_EQ(rows.out,
              "Ref|Value|Note|Count\n"
              "R1|4.7k|'=1+2|12\n"
              "C1|100\xC2\xB5"
              "F|\"quoted, with comma\"|007\n"
              "\xCE\xA9"
              "1|-3.3|'@SUM(A1)|-2.5\n");
    EXPECT_EQ(ReadCsv(kept).out,
              "Ref|Value|Note|Count\n"
              "R1|4.7k|=1+2|12\n"
              "C1|100\xC2\xB5"
              "F|\"quoted, with comma\"|007\n"
              "\xCE\xA9"
              "1|-3.3|@SUM(A1)|-2.5\n");

    // In the workbook 12 becomes an int, and -3.3 and -2.5 become floats. 007 stays a string so
    // its zero survives, and the = and @ cells are plain strings with no apostrophe.
    const std::string expected =
        "s:Ref|s:Value|s:Note|s:Count\n"
        "s:R1|s:4.7k|s:=1+2|i:12\n"
        "s:C1|s:100\xC2\xB5"
        "F|s:\"quoted, with comma\"|s:007\n"
        "s:\xCE\xA9"
        "1|f:-3.3|s:@SUM(A1)|f:-2.5\n"
        "bold True\nfrozen A2\nwidths True\n";
    const BatchResult exported = ReadWorkbook(book);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, expected);
    // save-xlsx of the table must give exactly the same cells and formatting as export to a
    // workbook.
    EXPECT_EQ(ReadWorkbook(table).out, expected);
}

// Exclusions reach the collate and the placement check: listed as excluded,
// never as missing.
TEST_F(BatchExport, ExclusionsInBomAndCheckPlacement) {
    const std::string json = PathOf("check.json");
    // With the feet and screws excluded too, check-placement lists all ten references as excluded.
    const BatchResult check =
        RunBatch({"--header", "auto", "import-table", kData + "/partslists/tillitis-tp1-bom.csv",
                  "--exclude-refs", "FID*,FOOT*,SCREW*", "--report-json", json, "check-placement",
                  kData + "/pos/tillitis-tp1-top.pos"});
    EXPECT_NE(check.out.find("Excluded (10): FID1 FID2 FID3 FOOT1 FOOT2 FOOT3 FOOT4 SCREW1 "
                             "SCREW2 SCREW3\n"),
              std::string::npos)
        << check.out;
    // Without the exclusions, the seven feet and screws would be listed here, as the first test
    // shows they have no placement.
    EXPECT_EQ(check.out.find("In the list but in no placement file"), std::string::npos)
        << check.out;
    EXPECT_NE(ReadBytes(json).find(",\"excluded\":[\"FID1\",\"FID2\",\"FID3\",\"FOOT1\""),
              std::string::npos);

    // The pasted text has "TP2 R2" as one references cell. The exclusion takes TP2 out of it,
    // keeps R2 and counts TP2 among the 2 excluded.
    const BatchResult bom = RunBatch(
        {"--ref", "0", "--sort", "1", "--exclude-refs", "TP*", "paste", "-", "bom", "save", "-"},
        "R1\t1k\r\nTP1\tTP\r\nTP2 R2\t1k\r\n");
    ASSERT_EQ(bom.status, 0) << bom.err;
    EXPECT_NE(bom.err.find("\nExcluded 2 references: TP1 TP2"), std::string::npos) << bom.err;
    EXPECT_EQ(bom.out.find("TP"), std::string::npos) << bom.out;
}

TEST_F(BatchExport, RefusalsAndUsage) {
    struct Case {
        const char* name;
        Words words;
        int status;
        std::string err;
    };
    const std::string bom = kData + "/partslists/tillitis-tp1-bom.csv";
    // A bad option word exits 2 with the "tallovar-batch: " prefix; trouble found while running
    // exits 1 without the prefix. clear gives an empty table, so most cases need no input file.
    const Case cases[] = {
        {"unknown preset",
         {"--preset", "jlc", "clear", "export", "-"},
         2,
         "tallovar-batch: --preset needs jlc-bom|jlc-cpl|pcbway-bom|generic-cpl|order-list, not "
         "'jlc'\n"},
        {"malformed columns",
         {"--columns", "=3", "clear", "export", "-"},
         2,
         "tallovar-batch: --columns: a column needs a heading before '=', not '=3'\n"},
        {"row order",
         {"--sort-rows", "col:x", "clear", "export", "-"},
         2,
         "tallovar-batch: --sort-rows: the row order is ref, col:N, qty or input, not 'col:x'\n"},
        {"formulas",
         {"--csv-formulas", "drop", "clear", "export", "-"},
         2,
         "tallovar-batch: --csv-formulas needs guard|keep, not 'drop'\n"},
        {"option after the last command",
         {"clear", "export", "-", "--csv-bom"},
         2,
         "tallovar-batch: option --csv-bom after the last command changes nothing\n"},
        {"missing column",
         {"-q", "--header", "auto", "import-table", bom, "--preset", "jlc-cpl", "export", "-"},
         1,
         "The jlc-cpl export needs a column for \"Mid X\": no column header reads like PosX, Mid "
         "X, X. Name its column (for example \"Mid X=3\").\n"},
        {"not a placement file",
         {"-q", "clear", "--preset", "jlc-cpl", "--placement", bom, "export", "-"},
         1,
         "Not a placement file: " + bom + "\n"},
    };
    for (const Case& c : cases) {
        const BatchResult r = RunBatch(c.words);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.err.starts_with(c.err)) << c.name << ": " << r.err;
        // A refused run writes nothing to standard output, even though each case exports to "-".
        EXPECT_EQ(r.out, "") << c.name;
    }
}
