/*
 * Tests CopyText, which turns a table's selection into clipboard text. A selection of more than
 * one cell gives a block, where each line drops its trailing empty or blank cells. A single
 * selected cell gives every data row of the whole table untrimmed, with ColCount - 1 tabs per
 * line. A copy with no text gives nullopt. The parameterized cases build a table with SmallTable,
 * set a selection, and check both the text and that TableState is unchanged. The standalone tests
 * cover the default-sized table, a selection made backwards, a one-column table, negative indexes
 * throwing EListError, and megabytes of output.
 */
#include "core/io/CopyText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

// A 4-column, 4-row table (header and three data rows) holding the given data
// rows from row 1 on.
CellTable SmallTable(const std::vector<std::vector<std::string>>& rows, int cols = 4) {
    // The last argument fixes the row count. A whole-table copy therefore always has three lines:
    // "SingleCellOutsideTheTable" gives "x\t\t\t\r\n" followed by two lines of three tabs.
    return TableWithRows(cols, rows, 4);
}

}  // namespace

// selection is set on the table before copying. Its first two members are the left column and top
// row, as the negative-index test reads them. A text of nullopt means CopyText is expected to give
// nothing.
struct CopyCase {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    GridRect selection;
    std::optional<std::string> text;
};

// Lets gtest print the case's name in messages instead of dumping the struct.
void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.name;
}

class CopyTextCases : public ::testing::TestWithParam<CopyCase> {};

// The second check compares the whole TableState, so copying must leave the cells and the
// selection as they were.
TEST_P(CopyTextCases, BuildsTheClipboardText) {
    const CopyCase& c = GetParam();
    CellTable table = SmallTable(c.rows);
    table.SetSelection(c.selection);
    const std::string before = TableState(table);
    EXPECT_EQ(CopyText(table), c.text);
    EXPECT_EQ(TableState(table), before);
}

