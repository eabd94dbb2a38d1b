// Whole command flows on real parts lists and module-position files from
// public hardware projects: open or paste, import the positions, collate, then
// save or copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/collate/Collate.h"
#include "core/io/CopyText.h"
#include "core/io/FileIO.h"
#include "core/io/PasteImport.h"
#include "core/io/TabFile.h"
#include "core/placement/ModulePositions.h"
#include "core/table/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

// The folder of sample files, given to the build as TALLOVAR_TEST_DATA; every sample path below is
// relative to it.
const std::string kSamples = TALLOVAR_TEST_DATA;
// Each missing reference follows this prefix after a space of its own, which is why the expected
// messages have a space right after the colon.
const std::string kNotFound = "Some items in the file were not found: ";

// The window's table after start-up.
struct Window {
    CellTable table;
    // ClearGrid puts the table in its start-up state before anything is opened.
    Window() { ClearGrid(table); }

    // An ASSERT here returns only from Open, not from the test, so the test's own checks still run
    // after a failed load.
    void Open(const std::string& sample) {
        ASSERT_EQ(LoadTabFile(table, kSamples + "/" + sample), std::nullopt);
    }
    std::optional<std::string> ImportPositions(const std::string& sample,
                                               const ColumnOptions& options) {
        return ImportModulePositionFile(table, kSamples + "/" + sample, options);
    }
};

// Joins the cells of columns from to to, both included, with "|" between them, so four empty cells
// read "|||".
std::string Cells(const CellTable& table, int row, int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c)
        text += table.Cell(c, row) + (c < to ? "|" : "");
    return text;
}

}  // namespace

TEST(ImportFlow, Ulx3sOpenImportCollateSaveAndCopy) {
    Window window;
    window.Open("partslists/ulx3s-bottom-pos.tab");
    ASSERT_EQ(window.table.LastCol(), 7);
    ASSERT_EQ(window.table.RowCount(), 144);

    // 19 references of this board revision are not in the older parts list.
    EXPECT_EQ(
        window.ImportPositions("pos/ulx3s-bottom.pos", ColumnOptions{.CompRefIndex = 0}),
        kNotFound + " C56 C57 C58 C60 C61 C63 C64 C65 C66 C67 C68 C69 C70 C71 C72 D29 D30 L4 L5");
    EXPECT_EQ(RowLine(window.table, 2),
              "BAT1\tCR1225\tKeystone_3000_1x12mm-CoinCell\t2.775000\t0.250000\t180.000000\t"
              "bottom\t\tBAT1\t70.4850\t6.3500\tbottom");
    EXPECT_EQ(window.table.ColCount(), 30);

    // Collating by reference column 0 and sort column 1 shrinks 144 rows to 36; each group's first
    // cell counts its references, 13 for the thirteen 22uF capacitors of row 3.
    ASSERT_EQ(Collate(window.table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}),
              std::nullopt);
    EXPECT_EQ(window.table.RowCount(), 36);
    EXPECT_EQ(window.table.LastCol(), 12);
    EXPECT_EQ(RowLine(window.table, 1), "1\tRef\tVal\tPackage\tPosX\tPosY\tRot\tSide");
    EXPECT_EQ(RowLine(window.table, 3),
              "13\tC1 C3 C4 C5 C7 C8 C9 C11 C12 C15 C21 C54 C55\t22uF\tC_0805_2012Metric\t"
              "0.378091\t1.194291\t0.000000\tbottom\t \tC1\t9.8035\t39.4350\tbottom");

    const TempFolder folder;
    const std::string path = folder / "bom.tab";
    // The 36-row table saves as 35 CRLF-ended lines, and the search starting with "\r\n" finds the
    // 17-capacitor group at the start of a line other than the first.
    SaveTabFile(window.table, path);
    const std::string saved = ReadBytes(path);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 35);
    EXPECT_NE(saved.find("\r\n17\tC25 C26 C27 C28 C29 C30 C31 C32 C33 C34 C35 C48 C49 C50 C51 "
                         "C52 C53\t22nF\tC_0603_1608Metric\t"),
              std::string::npos);

    // The rectangle takes columns 0 to 2 of rows 2 and 3, which copy as six cells with tabs
    // between them and CRLF after each row.
    window.table.SetSelection(GridRect{0, 2, 2, 3});
    EXPECT_EQ(CopyText(window.table),
              "1\tBAT1\tCR1225\r\n13\tC1 C3 C4 C5 C7 C8 C9 C11 C12 C15 C21 C54 C55\t22uF\r\n");
}

