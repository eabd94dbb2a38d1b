/*
 * Tests CheckPlacementFiles, which reads each placement file it is given, compares a parts list
 * with all of them, and returns an outcome (a refusal or a summary text with counts) together with
 * the detailed report. Each test builds a one-column list with ListOf, writes placement files into
 * a temporary folder, and checks the result. The cases cover a refusal at a file that is not a
 * placement file, findings and counts gathered across several files, a zero-byte file taken as a
 * board side with no parts, and a path that cannot be opened, which throws.
 */
#include "core/placement/PlacementCheckFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "tests/support/Files.h"

using namespace tallovar;
using tallovar::testing::TempFolder;
using tallovar::testing::WriteBytes;

namespace {

// Row 0 is left empty because the row count is one more than the number of references. Each
// reference goes into column 0 from row 1 down, so {"R1", "C3"} gives three rows with R1 at row 1
// and C3 at row 2.
CellTable ListOf(const std::vector<std::string>& refs) {
    CellTable table;
    ClearGrid(table);
    table.SetRowCount(static_cast<int>(refs.size()) + 1);
    for (std::size_t i = 0; i < refs.size(); ++i)
        table.SetCell(0, static_cast<int>(i) + 1, refs[i]);
    table.SetLastCol(1);
    return table;
}

// A header comment line, two top-side parts (R1 and U9) and an end line; every test that uses it
// expects it to read as a placement file.
const char* const kTop =
    "# Ref Val Package PosX PosY Rot Side\n"
    "R1 10k R_0603 1.0 2.0 0 top\n"
    "U9 MCU QFN 3.0 4.0 0 top\n"
    "## End\n";

// Every file is read before the check; the first that is no placement file
// refuses it, whatever comes after.
TEST(CheckPlacementFiles, RefusesAtTheFirstFileThatIsNoPlacementFile) {
    const TempFolder folder;
    const std::string top = folder / "top.pos";
    const std::string notes = folder / "notes.csv";
    WriteBytes(top, kTop);
    WriteBytes(notes, "Name,Comment\nboard,first run\n");
    // The list holds R1, which top.pos places, yet the summary must stay empty: a refusal from any
    // file stops the whole check.
    const CellTable list = ListOf({"R1"});
    const std::vector<std::string> paths{top, notes};
    const PlacementCheckResult result =
        CheckPlacementFiles(list, PlacementCheckOptions{.refColumn = 0}, paths);
    // The refusal names the offending path, which here is the second file, not the first one read.
    EXPECT_EQ(result.outcome.refusal, "Not a placement file: " + notes);
    EXPECT_TRUE(result.outcome.summary.empty());
}

TEST(CheckPlacementFiles, ComparesTheListWithAllFilesAndCountsTheSides) {
    const TempFolder folder;
    const std::string top = folder / "top.pos";
    const std::string bottom = folder / "bottom.pos";
    WriteBytes(top, kTop);
    // The bottom file has header lines and no parts. R1 therefore matches, C3 is only in the list,
    // and U9 is only in the placements.
    WriteBytes(bottom, "### Footprint positions ###\n## Unit = mm\n## End\n");
    const CellTable list = ListOf({"R1", "C3"});
    const std::vector<std::string> paths{top, bottom};
    const PlacementCheckResult result =
        CheckPlacementFiles(list, PlacementCheckOptions{.refColumn = 0}, paths);
    ASSERT_EQ(result.outcome.refusal, std::nullopt);
    EXPECT_EQ(result.report.listOnly, std::vector<std::string>{"C3"});
    EXPECT_EQ(result.report.placementOnly, std::vector<std::string>{"U9"});
    EXPECT_EQ(result.outcome.Count("listOnly"), 1);
    EXPECT_EQ(result.outcome.Count("placementOnly"), 1);
    // The summary is exactly the formatted report, so the outcome text and the report cannot
    // disagree.
    EXPECT_EQ(result.outcome.summary, FormatPlacementCheckText(result.report));
}

// EAGLE writes a file of no bytes for a side without parts: it is named in
// the report and the check goes on with the other files.
TEST(CheckPlacementFiles, AnEmptyFileIsABoardSideWithNoParts) {
    const TempFolder folder;
    const std::string top = folder / "PnP_board_front.txt";
    const std::string bottom = folder / "PnP_board_back.txt";
    // This file has no header line; each line starts with the reference, and both parts are on the
    // front side.
    WriteBytes(top, "R1 1.0 2.0 0 10k R0603\nU9 3 4 0 MCU QFN\n");
    WriteBytes(bottom, "");
    const CellTable list = ListOf({"R1", "U9"});
    const std::vector<std::string> paths{top, bottom};
    const PlacementCheckResult result =
        CheckPlacementFiles(list, PlacementCheckOptions{.refColumn = 0}, paths);
    ASSERT_EQ(result.outcome.refusal, std::nullopt);
    EXPECT_EQ(result.report.filesWithoutParts, std::vector<std::string>{bottom});
    EXPECT_TRUE(result.report.Agrees());
    // Two list references (R1 and U9) are checked against two placements, and the file count of 2
    // includes the empty back file.
    EXPECT_EQ(result.outcome.summary,
              "Checked 2 references of the list against 2 placements in 2 files.\n"
              "Files without parts (a board side with none) (1): " +
                  bottom +
                  "\n"
                  "The list and the placement files agree.\n");
}

TEST(CheckPlacementFiles, AFileThatCannotBeReadIsAnError) {
    const CellTable list = ListOf({"R1"});
    // An unreadable path throws EFOpenError instead of giving a refusal string as a non-placement
    // file does.
    const std::vector<std::string> paths{"/nonexistent/top.pos"};
    EXPECT_THROW((void)CheckPlacementFiles(list, PlacementCheckOptions{.refColumn = 0}, paths),
                 EFOpenError);
}

}  // namespace
