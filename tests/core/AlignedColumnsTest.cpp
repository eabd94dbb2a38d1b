// Space-aligned text: the header's columns, the cells of a line under them,
// and the import plan that chooses aligned columns only where no separator
// explains the text.
#include "core/text/AlignedColumns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "core/io/import/ImportPlan.h"
#include "core/table/CellTable.h"
#include "tests/support/TableState.h"

namespace tallovar {
namespace {

using testing::RowCells;
using testing::SetRow;

using Cells = std::vector<std::string>;

// The header's columns as found over the lines below it.
Cells Cut(const std::string& header, const std::vector<std::string>& below, std::size_t row) {
    std::vector<std::string_view> lines(below.begin(), below.end());
    const auto columns = ColumnsOver(header, lines);
    if (!columns) return {"(no columns)"};
    std::vector<AlignedWord> words;
    std::vector<std::string_view> cells;
    CutAtColumns(below[row], *columns, words, cells);
    return Cells(cells.begin(), cells.end());
}

TEST(AlignedColumns, CutsLinesUnderTheHeaderWords) {
    struct Case {
        const char* name;
        std::string header;
        std::vector<std::string> below;
        std::size_t row;  // the line of below that is cut
        Cells cells;
    };
    const Case cases[] = {
        {"EmptyCell",
         "Qty  Value  Parts",
         {"2    10k    R1, R2", "1           JP1", "1    4k7    R5"},
         1,
         {"1", "", "JP1"}},
        {"InnerSpacesStayInTheirCell",
         "Qty  Parts       Description",
         {"6    C1, C2, C3  CAPACITOR, European symbol", "1    R5          RESISTOR"},
         0,
         {"6", "C1, C2, C3", "CAPACITOR, European symbol"}},
        {"LineLongerThanTheHeaderJoinsTheLastCell",
         "Ref  Value",
         {"R1   10k", "R2   1k   and a note past the header"},
         1,
         {"R2", "1k   and a note past the header"}},
        {"LineShorterThanTheHeader",
         "Ref  Value  MPN",
         {"R1   10k    RC0402", "LED1 GREEN"},
         1,
         {"LED1", "GREEN", ""}},
        {"ATabCountsAsOneBlank", "Ref  Value", {"R1\t  10k", "R2   1k"}, 0, {"R1", "10k"}},
        {"CrLfEndsNothingInACell", "Ref  Value", {"R1   10k\r", "R2   1k\r"}, 0, {"R1", "10k"}},
        // A word that starts before its column's name and reaches under it is
        // the column's whose name it covers most; one that reaches no name
        // stays in the column it starts in.

        {"WordInTheGapStaysWithTheColumnBefore",
         "Qty  Description                 MF",
         {"1    CAPACITOR, European symbol  Murata", "2    RES                         Yageo",
          "1    a long description words    Yageo"},
         2,
         {"1", "a long description words", "Yageo"}},
        {"NameOfTwoWords",
         "Ref  Part Number",
         {"R1   RC0402FR-0710KL", "R2   RC0402FR-071KL"},
         0,
         {"R1", "RC0402FR-0710KL"}},
        {"CharactersNotBytes",
         "Ref  Value  Pkg",
         {"C1   10µ    0805", "C2   1n     0402"},
         0,
         {"C1", "10µ", "0805"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cut(c.header, c.below, c.row), c.cells) << c.name;
}

// A word that starts where a name does is that column's; one that starts
// before its column and reaches under its name belongs to the column whose
// name it covers most; one that reaches no name stays in the column it starts
// in. A line that does not respect the columns is cut by the same rule, never
// inside a word.
TEST(AlignedColumns, AWordAcrossAColumnStartIsNeverCut) {
    const std::vector<AlignedColumn> columns = ColumnsOfWords("Ref    Value  Pkg");
    struct Case {
        const char* line;
        Cells cells;
    };
    const Case cases[] = {
        {"R2   100k   0402", {"R2", "100k", "0402"}},
        {"R2   1      0402", {"R2   1", "", "0402"}},
        {"LONGREFERENCE 1k 0402", {"LONGREFERENCE", "", "1k 0402"}},
    };
    std::vector<AlignedWord> words;
    std::vector<std::string_view> cells;
    for (const Case& c : cases) {
        CutAtColumns(c.line, columns, words, cells);
        EXPECT_EQ(Cells(cells.begin(), cells.end()), c.cells) << c.line;
    }
    // A line is also no header over lines that cross its names.
    const std::vector<std::string_view> below{"R1     10k", "R2   100k", "R3     1k"};
    EXPECT_EQ(ColumnsOver("Ref    Value", below), std::nullopt);
}

// Positions count characters; a word of bytes that are not UTF-8 still
// takes one at least.
TEST(AlignedColumns, WordsAreCharactersWide) {
    std::vector<AlignedWord> words;
    SplitWords("10\xC2\xB5  \x82\x92 x", words);
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const AlignedWord& word : words)
        spans.emplace_back(word.begin, word.end);
    EXPECT_EQ(spans, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {5, 6}, {7, 8}}));
}

TEST(AlignedColumns, FindsTheHeaderOnlyOverLinesThatRespectIt) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<std::size_t> header;
    };
    const Case cases[] = {
        {"TitleAboveTheHeader",
         {"Partlist exported at 02.03.2024 10:15", "Qty  Value  Parts", "2    10k    R1, R2",
          "1    4k7    R5"},
         1},
        {"Prose",
         {"This is a line of text that goes on", "and here is another one that does not",
          "line up with the first at all, being prose"},
         std::nullopt},
        {"CommaSeparatedWithBlanks",
         {"Ref, Value, Footprint", "R1, 10k, R0603", "C12, 100n, C0402"},
         std::nullopt},
        {"OneLineBelow", {"Ref  Value", "R1   10k"}, std::nullopt},
        {"HeaderOfNumbers", {"1    2    3", "R1   10k  x", "R2   1k   y"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> lines(c.lines.begin(), c.lines.end());
        const auto found = FindAlignedHeader(lines);
        EXPECT_EQ(found ? std::optional(found->line) : std::nullopt, c.header) << c.name;
    }
}

TEST(AlignedColumns, ReaderCutsEveryLineEndingAndWaitsForTheLast) {
    const std::vector<AlignedColumn> columns{{0, 3}, {5, 10}};
    const std::string text = "R1   10k\r\nR2\t   1\tk\rR3   2k\n\nR4   3k";
    AlignedLineReader reader(text, columns, false);
    std::vector<std::string_view> fields;
    std::vector<Cells> rows;
    while (reader.Next(fields))
        rows.emplace_back(fields.begin(), fields.end());
    EXPECT_EQ(rows, (std::vector<Cells>{{"R1", "10k"}, {"R2", "1 k"}, {"R3", "2k"}, {}}));
    EXPECT_EQ(reader.JoinedCells(), 1u);
    reader.Resume(std::string_view(text).substr(reader.Consumed()), true);
    ASSERT_TRUE(reader.Next(fields));
    EXPECT_EQ(Cells(fields.begin(), fields.end()), (Cells{"R4", "3k"}));
    EXPECT_FALSE(reader.Next(fields));
}

// The plan takes aligned columns where the separator found gives the lines
// no common shape, and keeps the separator wherever it does.
TEST(AlignedColumns, PlanChoosesAlignedOnlyWhereNoSeparatorExplains) {
    struct Case {
        const char* name;
        std::string text;
        SeparatorChoice choice;
        bool aligned;
        std::size_t preamble;
        bool noColumns;
    };
    const Case cases[] = {
        {"AlignedWithCommasInCells",
         "Title line\n\nQty  Value  Parts       Description\n"
         "6    100n   C1, C2, C3  CAPACITOR, European symbol\n"
         "2    10u    C7, C8      CAPACITOR\n1    4k7    R5          RESISTOR, European\n",
         SeparatorChoice::Auto, true, 1, false},
        {"CsvThatLooksAligned", "Ref,  Value, Qty\nR1,   10k,   1\nR2,   1k,    1\n",
         SeparatorChoice::Auto, false, 0, false},
        {"TabsThatLookAligned", "Ref\tValue\tQty\nR1\t10k\t1\nR2\t1k\t1\n", SeparatorChoice::Auto,
         false, 0, false},
        {"OneColumn", "R1\nR2\nR3\nC1\n", SeparatorChoice::Auto, false, 0, false},
        {"ProseHasNoColumns",
         "This note is not a parts list at all, it is a letter.\n"
         "It goes on for a few lines of words\n"
         "that do not line up, and the commas, which come here and there, give no\n"
         "shape; nor do the blanks.\n",
         SeparatorChoice::Auto, false, 0, true},
        {"ChosenAligned", "Ref  Value\nR1   10k\n", SeparatorChoice::Aligned, true, 0, false},
    };
    for (const Case& c : cases) {
        const ImportPlan plan = MakeImportPlan(c.text, true, {.separator = c.choice});
        EXPECT_EQ(plan.aligned, c.aligned) << c.name;
        EXPECT_EQ(plan.preambleLines, c.preamble) << c.name;
        EXPECT_EQ(plan.noColumns, c.noColumns) << c.name;
    }
}

TEST(AlignedColumns, EaglePartListImportsAsItsColumns) {
    const std::string bytes =
        ReadWholeFile(std::string(TALLOVAR_TEST_DATA) + "/fixtures/eagle-partlist.txt");
    CellTable table;
    DelimitedTextSummary summary;
    ASSERT_EQ(ImportDelimitedText(table, bytes, {}, summary), std::nullopt);
    EXPECT_EQ(FormatImportSummary(summary),
              "Imported 8 rows and 8 columns (aligned columns, UTF-8, header row, 3 preamble "
              "lines left out)");
    EXPECT_TRUE(table.FirstRowIsHeader());
    EXPECT_EQ(RowCells(table, 1), (std::vector<std::string>{"Qty", "Value", "Device", "Package",
                                                            "Parts", "Description", "MF", "MPN"}));
    EXPECT_EQ(
        RowCells(table, 2),
        (std::vector<std::string>{"6", "100n", "C-EUC0402", "C0402", "C1, C2, C3, C4, C5, C6",
                                  "CAPACITOR, European symbol", "Murata", "GRM155R71C104KA88D"}));
    // A line that ends early, and one with an empty value.
    EXPECT_EQ(RowCells(table, 6),
              (std::vector<std::string>{"2", "GREEN", "LED0603", "LED-0603", "LED1, LED2", "LED"}));
    EXPECT_EQ(table.Cell(1, 8), "");
    EXPECT_EQ(table.Cell(2, 8), "PINHD-1X4");
}

TEST(AlignedColumns, ProseIsRefusedAndChangesNothing) {
    CellTable table;
    ClearGrid(table);
    SetRow(table, 1, {"kept"});
    DelimitedTextSummary summary;
    const std::string prose =
        "This note is not a parts list at all, it is a letter.\n"
        "It goes on for a few lines of words\n"
        "that do not line up, and the commas, which come here and there, give no\n"
        "shape; nor do the blanks.\n";
    EXPECT_EQ(ImportDelimitedText(table, prose, {}, summary),
              "The text has no columns: no delimiter or aligned header explains its lines");
    EXPECT_EQ(table.Cell(0, 1), "kept");
}

}  // namespace
}  // namespace tallovar
