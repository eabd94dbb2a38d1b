/*
 * Drives Collate over tables built by TableWithRows and checks what it leaves. Each kept group
 * becomes one row with its quantity in front, its references joined with spaces, and the rest of
 * its first row's cells. Parameterized cases pin down grouping, skipping, blank cells and
 * out-of-range column options. Single tests cover the tidy-up of sizes, selection and headings,
 * refusals that leave the table untouched, collating twice, line breaks in cells and a result
 * bigger than memory. Counts reported through CommandOutcome, the header row and a 120,000-row
 * loaded file are checked last.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/collate/Collate.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::TableState;
using tallovar::testing::TableWithRows;
using tallovar::testing::TempFolder;
using tallovar::testing::WriteBytes;
using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;

namespace {

// Lines are the expected RowLine of each row after the heading row. lastCol and colCountAfter are
// what the table reports once Collate is done.
struct CollateCase {
    const char* name;
    int colCount;
    Rows rows;
    ColumnOptions options;
    Lines lines;  // RowLine of every data row afterwards
    int lastCol;
    int colCountAfter;
};

void PrintTo(const CollateCase& c, std::ostream* os) {
    *os << c.name;
}

// Row 0 is the heading row, so the data lines start at row 1.
Lines DataLines(const CellTable& table) {
    Lines lines;
    for (int r = 1; r < table.RowCount(); ++r)
        lines.push_back(RowLine(table, r));
    return lines;
}

class CollateCases : public ::testing::TestWithParam<CollateCase> {};

TEST_P(CollateCases, GivesTheBillOfMaterials) {
    const CollateCase& c = GetParam();
    CellTable table = TableWithRows(c.colCount, c.rows);
    // A returned message means Collate refused, so the case stops before reading the table.
    ASSERT_EQ(Collate(table, c.options), std::nullopt);
    EXPECT_EQ(DataLines(table), c.lines);
    EXPECT_EQ(table.LastCol(), c.lastCol);
    EXPECT_EQ(table.ColCount(), c.colCountAfter);
}

// C = 0, S = 1, skipping rows whose column 2 holds NF.
const ColumnOptions kSkipNf{
    .CompRefIndex = 0, .SortIndex = 1, .DoSkip = true, .SkipIndex = 2, .Criteria = "NF"};

// Worked traces: with kSkipNf, R2 is dropped and R3's '10K' folds into R1's '10k', giving "2 R1
// R3". The skip test is exact, so 'nf', 'NF ' and ' NF' stay and only R4 goes. An empty criteria
// skips rows whose marker is empty. A blank key keeps a row with no quantity. A 3-column table
// grows to 4 when its last column has text but not when it holds a blank.
INSTANTIATE_TEST_SUITE_P(
    Collate, CollateCases,
    ::testing::Values(
        CollateCase{"SkipsGroupsAndCounts",
                    30,
                    {{"R1", "10k"}, {"R2", "10k", "NF"}, {"C1", "100n"}, {"R3", "10K"}},
                    kSkipNf,
                    {"2\tR1 R3\t10k", "1\tC1\t100n"},
                    2,
                    30},
        CollateCase{"EmptyCellsComeBackAsASpace",
                    30,
                    {{"R5", "", "22k"}, {"R6", "", "47k"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 2},
                    {"1\tR5\t \t22k", "1\tR6\t \t47k"},
                    3,
                    30},
        CollateCase{"TheSkipTestIsExact",
                    30,
                    {{"R1", "a", "nf"}, {"R2", "b", "NF "}, {"R3", "c", " NF"}, {"R4", "d", "NF"}},
                    kSkipNf,
                    {"1\tR1\ta\tnf", "1\tR2\tb\tNF", "1\tR3\tc\t NF"},
                    3,
                    30},
        CollateCase{"OnlyTheLastRowMatches",
                    30,
                    {{"R1", "1", "x"}, {"R2", "2", "x"}, {"R3", "3", "NF"}},
                    kSkipNf,
                    {"1\tR1\t1\tx", "1\tR2\t2\tx"},
                    3,
                    30},
        CollateCase{"MatchingRowsInSuccession",
                    30,
                    {{"R1", "1", "NF"}, {"R2", "2", "NF"}, {"R3", "3", "x"}, {"R4", "4", "x"}},
                    kSkipNf,
                    {"1\tR3\t3\tx", "1\tR4\t4\tx"},
                    3,
                    30},
        CollateCase{
            "AnEmptyCriteriaSkipsEmptyMarkers",
            30,
            {{"R1", "1"}, {"R2", "2", "x"}, {"R3", "3"}, {"R4", "4", "y"}},
            ColumnOptions{
                .CompRefIndex = 0, .SortIndex = 1, .DoSkip = true, .SkipIndex = 2, .Criteria = ""},
            {"1\tR2\t2\tx", "1\tR4\t4\ty"},
            3,
            30},
        CollateCase{"KeysIgnoreBlanksAndAsciiCase",
                    30,
                    {{"R1", "10k"}, {"R2", " 10k"}, {"R3", "10K"}, {"C1", "100n"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"3\tR1 R2 R3\t10k", "1\tC1\t100n"},
                    2,
                    30},
        CollateCase{"OnlyAsciiLettersFold",
                    30,
                    {{"R1", "\xe9"}, {"R2", "\xc9"}, {"R3", "\xe9"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"2\tR1 R3\t\xe9", "1\tR2\t\xc9"},
                    2,
                    30},
        CollateCase{"AnEmptyFirstReferenceKeepsItsSpace",
                    30,
                    {{"", "10k"}, {"R2", "10k"}, {"C1", "100n"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"2\t R2\t10k", "1\tC1\t100n"},
                    2,
                    30},
        CollateCase{"AnEmptyLaterReferenceKeepsItsSpace",
                    30,
                    {{"R1", "10k"}, {"", "10k"}, {"C1", "100n"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"2\tR1 \t10k", "1\tC1\t100n"},
                    2,
                    30},
        CollateCase{"RowsWithABlankKeyStayWithoutQuantity",
                    30,
                    {{"R1", "10k"}, {"note", " ", "x"}, {"R3", "10k"}, {"", ""}, {"C1", "100n"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"2\tR1 R3\t10k", "\tnote\t \tx", "1\tC1\t100n"},
                    3,
                    30},
        CollateCase{"LaterRowsJoinWhereverTheyStand",
                    30,
                    {{"R1", "a"}, {"R2", "b"}, {"R3", "a"}, {"R4", "b"}, {"R5", "a"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"3\tR1 R3 R5\ta", "2\tR2 R4\tb"},
                    2,
                    30},
        CollateCase{"TheLastColumnGetsRoomToMoveInto",
                    3,
                    {{"10k", "x", "R1"}, {"10k", "y", "R2"}, {"22k", "z", "R3"}},
                    ColumnOptions{.CompRefIndex = 2, .SortIndex = 0},
                    {"2\t10k\tx\tR1 R2", "1\t22k\tz\tR3"},
                    3,
                    4},
        CollateCase{"KeysInTheLastColumnAreKept",
                    3,
                    {{"R1", "x", "10k"}, {"R2", "y", "10k"}, {"R3", "z", "22k"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 2},
                    {"2\tR1 R2\tx\t10k", "1\tR3\tz\t22k"},
                    3,
                    4},
        CollateCase{"ABlankLastColumnAddsNoColumn",
                    3,
                    {{"R1", "10k", " "}, {"R2", "10k"}, {"R3", "22k"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
                    {"2\tR1 R2\t10k", "1\tR3\t22k"},
                    2,
                    3},
        CollateCase{"ReferencesAndKeysInOneColumn",
                    30,
                    {{"a"}, {"A "}, {"a a"}, {"a"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 0},
                    {"3\ta A  a", "1\ta a"},
                    1,
                    30},
        CollateCase{"AReferenceColumnOutsideTheTableJoinsNothing",
                    30,
                    {{"R1", "10k"}, {"R2", "10k"}, {"C1", "100n"}},
                    ColumnOptions{.CompRefIndex = 40, .SortIndex = 1},
                    {"2\tR1\t10k", "1\tC1\t100n"},
                    2,
                    30},
        CollateCase{"ASortColumnOutsideTheTableMakesNoGroup",
                    30,
                    {{"R1", "10k"}, {"R2", "10k"}},
                    ColumnOptions{.CompRefIndex = 0, .SortIndex = 35},
                    {"\tR1\t10k", "\tR2\t10k"},
                    2,
                    30},
        CollateCase{"ASkipColumnOutsideTheTableMatchesOnlyEmptyCriteria",
                    30,
                    {{"R1", "10k"}, {"R2", "22k"}, {"R3", "47k"}},
                    ColumnOptions{.CompRefIndex = 0,
                                  .SortIndex = 1,
                                  .DoSkip = true,
                                  .SkipIndex = 35,
                                  .Criteria = "NF"},
                    {"1\tR1\t10k", "1\tR2\t22k", "1\tR3\t47k"},
                    2,
                    30},
        CollateCase{"ANegativeSkipColumnReadsEmpty",
                    30,
                    {{"R1", "10k"}, {"R2", "22k"}, {"R3", "47k"}},
                    ColumnOptions{.CompRefIndex = 0,
                                  .SortIndex = 1,
                                  .DoSkip = true,
                                  .SkipIndex = -3,
                                  .Criteria = "NF"},
                    {"1\tR1\t10k", "1\tR2\t22k", "1\tR3\t47k"},
                    2,
                    30},
        CollateCase{"ANegativeReferenceColumnWithoutMergeCompletes",
                    30,
                    {{"R1", "10k"}, {"R2", "22k"}},
                    ColumnOptions{.CompRefIndex = -1, .SortIndex = 1},
                    {"1\tR1\t10k", "1\tR2\t22k"},
                    2,
                    30}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

TEST(Collate, LeavesATidyTable) {
    CellTable table =
        TableWithRows(30, {{"R1", "10k"}, {"R2", "10k", "NF"}, {"C1", "100n"}, {"R3", "10K"}});
    // Row 1 is later expected back at 24, while the heading row's 30 and column 4's width of 100
    // are kept.
    table.SetRowHeight(1, 80);
    table.SetRowHeight(0, 30);
    table.SetColWidth(4, 100);
    // Selection and last column are replaced, so these values show that Collate does not keep
    // them.
    table.SetSelection(GridRect{1, 1, 3, 3});
    table.SetLastCol(9);
    ASSERT_EQ(Collate(table, kSkipNf), std::nullopt);
    // The heading row plus two groups: 10k with R1 R3, and 100n.
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(0, 0), "");
    // The heading row numbers the columns from column 1: column 5 reads 4 and column 29 reads 28,
    // while column 0 stays empty.
    EXPECT_EQ(table.Cell(5, 0), "4");
    EXPECT_EQ(table.Cell(29, 0), "28");
    // Every unused cell of a kept row holds a space, not an empty string.
    for (int c = 3; c < 30; ++c) {
        EXPECT_EQ(table.Cell(c, 1), " ") << c;
        EXPECT_EQ(table.Cell(c, 2), " ") << c;
    }
    EXPECT_EQ(table.RowHeight(0), 30);
    EXPECT_EQ(table.RowHeight(1), 24);
    EXPECT_EQ(table.ColWidth(4), 100);
    // The selection ends on the first cell of the first data row.
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
    // Quantity, reference and key give a last column of 2, not the 9 set above.
    EXPECT_EQ(table.LastCol(), 2);
}

TEST(Collate, AStoppedCollateChangesNothing) {
    struct Case {
        const char* name;
        Rows rows;
        ColumnOptions options;
        std::string report;
    };
    // EverythingMerges leaves one line because '10k' and '10K' fold together. A negative skip
    // column reads empty, so with an empty criteria every row is skipped. A negative reference
    // column with rows to merge throws, while the parameterized case without a merge completes.
    const Case cases[] = {
        {"OneRow",
         {{"R1", "10k"}},
         ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
         "Can't sort less than two lines"},
        {"AllButOneSkipped",
         {{"R1", "10k", "NF"}, {"R2", "1", "NF"}, {"R3", "2"}},
         kSkipNf,
         "Can't sort less than two lines"},
        {"EveryMarkerEmpty",
         {{"R1", "10k"}, {"R2", "22k"}},
         ColumnOptions{
             .CompRefIndex = 0, .SortIndex = 1, .DoSkip = true, .SkipIndex = 2, .Criteria = ""},
         "Can't sort less than two lines"},
        {"EverythingMerges",
         {{"R1", "10k"}, {"R2", "10K"}},
         ColumnOptions{.CompRefIndex = 0, .SortIndex = 1},
         "Can't sort less than two lines"},
        {"NegativeSkipColumnAndEmptyCriteria",
         {{"R1", "10k"}, {"R2", "22k"}, {"R3", "47k"}},
         ColumnOptions{
             .CompRefIndex = 0, .SortIndex = 1, .DoSkip = true, .SkipIndex = -3, .Criteria = ""},
         "Can't sort less than two lines"},
        {"NegativeReferenceColumn",
         {{"R1", "10k"}, {"R2", "10k", "NF"}, {"R3", "10K"}, {"C1", "1n"}},
         ColumnOptions{
             .CompRefIndex = -1, .SortIndex = 1, .DoSkip = true, .SkipIndex = 2, .Criteria = "NF"},
         "List index out of bounds (-1)"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh table with a row height and a selection set, so an unchanged
        // TableState shows that nothing was touched.
        CellTable table = TableWithRows(30, c.rows, 201);
        table.SetRowHeight(2, 50);
        table.SetSelection(GridRect{2, 1, 4, 3});
        const std::string before = TableState(table);
        std::string report;
        try {
            // A case that completes reads "completed", and a thrown EListError reads as its text,
            // so every case is compared the same way.
            report = Collate(table, c.options).value_or("completed");
        } catch (const EListError& error) {
            report = error.what();
        }
        EXPECT_EQ(report, c.report) << c.name;
        EXPECT_EQ(TableState(table), before) << c.name;
    }
}

TEST(Collate, CollatingAgainGroupsByWhatMovedIntoTheSortColumn) {
    CellTable table =
        TableWithRows(30, {{"R1", "10k"}, {"R2", "10k"}, {"C1", "100n"}, {"C2", "22u"}});
    ASSERT_EQ(Collate(table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}), std::nullopt);
    ASSERT_EQ(DataLines(table), (Lines{"2\tR1 R2\t10k", "1\tC1\t100n", "1\tC2\t22u"}));
    // The copy keeps the first result, so it can be collated a second time with other options.
    CellTable again = table;

    // Column 1 now holds the references: every row is a group of its own.
    ASSERT_EQ(Collate(table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}), std::nullopt);
    // The references now sit in column 1, so every row is its own group and gets a fresh quantity
    // of 1 in front.
    EXPECT_EQ(DataLines(table), (Lines{"1\t2\tR1 R2\t10k", "1\t1\tC1\t100n", "1\t1\tC2\t22u"}));
    EXPECT_EQ(table.Cell(0, 0), "");
    // The heading row is renumbered after the new column.
    EXPECT_EQ(table.Cell(1, 0), "0");
    EXPECT_EQ(table.LastCol(), 3);

    // Column 0 holds the quantities: the rows of one quantity merge.
    ASSERT_EQ(Collate(again, ColumnOptions{.CompRefIndex = 0, .SortIndex = 0}), std::nullopt);
    // Grouping by the quantity column merges C1 and C2, whose quantities of 1 join as "1 1"; the
    // rest comes from C1's row.
    EXPECT_EQ(DataLines(again), (Lines{"1\t2\tR1 R2\t10k", "2\t1 1\tC1\t100n"}));
}

TEST(Collate, ALineBreakInACellSplitsItOnTheWayBack) {
    // Cells only get line breaks by hand, but the row goes back through its
    // text, so a break moves the later cells right.
    CellTable table = TableWithRows(4, {{"R1", "a\r\nb", "x"}, {"R2", "c", "y"}});
    ASSERT_EQ(Collate(table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 2}), std::nullopt);
    // "a\r\nb" comes back as two cells a and b, pushing x right and adding a column.
    EXPECT_EQ(DataLines(table), (Lines{"1\tR1\ta\tb\tx", "1\tR2\tc\ty"}));
    EXPECT_EQ(table.ColCount(), 5);
}

TEST(Collate, RefusesAResultBiggerThanTheMemoryLeftAsOutOfMemory) {
    // Kept rows fill every column, so rows of a very wide table need memory
    // in proportion to the columns, not to their text.
    constexpr int kCols = 20'000'000;
    // Physical memory in bytes.
    const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGE_SIZE);
    // Rows are chosen so that rows times 5 bytes times kCols exceeds physical memory: with 16 GiB
    // this gives 171 + 10 = 181 rows.
    const int rows = static_cast<int>(memory / (5.0 * kCols)) + 10;
    CellTable table(kCols, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        table.SetCell(0, r, std::string("R").append(std::to_string(r)));
        table.SetCell(1, r, std::to_string(r));
    }
    // Set so the check after the throw shows the last column was not moved.
    table.SetLastCol(4);
    EXPECT_THROW((void)Collate(table, ColumnOptions{.CompRefIndex = 0, .SortIndex = 1}),
                 std::bad_alloc)
        << "collated " << rows << " rows of " << kCols << " columns";
    // After std::bad_alloc the table keeps its size, its cells and its last column.
    EXPECT_EQ(table.ColCount(), kCols);
    EXPECT_EQ(table.RowCount(), rows + 1);
    EXPECT_EQ(table.Cell(0, rows), std::string("R").append(std::to_string(rows)));
    EXPECT_EQ(table.LastCol(), 4);
}

// ---- The outcome: counts taken as the collate makes its groups ----------------

struct CollateCountCase {
    const char* name;
    Rows rows;
    ColumnOptions options;
    // Rows counted in, groups made and rows dropped by the skip test, as the outcome should report
    // them.
    long long rowsIn;
    long long groups;
    long long rowsSkipped;
};

void PrintTo(const CollateCountCase& c, std::ostream* os) {
    *os << c.name;
}

class CollateCounts : public ::testing::TestWithParam<CollateCountCase> {};

TEST_P(CollateCounts, ReportsWhatItKeptAndMade) {
    const CollateCountCase& c = GetParam();
    CellTable table = TableWithRows(30, c.rows);
    CommandOutcome outcome;
    // Passing an outcome makes Collate record counts and a summary alongside the table it changes.
    ASSERT_EQ(Collate(table, c.options, &outcome), std::nullopt);
    EXPECT_EQ(outcome.refusal, std::nullopt);
    EXPECT_EQ(outcome.Count("rowsIn"), c.rowsIn);
    EXPECT_EQ(outcome.Count("groups"), c.groups);
    EXPECT_EQ(outcome.Count("rowsSkipped"), c.rowsSkipped);
    // The summary names the three counts in this fixed order.
    EXPECT_EQ(outcome.summary, "Collated " + std::to_string(c.rowsIn) + " rows into " +
                                   std::to_string(c.groups) + " groups, " +
                                   std::to_string(c.rowsSkipped) + " rows skipped");
}

// In the second case, R1, J1 and R2 count as rows in while the blank row does not, and only 10k
// forms a group. In the third, the keyless "7" counts as a row in but not as a group.
INSTANTIATE_TEST_SUITE_P(
    Collate, CollateCounts,
    ::testing::Values(
        CollateCountCase{"SkippedRowsAndGroups",
                         {{"R1", "10k"}, {"R2", "10k", "NF"}, {"C1", "100n"}, {"R3", "10K"}},
                         kSkipNf,
                         4,
                         2,
                         1},
        // A row without a key stands for itself; a blank row is no row in.
        CollateCountCase{"RowsWithoutAKeyAndBlankRows",
                         {{"R1", "10k"}, {"J1", ""}, {"", ""}, {"R2", "10k"}},
                         kSkipNf,
                         3,
                         1,
                         0},
        // A quantity-looking reference is no group: the counts come from the
        // grouping, not from reading column 0 afterwards.
        CollateCountCase{"NumbersInTheReferenceColumn",
                         {{"7", ""}, {"R1", "10k"}, {"R2", "10k"}},
                         kSkipNf,
                         3,
                         1,
                         0}));

TEST(Collate, ARefusalIsTheOutcomesRefusal) {
    CellTable table = TableWithRows(30, {{"R1", "10k"}});
    CommandOutcome outcome;
    // A single row is refused.
    const std::optional<std::string> message = Collate(table, kSkipNf, &outcome);
    ASSERT_TRUE(message);
    EXPECT_EQ(outcome.refusal, message);
    // A refusal is recorded as the outcome's refusal and leaves no counts.
    EXPECT_TRUE(outcome.counts.empty());
}

// ---- A header row: the first row stays first, uncounted ---------------------

struct HeaderCollateCase {
    const char* name;
    bool header;
    Rows rows;
    Lines lines;
    long long rowsIn;
    long long groups;
};

void PrintTo(const HeaderCollateCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderCollates : public ::testing::TestWithParam<HeaderCollateCase> {};

// The header row, when flagged, is not counted in rowsIn or groups, and the flag survives the
// collate.
TEST_P(HeaderCollates, KeepTheHeaderRowOutOfTheGroups) {
    const HeaderCollateCase& c = GetParam();
    CellTable table = TableWithRows(30, c.rows);
    table.SetFirstRowIsHeader(c.header);
    CommandOutcome outcome;
    ASSERT_EQ(Collate(table, kSkipNf, &outcome), std::nullopt);
    EXPECT_EQ(DataLines(table), c.lines);
    EXPECT_EQ(outcome.Count("rowsIn"), c.rowsIn);
    EXPECT_EQ(outcome.Count("groups"), c.groups);
    EXPECT_EQ(table.FirstRowIsHeader(), c.header);
}

// With the flag on, the header gets "Qty" over the quantity column, so its rowsIn drops from 4 to
// 3 and its groups from 3 to 2.
INSTANTIATE_TEST_SUITE_P(
    Collate, HeaderCollates,
    ::testing::Values(
        // Without the flag the first row is a part like any other.
        HeaderCollateCase{"FlagOffGroupsTheFirstRow",
                          false,
                          {{"Ref", "Value"}, {"R1", "10k"}, {"C1", "1u"}, {"R2", "10k"}},
                          {"1\tRef\tValue", "2\tR1 R2\t10k", "1\tC1\t1u"},
                          4,
                          3},
        HeaderCollateCase{"FlagOnKeepsItFirstAboveTheQuantity",
                          true,
                          {{"Ref", "Value"}, {"R1", "10k"}, {"C1", "1u"}, {"R2", "10k"}},
                          {"Qty\tRef\tValue", "2\tR1 R2\t10k", "1\tC1\t1u"},
                          3,
                          2},
        // A part whose key is the header's text does not join the header.
        HeaderCollateCase{"APartNamedLikeTheHeaderStaysAPart",
                          true,
                          {{"Ref", "Value"}, {"X1", "Value"}, {"R1", "10k"}},
                          {"Qty\tRef\tValue", "1\tX1\tValue", "1\tR1\t10k"},
                          2,
                          2},
        // The skip word in the header's skip column does not drop it.
        HeaderCollateCase{"TheSkipWordDoesNotDropTheHeader",
                          true,
                          {{"Ref", "Value", "NF"}, {"R1", "10k"}, {"R2", "1k"}},
                          {"Qty\tRef\tValue\tNF", "1\tR1\t10k", "1\tR2\t1k"},
                          2,
                          2}));

// As without a header, fewer than two lines of parts are refused.
TEST(Collate, AHeaderAndOneGroupAreTooFewToSort) {
    // R1 and R2 merge into one group, which with the header is still too few lines, so the table
    // must stay as it was.
    CellTable table = TableWithRows(30, {{"Ref", "Value"}, {"R1", "10k"}, {"R2", "10k"}});
    table.SetFirstRowIsHeader(true);
    const std::string before = TableState(table);
    EXPECT_EQ(Collate(table, kSkipNf), "Can't sort less than two lines");
    EXPECT_EQ(TableState(table), before);
}

// A list big enough to be grouped in two halves and to have its reference
// lists joined beside the kept rows, with kept rows long enough to outgrow
// the room first made for their lines, loaded so that its rows view the file,
// with rows edited after the load in both halves: an edited row holds cells
// of its own, and a tab in one of them (or in a reference) keeps that row
// (or every row) from being written as a line.
struct BigListCase {
    const char* name;
    const char* description;  // written into rows 7 and 90,007
    const char* reference;    // written into row 80,001
};

void PrintTo(const BigListCase& c, std::ostream* os) {
    *os << c.name;
}

class BigLoadedLists : public ::testing::TestWithParam<BigListCase> {};

TEST_P(BigLoadedLists, KeepEveryGroupsRowsInTheirOrder) {
    const BigListCase& param = GetParam();
    // Big enough to be grouped in two halves, and to have its reference lists joined beside the
    // kept rows.
    constexpr int kRows = 120000;
    // ref, key, skip mark, description: keys K0..K29988 come from the start, and
    // keys L0..L100 first appear in the second half.
    std::vector<std::vector<std::string>> rows(kRows + 1);
    std::string text;
    for (int r = 1; r <= kRows; ++r) {
        // (Built by appending: GCC 12 warns falsely on "L" + std::to_string.)
        const bool late = r > 70000 && r % 2 == 0;
        std::string key = late ? "L" : "K";
        key.append(std::to_string(late ? r % 101 : r % 29989));
        std::string ref = "R";
        ref.append(std::to_string(r));
        // A description of 300 to 599 copies of one letter, long enough to outgrow the room first
        // made for a row's line.
        const std::string description(static_cast<std::size_t>(300 + r % 300),
                                      static_cast<char>('a' + r % 26));
        std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        // Every 13th row carries the skip marker.
        row = {ref, key, r % 13 == 0 ? "NF" : "", description};
        for (std::size_t i = 0; i < row.size(); ++i)
            text.append(row[i]).push_back(i + 1 < row.size() ? '\t' : '\n');
    }
    const TempFolder folder;
    WriteBytes(folder / "parts.tab", text);
    CellTable table;
    ASSERT_EQ(LoadTabFile(table, folder / "parts.tab"), std::nullopt);
    // Confirms that loaded rows view the file before any are edited.
    ASSERT_TRUE(table.RowCells(1).IsView());
    // Rows 7 and 90,007 are edited, one in each half, and the expected rows are changed to match.
    for (const int r : {7, 90007}) {
        table.SetCell(3, r, param.description);
        rows[static_cast<std::size_t>(r)][3] = param.description;
    }
    table.SetCell(0, 80001, param.reference);
    rows[80001][0] = param.reference;

    // The groups in the order their keys first come, each with its rows.
    std::vector<std::string> order;
    std::map<std::string, std::vector<int>> members;
    // Builds the expectation independently: drop NF rows, then group by exact key in the order
    // each key first comes. The keys here differ only in digits, so no folding is needed.
    for (int r = 1; r <= kRows; ++r) {
        const std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        if (row[2] == "NF") continue;
        std::vector<int>& group = members[row[1]];
        if (group.empty()) order.push_back(row[1]);
        group.push_back(r);
    }
    // Every column up to the last holds a cell, an empty one as a space.
    const int colCount = table.ColCount();  // the grid's least width, past the file's
    std::string blanks;
    for (int col = 5; col < colCount; ++col)
        blanks.append("| ");
    Lines expected;
    for (const std::string& key : order) {
        const std::vector<int>& group = members[key];
        std::string refs;
        for (const int r : group)
            refs.append(refs.empty() ? "" : " ").append(rows[static_cast<std::size_t>(r)][0]);
        // Quantity, joined references and key, then the empty skip-mark column as a space, then
        // the description of the group's first row.
        expected.push_back(std::to_string(group.size()) + "|" + refs + "|" + key + "| |" +
                           rows[static_cast<std::size_t>(group.front())][3] + blanks);
    }

    ASSERT_EQ(Collate(table, kSkipNf), std::nullopt);
    EXPECT_EQ(tallovar::testing::DataLines(table), expected);
    EXPECT_EQ(table.ColCount(), colCount);
    // Quantity plus the file's four columns gives a last column of 4.
    EXPECT_EQ(table.LastCol(), 4);
}

// A plain edit, a tab in an edited description and a tab in an edited reference must all give the
// same grouped cells.
INSTANTIATE_TEST_SUITE_P(Collate, BigLoadedLists,
                         ::testing::Values(BigListCase{"RowsViewingTheFile", "edited", "R80001"},
                                           BigListCase{"ARowWithATab", "a\ttab", "R80001"},
                                           BigListCase{"AReferenceWithATab", "edited", "R\t80001"}),
                         ::testing::PrintToStringParamName());
