// Workbooks and other files that are no text: an .xlsx sheet read as the
// delimited import reads a CSV, any other ZIP, a PDF and other binary refused
// with a message naming what it is, and a hostile workbook refused within
// bounds.
#include "core/io/Workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

// TALLOVAR_TEST_DATA is joined to the literal at compile time, and every fixture path below is
// this folder plus a file name.
const std::string kWorkbooks = TALLOVAR_TEST_DATA "/fixtures/workbooks/";
using Rows = std::vector<std::vector<std::string>>;

// sheet is the text given to SheetChoice::Named, where empty means the default choice. rows are
// the leading table rows expected, compared only as wide as each row given. summary is the exact
// FormatImportSummary text.
struct SheetCase {
    const char* name;
    const char* sheet;
    Rows rows;
    std::string summary;
};

TEST(Workbook, TheChosenSheetIsReadAsText) {
    // The fifth column is empty in every row and still counts toward the 6 columns. Values such as
    // "TRUE" and "603" are compared as the text shown.
    const Rows bom = {{"Ref", "Qty", "Value", "Footprint", "", "Note"},
                      {"C1, C2, C3", "3", "100n", "0402", "", "Low ESR"},
                      {"R1, R2", "2", "10k", "603", "", "TRUE"},
                      {"J1", "1", "USB_C", "USB4105", "", "two lines"}};
    const std::string bomSummary =
        "Imported 4 rows and 6 columns (sheet 'BOM' of an Excel workbook, header row, 1 preamble "
        "line left out, 1 trailer line left out (Component Count:), 1 cell with a tab or line "
        "break joined)";
    // The workbook's sheets are Notes then BOM (see the Sheets check below). An empty name
    // therefore picks Notes, and "2" picks BOM by its 1-based position, just as the name "BOM"
    // does.
    const SheetCase cases[] = {
        {"TheFirstByDefault",
         "",
         {{"Only the BOM sheet holds parts"}},
         "Imported 1 row and 1 column (sheet 'Notes' of an Excel workbook, no header row)"},
        {"ByName", "BOM", bom, bomSummary},
        {"ByNumber", "2", bom, bomSummary},
    };
    // Each case uses a fresh table and summary, so nothing carries over between choices.
    for (const SheetCase& c : cases) {
        const DelimitedTextOptions options{.sheet = SheetChoice::Named(c.sheet)};
        CellTable table;
        ClearGrid(table);
        DelimitedTextSummary summary;
        // ImportDelimitedFile returns std::nullopt on success. ASSERT stops this test at the first
        // failed import, so the row checks never run on a half-filled table.
        ASSERT_EQ(ImportDelimitedFile(table, kWorkbooks + "bom.xlsx", options, summary),
                  std::nullopt)
            << c.name;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            // Sheet row r is compared with table row r + 1; table row 0 is not part of the
            // comparison.
            std::vector<std::string> cells = RowCells(table, static_cast<int>(r) + 1);
            // Resizing cuts extra cells or pads with empty strings, so trailing columns beyond the
            // expected row are ignored.
            cells.resize(c.rows[r].size());
            EXPECT_EQ(cells, c.rows[r]) << c.name << " row " << r + 1;
        }
        EXPECT_EQ(FormatImportSummary(summary), c.summary) << c.name;

        // The preview reads the same sheet the same way.
        const ImportPreview preview =
            ReadImportPreview(FileSample(kWorkbooks + "bom.xlsx"), options);
        EXPECT_EQ(preview.Rows, c.rows) << c.name;
        EXPECT_EQ(preview.Sheets, (std::vector<std::string>{"Notes", "BOM"}));
        EXPECT_EQ(FormatImportSummary(preview.Summary), c.summary) << c.name;
    }
}

// What is no parts list is refused, naming what it is, and changes nothing.
TEST(Workbook, WhatIsNoPartsListIsRefusedByName) {
    const TempFolder folder;
    const std::string bom = ReadBytes(kWorkbooks + "bom.xlsx");
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file of that name in the fixtures
        SheetChoice sheet;
        std::string message;
    };
    // A non-empty bytes field means the file is made in the temporary folder. Cut.xlsx is the
    // first half of bom.xlsx, and the other made files are only their leading bytes plus filler.
    const Case cases[] = {
        {"not-a-workbook.zip", "", {}, "The file is a ZIP archive, not a parts list"},
        {"NoSuchSheet", "", SheetChoice::Named("Parts"),
         "The workbook has no sheet 'Parts' (its sheets: Notes, BOM)"},
        {"bomb.xlsx", "", SheetChoice::Named("BOM"),
         "The file is an Excel workbook larger than 32 MiB once unpacked: too large to import"},
        {"Cut.xlsx",
         bom.substr(0, bom.size() / 2),
         {},
         "The file is a damaged ZIP archive, not a parts list"},
        {"Doc.pdf",
         "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n",
         {},
         "The file is a PDF, not a parts list: export the BOM as CSV or .xlsx"},
        {"Old.xls",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'),
         {},
         "The file is an old Office document (an .xls workbook?): save it as .xlsx or CSV to "
         "import it"},
        {"Picture.png",
         "\x89PNG\r\n\x1A\n....",
         {},
         "The file is a picture, an archive or a program, not a parts list"},
    };
    for (const Case& c : cases) {
        // NoSuchSheet reads the real bom.xlsx with a sheet name it lacks. Every other case without
        // bytes is a fixture file of its own name.
        std::string path =
            kWorkbooks + (std::string(c.name) == "NoSuchSheet" ? "bom.xlsx" : c.name);
        if (!c.bytes.empty()) {
            // Only the case's name is used as the file name, so the extension in the name goes
            // with the written bytes.
            path = folder / c.name;
            WriteBytes(path, c.bytes);
        }
        CellTable table;
        ClearGrid(table);
        // One cell is filled so that the state before the import is not an empty grid. This makes
        // a refused import that cleared the table show up in the comparison.
        table.SetCell(0, 1, "kept");
        const std::string before = TableState(table);
        DelimitedTextSummary summary;
        try {
            (void)ImportDelimitedFile(table, path, {.sheet = c.sheet}, summary);
            ADD_FAILURE() << c.name << " imported";
        } catch (const ENotAPartsList& error) {
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
        EXPECT_EQ(TableState(table), before) << c.name;
        // The window's preview refuses it as the import does.
        EXPECT_THROW((void)ReadImportPreview(FileSample(path), {.sheet = c.sheet}), ENotAPartsList)
            << c.name;
    }
}

// What the first bytes say; UTF-16 text stays text.
TEST(Workbook, KindsOfStarts) {
    // KindOfStart looks only at leading bytes. A UTF-16 start with NUL bytes still counts as text,
    // and so does empty input, so only the recognised starts lead to a refusal.
    EXPECT_EQ(KindOfStart("PK\x03\x04rest"), FileKind::Zip);
    EXPECT_EQ(KindOfStart("%PDF-1.4"), FileKind::Pdf);
    EXPECT_EQ(KindOfStart("Ref,Value\n"), FileKind::Text);
    EXPECT_EQ(KindOfStart(std::string("\xFF\xFER\0e\0f\0", 8)), FileKind::Text);  // UTF-16
    EXPECT_EQ(KindOfStart(""), FileKind::Text);
}

}  // namespace