// Two data rows. In a SmallTable the third data row stays empty, so whole-table copies of it end
// with a line of three tabs.
const std::vector<std::vector<std::string>> kCollated{{"2", "R1 R3", "10k"}, {"1", "C1", "100n"}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(CopyText, CopyTextCases, ::testing::Values(
    // Block form: each line ends at its last cell with text.
    CopyCase{"BlockOfCollatedTable", kCollated, {1, 1, 2, 2}, "R1 R3\t10k\r\nC1\t100n\r\n"},
    CopyCase{"TrailingEmptyCellsDropped", {{"R1"}}, {0, 1, 2, 1}, "R1\r\n"},
    CopyCase{"TrailingBlanksDropped", {{"R1", " 10k \t", " \x01", ""}}, {0, 1, 3, 1},
             "R1\t 10k\r\n"},
    CopyCase{"InnerAndLeadingEmptyCellsKept", {{"", "", "x", "", "y"}, {"", "z"}}, {0, 1, 3, 2},
             "\t\tx\r\n\tz\r\n"},
    CopyCase{"EmptyRowGivesEmptyLine", {{"a"}, {}, {"b"}}, {0, 1, 1, 3}, "a\r\n\r\nb\r\n"},
    CopyCase{"HeaderRowInBlock", {{"a"}}, {0, 0, 1, 1}, "0\t1\r\na\r\n"},
    CopyCase{"BlockReachingPastTheTable", {{"a", "", "", "d"}}, {3, 1, 6, 5}, "d\r\n\r\n\r\n\r\n\r\n"},
    CopyCase{"BlockOfEmptyCells", kCollated, {2, 3, 3, 3}, std::nullopt},
    CopyCase{"BlockOfBlanks", {{" ", "\t"}, {"\x01"}}, {0, 1, 1, 2}, std::nullopt},
    CopyCase{"BlockWhollyOutsideTheTable", kCollated, {10, 10, 12, 14}, std::nullopt},
    // Whole-table form for a single selected cell, wherever it stands.
    CopyCase{"SingleCellCopiesEveryDataRow", kCollated, {1, 1, 1, 1},
             "2\tR1 R3\t10k\t\r\n1\tC1\t100n\t\r\n\t\t\t\r\n"},
    CopyCase{"SingleHeaderCellToo", kCollated, {0, 0, 0, 0},
             "2\tR1 R3\t10k\t\r\n1\tC1\t100n\t\r\n\t\t\t\r\n"},
    CopyCase{"SingleCellOutsideTheTable", {{"x"}}, {-3, 99, -3, 99}, "x\t\t\t\r\n\t\t\t\r\n\t\t\t\r\n"},
    CopyCase{"WholeTableNotTrimmed", {{" a ", "", " "}}, {2, 2, 2, 2}, " a \t\t \t\r\n\t\t\t\r\n\t\t\t\r\n"},
    CopyCase{"WholeTableOfBlanks", {{" ", "\t"}, {"", "  "}}, {0, 1, 0, 1}, std::nullopt},
    CopyCase{"EmptyTable", {}, {0, 1, 0, 1}, std::nullopt}),
    [](const ::testing::TestParamInfo<CopyCase>& p) { return std::string(p.param.name); });
// clang-format on

TEST(CopyText, WholeTableGivesColCountMinusOneTabsPerLine) {
    CellTable table;  // 30 columns, 201 rows
    ClearGrid(table);
    table.SetCell(29, 200, "z");
    const std::optional<std::string> text = CopyText(table);
    ASSERT_TRUE(text);
    // 200 data rows, rows 1 to 200, each with 29 tabs and "\r\n", give 200 * 31 = 6200 bytes, plus
    // one for "z": 6201.
    EXPECT_EQ(text->size(), 200U * (29 + 2) + 1);
    // Row 1 has no text but still gets all 29 tabs, since the whole-table form trims nothing.
    EXPECT_EQ(text->substr(0, 31), std::string(29, '\t') + "\r\n");
    EXPECT_EQ(text->substr(text->size() - 32), std::string(29, '\t') + "z\r\n");
}

TEST(CopyText, SelectionIsReadWhicheverWayItWasMade) {
    CellTable table = SmallTable(kCollated);
    // The anchor is below and right of the current cell. The copy still runs top to bottom and
    // left to right over columns 1-2 and rows 1-2.
    table.SetAnchorAndCurrent(GridCoord{2, 2}, GridCoord{1, 1});
    EXPECT_EQ(CopyText(table), "R1 R3\t10k\r\nC1\t100n\r\n");
}

TEST(CopyText, OneColumnTableHasNoTabs) {
    // No selection is set, so the whole-table form applies. One column means no tabs, and the
    // empty third row is a bare "\r\n".
    CellTable table = SmallTable({{"a"}, {"b"}}, 1);
    EXPECT_EQ(CopyText(table), "a\r\nb\r\n\r\n");
}

TEST(CopyText, NegativeBlockIndexIsAnIndexError) {
    CellTable table = SmallTable(kCollated);
    // Each block has exactly one negative coordinate, first the left column and then the top row.
    for (const GridRect& block : {GridRect{-1, 1, 2, 2}, GridRect{0, -2, 2, 2}}) {
        table.SetSelection(block);
        try {
            (void)CopyText(table);
            ADD_FAILURE() << "no error";
        } catch (const EListError& error) {
            // The message must name the offending coordinate: -1 for the first block, -2 for the
            // second.
            const int index = block.Left < 0 ? block.Left : block.Top;
            EXPECT_EQ(error.what(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

// A copy text of megabytes is written into a buffer that asks for huge pages;
// it must come out whole and byte for byte, in both forms.
TEST(CopyText, MegabytesOfTextComeOutWhole) {
    // Rows with values of 40 to 89 bytes plus their references come to about 75 bytes each, over 4
    // MiB in all.
    constexpr int kRows = 60000;
    // Row 0 is the header, so data rows run from 1 to kRows.
    CellTable table(4, kRows + 1);
    ClearGrid(table);
    std::string wholeTable;
    std::string block;
    for (int r = 1; r <= kRows; ++r) {
        const std::string ref = std::to_string(r);
        // Length cycles from 40 to 89 and the letter from 'a' to 'z'; for r = 1 that is 41 'b's.
        const std::string value(40 + r % 50, static_cast<char>('a' + r % 26));
        table.SetCell(0, r, ref);
        table.SetCell(2, r, value);
        // The whole-table line keeps the empty columns 1 and 3, giving three tabs. The block line
        // drops trailing empty column 3, so it has no final tab.
        wholeTable.append(ref).append("\t\t").append(value).append("\t\r\n");
        block.append(ref).append("\t\t").append(value).append("\r\n");
    }
    // 4 << 20 is 4 MiB; this makes sure the text really reaches that size.
    ASSERT_GT(wholeTable.size(), std::size_t{4} << 20);
    // With no selection set, the copy takes the whole-table form.
    EXPECT_EQ(CopyText(table), wholeTable);
    // A block over all four columns and every data row yields the trimmed form.
    table.SetSelection({0, 1, 3, kRows});
    EXPECT_EQ(CopyText(table), block);
}
