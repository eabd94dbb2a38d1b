/*
 * Checks that MergeBoards collates several board tables into one. Each board's parts are
 * multiplied by its count, references gain a "PREFIX:" prefix, and there is one "PREFIX xN" column
 * per board holding the per-board quantity. Spares are added once to the total, and columns are
 * matched by name, directly or through a name map. Conflicts and do-not-fit references are
 * reported with the prefixed references. MakeBoard and Options build the shared inputs. It also
 * checks ParseBoardFile, which reads "path", "path:count" and "path:count:prefix".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compare/BoardMerge.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::DataLines;
using tallovar::testing::TableWithRows;
using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

namespace {

Board MakeBoard(const std::string& prefix, std::int64_t count, const Rows& rows,
                const std::vector<std::string>& header = {"Ref", "Value", "Footprint", "MPN"}) {
    // The header goes first and is marked as such at 511, so column names come from it and it is
    // not taken as a part.
    Rows all{header};
    all.insert(all.end(), rows.begin(), rows.end());
    Board board{prefix, count, TableWithRows(6, all)};
    board.table.SetFirstRowIsHeader(true);
    return board;
}

CollateOptions Options() {
    CollateOptions options;
    // Lines are grouped by Value and Footprint (columns 1 and 2), and column 0 holds the
    // references; with splitting on, "C1 C2" counts as two parts.
    options.keyColumns = {1, 2};
    options.refColumn = 0;
    options.splitReferences = ReferenceSplit::Yes;
    options.referenceOrder = ReferenceOrder::Natural;
    return options;
}

TEST(BoardMerge, AddsEachBoardTimesItsCount) {
    const std::vector<Board> boards = {
        MakeBoard("MAIN", 10, {{"C1 C2", "100n", "0603"}, {"R1", "10k", "0603"}}),
        MakeBoard("DISP", 10, {{"C1", "100n", "0603"}}),
        MakeBoard("SENS", 20, {{"C5", "100n", "0603"}, {"U1", "BME280", "LGA-8"}})};
    CellTable out;
    BoardMergeReport report;
    ASSERT_EQ(MergeBoards(boards, Options(), out, report), std::nullopt);
    // For 100n/0603 the quantity is 50: MAIN has 2 parts ×10, DISP 1 ×10 and SENS 1 ×20, giving
    // 20+10+20.
    EXPECT_EQ(DataLines(out),
              (Strings{"Value|Footprint|Qty|MAIN x10|DISP x10|SENS x20|References|MPN",
                       "100n|0603|50|2|1|1|DISP:C1 MAIN:C1 MAIN:C2 SENS:C5",
                       "10k|0603|10|1|0|0|MAIN:R1", "BME280|LGA-8|20|0|0|1|SENS:U1"}));
    ASSERT_EQ(report.boards.size(), 3u);
    EXPECT_EQ(report.boards[0].parts, 3);
    EXPECT_EQ(report.boards[2].count, 20);
    // 80 = MAIN 3 parts ×10 + DISP 1 ×10 + SENS 2 ×20.
    EXPECT_EQ(report.collate.parts, 80);
    EXPECT_TRUE(report.collate.duplicateReferences.empty());  // C1 of two boards is two parts
}

TEST(BoardMerge, SparesGoOnceOnTheTotal) {
    const std::vector<Board> boards = {MakeBoard("A", 3, {{"R1", "10k", "0603"}}),
                                       MakeBoard("B", 4, {{"R1", "10k", "0603"}})};
    struct Case {
        const char* name;
        std::optional<std::int64_t> percent;
        std::optional<std::int64_t> fixed;
        std::string qty;
    };
    // The total is A 3 + B 4 = 7. Ten percent is 0.7, rounded up to 1, giving 8; a fixed 5 gives
    // 12.
    for (const Case& c : {Case{"None", {}, {}, "7"}, Case{"TenPercentRoundedUp", 10, {}, "8"},
                          Case{"FixedPerPart", {}, 5, "12"}}) {
        CollateOptions options = Options();
        options.sparesPercent = c.percent;
        options.sparesFixed = c.fixed;
        // The boards' own counts are used and this value is not: the expected 7 would be 700
        // otherwise.
        options.boards = 100;  // counts come from the boards
        CellTable out;
        BoardMergeReport report;
        ASSERT_EQ(MergeBoards(boards, options, out, report), std::nullopt) << c.name;
        EXPECT_EQ(out.CellView(2, 2), c.qty) << c.name;
    }
}

TEST(BoardMerge, ColumnsPairByNameAndConflictsCrossBoards) {
    const std::vector<Board> boards = {MakeBoard("MAIN", 1, {{"R1", "10k", "0603", "RC0603-10K"}}),
                                       MakeBoard("AUX", 2, {{"0603", "ERJ-3EKF1002", "10k", "R7"}},
                                                 {"Package", "Mfr Part", "VALUE", "Designator"})};
    CollateOptions options = Options();
    CellTable out;
    BoardMergeReport report;
    const std::vector<ColumnNamePair> map = {
        {"Ref", "Designator"}, {"Footprint", "Package"}, {"MPN", "Mfr Part"}};
    // Value pairs with VALUE without a map entry; the other AUX names pair through the map. Qty 3
    // = MAIN 1×1 + AUX 1×2, and the output takes the first board's column names.
    ASSERT_EQ(MergeBoards(boards, options, out, report, map), std::nullopt);
    EXPECT_EQ(DataLines(out), (Strings{"Value|Footprint|Qty|MAIN x1|AUX x2|References|MPN",
                                       "10k|0603|3|1|1|AUX:R7 MAIN:R1|RC0603-10K"}));
    const std::vector<Board> named = {MakeBoard("MAIN", 1, {{"R1", "10k", "0603", "RC0603-10K"}},
                                                {"Designator", "Value", "Package", "Mfr Part"}),
                                      boards[1]};
    // Without a map, matching names still pair regardless of their order in each board. The key
    // columns stay positions in the first board, here Value and Package.
    ASSERT_EQ(MergeBoards(named, options, out, report), std::nullopt);
    EXPECT_EQ(DataLines(out), (Strings{"Value|Package|Qty|MAIN x1|AUX x2|References|Mfr Part",
                                       "10k|0603|3|1|1|AUX:R7 MAIN:R1|RC0603-10K"}));
    ASSERT_EQ(report.collate.conflicts.size(), 1u);
    const ConflictColumn& column = report.collate.conflicts[0].columns.at(0);
    ASSERT_EQ(column.values.size(), 2u);
    // The two MPN values differ, so one conflict is reported; the second value is AUX's, carrying
    // its prefixed reference.
    EXPECT_EQ(column.values[1].value, "ERJ-3EKF1002");
    EXPECT_EQ(column.values[1].refs, Strings{"AUX:R7"});
}

TEST(BoardMerge, ReferenceClassesAndDoNotFitFollowTheBoardsReferences) {
    CollateOptions options = Options();
    // Column 3 (MPN) marks do-not-fit: R2 with "DNP" is left out of the lines and listed as M:R2.
    options.doNotFit.columns = {3};
    const std::vector<Board> boards = {
        MakeBoard("M", 2,
                  {{"C1", "10k", "0603"}, {"R1", "10k", "0603"}, {"R2", "1k", "0603", "DNP"}}),
        MakeBoard("S", 1, {{"R4-R6", "10k", "0603"}})};
    CellTable out;
    BoardMergeReport report;
    ASSERT_EQ(MergeBoards(boards, options, out, report), std::nullopt);
    // C1 and R1 share value and footprint yet stay on separate lines. "R4-R6" expands to three
    // parts, so the R line is 1×2 + 3×1 = 5.
    EXPECT_EQ(DataLines(out),
              (Strings{"Value|Footprint|Qty|M x2|S x1|References|MPN", "10k|0603|2|1|0|M:C1",
                       "10k|0603|5|1|3|M:R1 S:R4 S:R5 S:R6"}));
    EXPECT_EQ(report.collate.doNotFit, Strings{"M:R2"});
}

TEST(BoardMerge, RefusesBoardsItCannotTellApart) {
    CellTable out;
    BoardMergeReport report;
    EXPECT_NE(MergeBoards({}, Options(), out, report), std::nullopt);
    const std::vector<Board> same = {MakeBoard("A", 1, {{"R1", "1k"}}),
                                     MakeBoard("a", 1, {{"R1", "1k"}})};
    // Prefixes collide regardless of case, and the message names the later board's prefix.
    EXPECT_EQ(MergeBoards(same, Options(), out, report), "Two boards have the prefix 'a'");
}

TEST(BoardFile, ReadsFileCountAndPrefix) {
    struct Case {
        const char* text;
        std::string path;
        std::int64_t count;
        std::string prefix;
        bool ok;
    };
    // Without a count, the count is 1. Without a prefix, it is the file name without its
    // extension, with ':' shown as '_'. A count of 0 is refused, and so is a prefix with a blank
    // or a '-'.
    const Case cases[] = {
        {"main.csv", "main.csv", 1, "main", true},
        {"boards/main.csv:10", "boards/main.csv", 10, "main", true},
        {"main.csv:10:MAIN", "main.csv", 10, "MAIN", true},
        {"c:board.csv", "c:board.csv", 1, "c_board", true},
        {"sensor-v2.tab:20:SENS", "sensor-v2.tab", 20, "SENS", true},
        {"main.csv:0", "", 0, "", false},
        {"main.csv:2:MA IN", "", 0, "", false},
        {"main.csv:2:R-1", "", 0, "", false},
    };
    for (const Case& c : cases) {
        BoardFile file;
        const auto message = ParseBoardFile(c.text, file);
        // An empty result means the text was accepted.
        EXPECT_EQ(!message, c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(file.path, c.path) << c.text;
        EXPECT_EQ(file.count, c.count) << c.text;
        EXPECT_EQ(file.prefix, c.prefix) << c.text;
    }
}

}  // namespace