TEST(ImportFlow, PasteIisiEthernetImportCollateCopy) {
    Window window;
    const std::string clipboard =
        ReadWholeFile(kSamples + "/partslists/iisisethernet-IIsiSEthernet.tab");
    ASSERT_EQ(PasteImport(window.table, clipboard, 1, false, 1), std::nullopt);
    EXPECT_EQ(window.table.RowCount(), 25);
    EXPECT_EQ(window.table.LastCol(), 5);

    // The parts list joins its references with commas, so only single
    // references are found.
    EXPECT_EQ(window.ImportPositions("pos/iisisethernet-top.pos", ColumnOptions{.CompRefIndex = 0}),
              kNotFound +
                  " C1 C2 C3 C4 C5 C6 C7 C8 C17 C18 C19 C20 C21 C22 C23 C24 C25 C26 C27 C28 C29 "
                  "C30 C31 C32 C33 C34 R1 R4 R5 R7 R8 R9 R10 R11 R12 R13 R15 R16 S1 S2 S3");
    // Position cells start one column past LastCol: LastCol 5 gives reference, X, Y and side in
    // columns 6 to 9.
    EXPECT_EQ(Cells(window.table, 10, 6, 9), "J1|0.0000|0.0000|top");
    EXPECT_EQ(Cells(window.table, 9, 6, 9), "J3|-111.2750|10.7606|top");

    ASSERT_EQ(Collate(window.table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}),
              std::nullopt);
    EXPECT_EQ(window.table.RowCount(), 25);  // every part number differs
    EXPECT_EQ(window.table.LastCol(), 10);

    // A single selected cell copies every data row, every column.
    const std::optional<std::string> copied = CopyText(window.table);
    ASSERT_TRUE(copied);
    // 24 line ends for the 24 data rows, and 29 tabs on each because all 30 grid columns are
    // copied, empty ones included.
    EXPECT_EQ(std::count(copied->begin(), copied->end(), '\n'), 24);
    EXPECT_EQ(std::count(copied->begin(), copied->end(), '\t'), 24 * 29);
    // The empty cells within this row come out as a single space each.
    EXPECT_NE(copied->find("\r\n1\tJ1\t650906-5\t1\thttps://www.lcsc.com/product-detail/"
                           "Mezzanine-Connectors-Board-to-Board_TE-Connectivity-650906-5_"
                           "C3652939.html\t \t \tJ1\t0.0000\t0.0000\ttop\t \t"),
              std::string::npos);
}

TEST(ImportFlow, TillitisImportSkipsWhatTheCriteriaMark) {
    Window window;
    window.Open("partslists/tillitis-tp1-bom.tab");
    ASSERT_EQ(window.table.LastCol(), 9);
    // The criteria are written "any/NOT critical" while the skipped rows read "Any/not critical",
    // so the skip ignores letter case.
    const auto message = window.ImportPositions("pos/tillitis-tp1-top.pos",
                                                ColumnOptions{.CompRefIndex = 0,
                                                              .SortIndex = 2,
                                                              .DoSkip = true,
                                                              .SkipIndex = 5,
                                                              .Criteria = "any/NOT critical"});
    // The list joins grouped references in one cell ("R7,R8"), so no row holds
    // R7 alone and it is reported like the fiducials.
    EXPECT_EQ(message, kNotFound + " FID1 FID2 FID3 J1 J2 R7 R8 R11 R12 R13 R14 R15 R16 R17");
    // LastCol 9 puts each found part's reference, X, Y and side in columns 10 to 13.
    EXPECT_EQ(Cells(window.table, 7, 10, 13), "F1|41.5000|79.5000|top");
    EXPECT_EQ(Cells(window.table, 11, 10, 13), "J4|18.2500|21.7500|top");
    EXPECT_EQ(Cells(window.table, 17, 10, 13), "U2|22.5000|61.0000|top");
    // The rows of R7,R8 and R11..R17 are "Any/not critical" and get nothing.
    EXPECT_EQ(Cells(window.table, 14, 10, 13), "|||");
    EXPECT_EQ(Cells(window.table, 15, 10, 13), "|||");
}

TEST(ImportFlow, ValuesWithSpacesGivePiecesOfTheValue) {
    Window window;
    window.Open("fixtures/values-with-spaces.tab");
    ASSERT_EQ(window.table.LastCol(), 2);
    EXPECT_EQ(
        window.ImportPositions("fixtures/values-with-spaces.pos", ColumnOptions{.CompRefIndex = 0}),
        kNotFound + " R9");
    // The cells between the reference and X vary by row, three for C3, two for D1 and none for U1,
    // so the coordinates sit in no fixed column.
    EXPECT_EQ(Cells(window.table, 1, 3, 9), "C3|X5R,|0402|C_0402|2.3250|3.4500|bottom");
    EXPECT_EQ(Cells(window.table, 2, 3, 8), "D1|0402|LED_0402|10.4750|8.2500|bottom");
    EXPECT_EQ(Cells(window.table, 3, 3, 6), "U1|6.5750|4.7500|bottom");
    // The import leaves the grid at 30 columns, as in the ulx3s flow.
    EXPECT_EQ(window.table.ColCount(), 30);
}

TEST(ImportFlow, HeaderOnlyPositionFilesSayTheyHoldNoPositions) {
    Window window;
    window.Open("partslists/ulx3s-bottom-pos.tab");
    // The snapshot lets the check after the loop show that a refused import changed nothing in the
    // table.
    const std::string before = TableState(window.table);
    for (const char* sample : {"fixtures/header-only-v4.pos", "fixtures/header-only-v6.pos"}) {
        try {
            (void)window.ImportPositions(sample, ColumnOptions{.CompRefIndex = 0});
            // Reached only if nothing was thrown; an exception of another type escapes and fails
            // the test.
            ADD_FAILURE() << "no error for " << sample;
        } catch (const ENoPositions& error) {
            EXPECT_EQ(std::string(error.what()), "No positions in " + kSamples + "/" + sample);
        }
    }
    EXPECT_EQ(TableState(window.table), before);
}
