/*
 * Tests for the collate step, which groups table rows by key columns and writes one row per group:
 * quantity first, then the merged references, then the remaining cells. Each test builds a table
 * with TableWithRows and changes the options before it calls CollateWithOptions. That call returns
 * nullopt when it accepts the options, or a refusal message; the test then reads the table back
 * with DataLines or TableState, or inspects the CollateReport it filled. The later tests exercise
 * the helpers the collate relies on: the do-not-fit marker rule, the near-duplicate spelling form
 * and the grouping key.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/collate/DoNotFit.h"
#include "core/collate/OptionsCollate.h"
#include "core/collate/ValueSpelling.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::DataLines;
using tallovar::testing::TableState;
using tallovar::testing::TableWithRows;
using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;
using Strings = std::vector<std::string>;

namespace {

// Shared starting options: column 1 is the only key and column 0 holds the references. Each case
// changes just the options it is about.
CollateOptions Base() {
    return CollateOptions{.keyColumns = {1}, .refColumn = 0};
}

// One table-driven collate case. The rows are the input, set edits the Base options, lines are the
// expected DataLines output, and header says whether the first row is treated as a header.
struct OptionCase {
    const char* name;
    Rows rows;
    std::function<void(CollateOptions&)> set;
    Lines lines;
    bool header = false;
};

// Makes gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name;
}

class OptionsCollateCases : public ::testing::TestWithParam<OptionCase> {};

// A nullopt result means the options were accepted. The header flag must come out as it went in,
// so collating never turns the header on or off.
TEST_P(OptionsCollateCases, GivesTheGroups) {
    const OptionCase& c = GetParam();
    // The first argument is the column count; the refusal test shows that 4 gives columns 0 to 3.
    CellTable table = TableWithRows(8, c.rows);
    table.SetFirstRowIsHeader(c.header);
    CollateOptions options = Base();
    // The edit runs on a copy built from Base, so no case's options leak into another.
    c.set(options);
    CollateReport report;
    ASSERT_EQ(CollateWithOptions(table, options, report), std::nullopt);
    EXPECT_EQ(DataLines(table), c.lines);
    EXPECT_EQ(table.FirstRowIsHeader(), c.header);
}

// Option edit that changes nothing, for cases that test the Base behaviour.
const auto kNothing = [](CollateOptions&) {};

// Each expected line is a row's cells joined by '|'. In the first case " 10K " matches "10k" after
// trimming and case folding, so R1 and R2 become "2|R1 R2|10k" with the first row's spelling.
// Groups come out in the order their first row appeared, and later groups keep their place, as R3
// shows.
INSTANTIATE_TEST_SUITE_P(
    OptionsCollate, OptionsCollateCases,
    ::testing::Values(
        OptionCase{"OneKeyTrimmedWithoutCase",
                   {{"R1", "10k"}, {"R2", " 10K "}, {"R3", "1k"}},
                   kNothing,
                   {"2|R1 R2|10k", "1|R3|1k"}},
        OptionCase{"TwoKeysKeepFootprintsApart",
                   {{"R1", "47", "0603"}, {"R2", "47", "RA4"}, {"R3", "47", "0603"}},
                   [](CollateOptions& o) {
                       // Both key columns must agree, so R2 with RA4 stays apart even though all
                       // three rows share the value 47.
                       o.keyColumns = {1, 2};
                   },
                   {"2|R1 R3|47|0603", "1|R2|47|RA4"}},
        OptionCase{"RowWithoutKeyStaysAlone",
                   {{"R1", ""}, {"R2", "1k"}, {"R3", ""}, {"R4", "1k"}},
                   kNothing,
                   {"1|R1", "2|R2 R4|1k", "1|R3"}},
        OptionCase{
            "BlankRowsGo", {{"R1", "1k"}, {" ", " "}, {"R2", "1k"}}, kNothing, {"2|R1 R2|1k"}},
        OptionCase{"DoNotFitDroppedByDefault",
                   {{"R1", "1k", "", ""},
                    {"R2", "1k", "", "dnp "},
                    {"R3", "1k", "", "Do Not Populate"},
                    {"R4", "1k"},
                    {"R5", "1k", "", "DNI"}},
                   [](CollateOptions& o) { o.doNotFit.columns = {3}; },
                   {"2|R1 R4|1k"}},
        OptionCase{"DoNotFitKeptAfterTheOthersWithQuantityZero",
                   {{"R1", "1k", "DNP"}, {"R2", "2k"}, {"R3", "1k", "NF"}, {"R4", "1k"}},
                   [](CollateOptions& o) {
                       // With Keep, marked rows are not dropped. They form their own group after
                       // the fitted groups, with quantity 0, as "0|R1 R3|1k|DNP" shows; the marker
                       // cell stays as written.
                       o.doNotFit.columns = {2};
                       o.doNotFitHandling = DoNotFitHandling::Keep;
                   },
                   {"1|R2|2k", "1|R4|1k", "0|R1 R3|1k|DNP"}},
        OptionCase{"DoNotFitInAnyColumn",
                   {{"R1", "1k", "x", "y", "DNF"}, {"R2", "1k"}},
                   [](CollateOptions& o) { o.doNotFit.anyColumn = true; },
                   {"1|R2|1k"}},
        OptionCase{"DoNotFitOwnWords",
                   {{"R1", "1k", "skip"}, {"R2", "1k", "DNP"}},
                   [](CollateOptions& o) {
                       // Own words replace the default list: "DNP" stops being a marker, so R2 is
                       // fitted. The lower-case "skip" still matches "SKIP" because matching
                       // ignores case.
                       o.doNotFit.columns = {2};
                       o.doNotFit.words = {"SKIP"};
                   },
                   {"1|R2|1k|DNP"}},
        OptionCase{"DoNotFitPartOfACellIsNoMarker",
                   {{"R1", "1k", "DNP later"}, {"R2", "1k"}},
                   [](CollateOptions& o) { o.doNotFit.columns = {2}; },
                   {"2|R1 R2|1k|DNP later"}},
        OptionCase{"SplitReferencesCountParts",
                   {{"C5, C6;C7", "100n"}, {"C8", "100n"}, {"BTN0-2", "SW"}},
                   [](CollateOptions& o) { o.splitReferences = ReferenceSplit::Yes; },
                   {"4|C5 C6 C7 C8|100n", "3|BTN0 BTN1 BTN2|SW"}},
        OptionCase{"WithoutSplittingARowIsOnePart",
                   {{"C5, C6", "100n"}, {"C8", "100n"}},
                   [](CollateOptions& o) { o.splitReferences = ReferenceSplit::No; },
                   {"2|C5, C6 C8|100n"}},
        OptionCase{"AGroupedListIsSplitUnlessToldOtherwise",
                   {{"C5, C6", "100n"}, {"C8", "100n"}, {"R1-R3", "1k"}},
                   kNothing,
                   {"3|C5 C6 C8|100n", "3|R1 R2 R3|1k"}},
        OptionCase{"AListOfSingleReferencesIsNotChangedByAuto",
                   {{"C5", "100n"}, {"C8 ", "100n"}, {"R1", "1k"}},
                   kNothing,
                   {"2|C5 C8|100n", "1|R1|1k"}},
        OptionCase{"QuantityColumnCountsAndTakesTheTotal",
                   {{"R1,R2", "1k", "2"}, {"R3", "1k", "5"}},
                   [](CollateOptions& o) {
                       // The quantity column is summed, 2 + 5 = 7. The total is written both as
                       // the group quantity and back into column 2, which keeps its position after
                       // the key column.
                       o.splitReferences = ReferenceSplit::Yes;
                       o.quantityColumn = 2;
                   },
                   {"7|R1 R2 R3|1k|7"}},
        OptionCase{"QuantityTextFallsBackToTheReferences",
                   {{"R1,R2", "1k", "two"}, {"R3", "1k", "-1"}},
                   [](CollateOptions& o) {
                       // Neither "two" nor "-1" is accepted as a quantity, so each row counts its
                       // own references instead: two for R1,R2 plus one for R3 gives 3.
                       o.splitReferences = ReferenceSplit::Yes;
                       o.quantityColumn = 2;
                   },
                   {"3|R1 R2 R3|1k|3"}},
        OptionCase{"NaturalOrder",
                   {{"D15", "LED"}, {"D20", "LED"}, {"D36", "LED"}, {"D3", "LED"}, {"d4", "LED"}},
                   [](CollateOptions& o) { o.referenceOrder = ReferenceOrder::Natural; },
                   {"5|D3 d4 D15 D20 D36|LED"}},
        OptionCase{"Separator",
                   {{"C1", "1u"}, {"C2", "1u"}},
                   [](CollateOptions& o) { o.referenceSeparator = ", "; },
                   {"2|C1, C2|1u"}},
        OptionCase{
            "Ranges",
            {{"R3", "1k"}, {"R1", "1k"}, {"R2", "1k"}, {"R5", "1k"}, {"R7", "1k"}, {"R6", "1k"}},
            [](CollateOptions& o) {
                // Natural order sorts R1..R7, and consecutive runs collapse into ranges: R1,R2,R3
                // becomes R1-R3 and R5,R6,R7 becomes R5-R7. The quantity still counts all six.
                o.ranges = true;
                o.referenceOrder = ReferenceOrder::Natural;
            },
            {"6|R1-R3 R5-R7|1k"}},
        OptionCase{"DuplicateReferenceKeptOnce",
                   {{"R1", "1k"}, {"R2", "1k"}, {"R1", "1k"}, {"R2", "2k"}},
                   kNothing,
                   {"2|R1 R2|1k", "0||2k"}},
        OptionCase{"BoardsAndPercentSpares",
                   {{"R1", "1k"}, {"R2", "1k"}, {"R3", "2k", "", "", "note"}},
                   [](CollateOptions& o) {
                       // The order quantity is rounded up: 2 parts × 3 boards = 6, plus 10% is
                       // 6.6, giving 7; 1 × 3 = 3, plus 10% is 3.3, giving 4. The value goes into
                       // a new column after the widest row, so shorter rows get empty cells before
                       // it.
                       o.boards = 3;
                       o.sparesPercent = 10;
                   },
                   {"2|R1 R2|1k||||7", "1|R3|2k|||note|4"}},
        OptionCase{"FixedSpares",
                   {{"R1", "1k"}, {"R2", "1k"}},
                   [](CollateOptions& o) { o.sparesFixed = 5; },
                   {"2|R1 R2|1k|7"}},
        OptionCase{"ConflictsShown",
                   {{"R1", "10k", "0603"}, {"R2", "10k", "0805"}, {"R3", "10k", " 0603"}},
                   [](CollateOptions& o) { o.showConflicts = true; },
                   {"3|R1 R2 R3|10k|0603 | 0805"}},
        OptionCase{"ConflictsNotShownKeepTheFirst",
                   {{"R1", "10k", "0603"}, {"R2", "10k", "0805"}},
                   kNothing,
                   {"2|R1 R2|10k|0603"}},
        OptionCase{"NearDuplicatesApartUnlessAsked",
                   {{"C1", "100n"}, {"C2", "100nF"}, {"C3", "0.1u"}, {"C4", "100 nF"}},
                   kNothing,
                   {"1|C1|100n", "1|C2|100nF", "1|C3|0.1u", "1|C4|100 nF"}},
        OptionCase{"NearDuplicatesMerged",
                   {{"C1", "100n"}, {"R1", "4k7"}, {"C2", "100nF"}, {"C3", "0.1u"}, {"R2", "4.7k"}},
                   [](CollateOptions& o) { o.mergeNearDuplicates = true; },
                   {"3|C1 C2 C3|100n", "2|R1 R2|4k7"}},
        OptionCase{"HeaderRowStaysFirst",
                   {{"Ref", "Value"}, {"R1", "1k"}, {"R2", "1k"}, {"Ref", "Value"}},
                   kNothing,
                   {"Qty|Ref|Value", "2|R1 R2|1k", "1|Ref|Value"},
                   true},
        OptionCase{"HeaderRowGetsOrderQty",
                   {{"Ref", "Value"}, {"R1", "1k"}},
                   [](CollateOptions& o) { o.boards = 2; },
                   {"Qty|Ref|Value|Order Qty", "1|R1|1k|2"},
                   true}),
    [](const auto& test) { return std::string(test.param.name); });

// Runs one table through every kind of finding. The report's row numbers are each row's position
// in this list plus one, so the header is row 1: the row without a reference is 7, and SW1 and
// R9-R7 are 8 and 9. There are 6 groups (10k, 1k, 4k7, 4.7k, SW1, R9-R7); C1 is dropped as
// do-not-fit. The parts total 3 + 0 + 3 + 1 + 1 + 1 = 9.
TEST(OptionsCollate, ReportsWhatItFound) {
    CellTable table = TableWithRows(8, {{"Ref", "Value", "Footprint", "Qty", "Fit"},
                                        {"R1, R2", "10k", "0603", "2"},
                                        {"R3", "10K", "0805", "1"},
                                        {"R2", "1k", "0603", "one"},
                                        {"R4-R1", "4k7", "", "3"},
                                        {"C1", "100n", "", "", "DNP"},
                                        {"", "4.7k", "", "1"},
                                        {"SW1", "", "", "1"},
                                        {"R9-R7", "", "", "1"}});
    table.SetFirstRowIsHeader(true);
    CollateOptions options{.keyColumns = {1}, .refColumn = 0};
    options.doNotFit.columns = {4};
    options.splitReferences = ReferenceSplit::Yes;
    options.quantityColumn = 3;
    // The row without a reference would be a class of its own.
    options.groupByReferenceClass = false;
    CollateReport report;
    ASSERT_EQ(CollateWithOptions(table, options, report), std::nullopt);
    EXPECT_EQ(report.rowsIn, 8);
    EXPECT_EQ(report.groups, 6);
    // Only C1 carries a marker in the Fit column; its reference is listed even though its row is
    // dropped.
    EXPECT_EQ(report.doNotFit, Strings{"C1"});
    // 10K folds into the 10k group, whose footprints differ: 0603 for R1 and R2, 0805 for R3.
    // Values are listed in first-seen order with their references and counts.
    ASSERT_EQ(report.conflicts.size(), 1U);
    EXPECT_EQ(report.conflicts[0].key, "10k");
    ASSERT_EQ(report.conflicts[0].columns.size(), 1U);
    const ConflictColumn& conflict = report.conflicts[0].columns[0];
    EXPECT_EQ(conflict.column, 2);
    ASSERT_EQ(conflict.values.size(), 2U);
    EXPECT_EQ(conflict.values[0].value, "0603");
    EXPECT_EQ(conflict.values[0].refs, (Strings{"R1", "R2"}));
    EXPECT_EQ(conflict.values[0].count, 2);
    EXPECT_EQ(conflict.values[1].refs, Strings{"R3"});
    // Near duplicates are reported even though mergeNearDuplicates is off and the two rows stay
    // apart.
    EXPECT_EQ(report.nearDuplicateKeys, (std::vector<Strings>{{"4k7", "4.7k"}}));
    EXPECT_EQ(report.duplicateReferences, Strings{"R2"});
    EXPECT_EQ(report.rowsWithoutReference, std::vector<int>{7});
    EXPECT_EQ(report.rowsWithoutKey, (std::vector<int>{8, 9}));
    // Descending ranges are listed and left as written rather than expanded.
    EXPECT_EQ(report.rangesNotExpanded, (Strings{"R4-R1", "R9-R7"}));
    ASSERT_EQ(report.quantityNotes.size(), 2U);
    EXPECT_EQ(report.quantityNotes[0].kind, QuantityNote::Kind::NotANumber);
    // "one" in row 4 is not a number. Row 5 says 3, yet its unexpanded range counts as one
    // reference, so it is reported as a mismatch while the group keeps 3.
    EXPECT_EQ(report.quantityNotes[0].row, 4);
    EXPECT_EQ(report.quantityNotes[1].kind, QuantityNote::Kind::Mismatch);
    EXPECT_EQ(report.quantityNotes[1].row, 5);
    // R2 of the 1k row is the doubled one: that row counts its other
    // references, none; the row with a quantity of text counts them too.
    EXPECT_EQ(DataLines(table),
              (Lines{"Qty|Ref|Value|Footprint|Qty|Fit", "3|R1 R2 R3|10k|0603|3", "0||1k|0603|0",
                     "3|R4-R1|4k7||3", "1||4.7k||1", "1|SW1|||1", "1|R9-R7|||1"}));
    // The part total adds the group quantities shown above, including the 0 of the 1k group.
    EXPECT_EQ(report.parts, 9);
}

// Each case gets a fresh 4-column table, hence "columns 0 to 3" in the messages. The test checks
// the exact text and that a refused call leaves the table exactly as before.
TEST(OptionsCollate, RefusesOptionsTheTableCannotMeetAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(CollateOptions&)> set;
        const char* message;
    };
    const std::vector<Case> cases{
        {"NoKey", [](CollateOptions& o) { o.keyColumns.clear(); },
         "Choose at least one key column"},
        {"KeyOutside",
         [](CollateOptions& o) {
             // The first key is valid and the second is not, so every key column is checked, not
             // just the first.
             o.keyColumns = {1, 999999999};
         },
         "Key column 999999999 is outside the table (columns 0 to 3)"},
        {"NegativeRef", [](CollateOptions& o) { o.refColumn = -1; },
         "Reference column -1 is outside the table (columns 0 to 3)"},
        {"QuantityOutside", [](CollateOptions& o) { o.quantityColumn = 4; },
         "Quantity column 4 is outside the table (columns 0 to 3)"},
        {"QuantityIsTheReference", [](CollateOptions& o) { o.quantityColumn = 0; },
         "The quantity column 0 is the reference column; choose another"},
        {"QuantityIsAKey",
         [](CollateOptions& o) {
             // The quantity column matches the second key, so it is compared against every key
             // column.
             o.keyColumns = {2, 1};
             o.quantityColumn = 1;
         },
         "The quantity column 1 is a key column; choose another"},
        {"DoNotFitOutside",
         [](CollateOptions& o) {
             // Column 2 is valid, so the message names 7: each do-not-fit column is checked.
             o.doNotFit.columns = {2, 7};
         },
         "Do-not-fit column 7 is outside the table (columns 0 to 3)"},
        {"NoBoards", [](CollateOptions& o) { o.boards = 0; },
         "The number of boards must be from 1 to 1000000000"},
        {"NegativeSpares", [](CollateOptions& o) { o.sparesFixed = -1; },
         "Spares must be from 0 to 1000000000"},
        {"HugePercent", [](CollateOptions& o) { o.sparesPercent = 20000; },
         "Spares must be from 0% to 10000%"},
    };
    for (const Case& c : cases) {
        CellTable table = TableWithRows(4, {{"R1", "1k"}, {"R2", "1k"}});
        const std::string before = TableState(table);
        CollateOptions options = Base();
        c.set(options);
        CollateReport report;
        EXPECT_EQ(CollateWithOptions(table, options, report), c.message) << c.name;
        EXPECT_EQ(TableState(table), before) << c.name;
    }
}

// Checks that very large reference lists finish. A huge range is only reported, while a set that
// would expand too far is refused by throwing, and the table is left as it was.
TEST(OptionsCollate, HugeInputsAreReportedOrRefusedWithoutAHang) {
    // 100,000 references in one cell.
    std::string many;
    for (int i = 1; i <= 100000; ++i) {
        many += 'R';
        many += std::to_string(i);
        many += ", ";
    }
    // R1-R999999999 is not expanded: it is reported, kept as written, and counts as one reference.
    CellTable table = TableWithRows(4, {{many, "1k"}, {"R1-R999999999", "2k"}});
    CollateOptions options = Base();
    options.splitReferences = ReferenceSplit::Yes;
    options.referenceOrder = ReferenceOrder::Natural;
    options.ranges = true;
    CollateReport report;
    ASSERT_EQ(CollateWithOptions(table, options, report), std::nullopt);
    EXPECT_EQ(report.rangesNotExpanded, Strings{"R1-R999999999"});
    // The 100,000 split references are sorted naturally and written as ten ranges of 10,000 each,
    // with the quantity still 100,000.
    EXPECT_EQ(DataLines(table), (Lines{"100000|R1-R10000 R10001-R20000 R20001-R30000 "
                                       "R30001-R40000 R40001-R50000 R50001-R60000 R60001-R70000 "
                                       "R70001-R80000 R80001-R90000 R90001-R100000|1k",
                                       "1|R1-R999999999|2k"}));

    // Ranges that together would write out too many references.
    std::string ranges;
    // 101 copies of R1-R10000 would write out 1,010,000 references, and the call throws ETooLarge
    // instead.
    for (int i = 0; i < 101; ++i)
        ranges += "R1-R10000 ";
    CellTable big = TableWithRows(4, {{ranges, "1k"}, {"R1", "1k"}});
    const std::string before = TableState(big);
    EXPECT_THROW((void)CollateWithOptions(big, options, report), ETooLarge);
    EXPECT_EQ(TableState(big), before);
}

struct MarkerCase {
    const char* cell;
    bool marker;
};

// A default rule matches whole cells after trimming, ignoring case. Extra inner spaces, as in "do
// not fit", or trailing characters, as in "DNP1", stop a match. A blank cell is never a marker.
TEST(DoNotFit, MarkersAreWholeWordsWithoutCaseAndAnEmptyCellIsFitted) {
    const DoNotFitRule rule;
    for (const MarkerCase& c :
         {MarkerCase{"DNP", true}, MarkerCase{"dnp ", true}, MarkerCase{" Do Not Populate", true},
          MarkerCase{"nostuff", true}, MarkerCase{"DNI", true}, MarkerCase{"", false},
          MarkerCase{"   ", false}, MarkerCase{"DNP1", false}, MarkerCase{"do  not fit", false},
          MarkerCase{"fitted", false}})
        EXPECT_EQ(rule.IsMarker(c.cell), c.marker) << c.cell;
    // Splits on commas, trims each word, drops empty pieces and keeps the original case.
    EXPECT_EQ(ParseWordList(" DNP, dnf,,Do Not Fit ,"), (Strings{"DNP", "dnf", "Do Not Fit"}));
}

struct SpellingCase {
    const char* a;
    const char* b;
    bool same;
};

// Two values count as near duplicates when their NearDuplicateForm strings are equal. The false
// cases must stay apart: different units or prefixes, and part names whose digits only look like
// values.
TEST(ValueSpelling, NearDuplicateFormsMatchTheCommonSpellings) {
    for (const SpellingCase& c : {
             SpellingCase{"100n", "100nF", true},
             SpellingCase{"100n", "0.1u", true},
             SpellingCase{"100n", "100 nF", true},
             SpellingCase{"0.1uF",
                          "0.1\xC2\xB5"
                          "F",
                          true},
             SpellingCase{"4k7", "4.7k", true},
             SpellingCase{"4k7", "4700", true},
             SpellingCase{"10R", "10", true},
             SpellingCase{"10R", "10 ohm", true},
             SpellingCase{"1M", "1000k", true},
             SpellingCase{"4R7", "4.7", true},
             SpellingCase{"100nF 50V", "0.1uF 50 V", true},
             SpellingCase{"100n", "100nH", false},
             SpellingCase{"1m", "1M", false},
             SpellingCase{"4k7", "47k", false},
             SpellingCase{"X7R", "X5R", false},
             SpellingCase{"47k 1%", "4.71k", false},
             SpellingCase{"0603", "0805", false},
             // Different parts whose names hold digits or whose units differ.
             SpellingCase{"1F", "1R", false},
             SpellingCase{"1F", "1", false},
             SpellingCase{"B10K", "B100K", false},
             SpellingCase{"M3x10", "M3x100", false},
             SpellingCase{"74HC10", "74HC100", false},
             SpellingCase{"Conn_01x10", "Conn_01x100", false},
             SpellingCase{"Conn_01x10", "Conn_01x010", false},
             SpellingCase{"100n", "100u", false},
             SpellingCase{"1k", "1M", false},
             SpellingCase{"0R", "0.1R", false},
             SpellingCase{"10uF", "10uH", false},
             SpellingCase{"5mA", "5A", false},
             SpellingCase{"16MHz", "16mHz", false},
             SpellingCase{"4R7", "4R7F", false},
             SpellingCase{"100nF X7R", "0.1uF X7R", false},
             // The same part spelt otherwise.
             SpellingCase{"100nF", "0.1 uF", true},
             SpellingCase{"10R", "10\xCE\xA9", true},
             SpellingCase{"16MHz", "16 MHz", true},
             SpellingCase{"2u2", "2.2uF", true},
             SpellingCase{"1K", "1k", true},
             SpellingCase{"Conn 01x10", "Conn01x10", true},
         })
        EXPECT_EQ(NearDuplicateForm(c.a) == NearDuplicateForm(c.b), c.same)
            << c.a << " / " << c.b << ": " << NearDuplicateForm(c.a) << " / "
            << NearDuplicateForm(c.b);
}

// AppendGroupingKey folds case except where M or m follows a number, as in 10M, 1M5 and 16MHz. In
// part names such as 2N7002M, MMBT3904 and M3x10 it folds them too.
TEST(ValueSpelling, GroupingKeysFoldAllButMegaAndMilli) {
    struct Case {
        const char* cell;
        const char* key;
    };
    for (const Case& c : {
             Case{"10M", "10M"},
             Case{"10m", "10m"},
             Case{"1M5", "1M5"},
             Case{"10 M", "10 M"},
             Case{"16MHz", "16Mhz"},
             Case{"10K", "10k"},
             Case{"100NF", "100nf"},
             Case{"10M 1% 0603", "10M 1% 0603"},
             Case{"2N7002M", "2n7002m"},
             Case{"MMBT3904", "mmbt3904"},
             Case{"M3x10", "m3x10"},
         }) {
        // The key starts with "|" to check that the function appends to the string rather than
        // replacing it.
        std::string key = "|";
        AppendGroupingKey(key, c.cell);
        EXPECT_EQ(key, std::string("|") + c.key) << c.cell;
    }
}

// Runs the same rows with the class split on and off. C and L rows share a value and footprint;
// the report lists the shared key with both classes either way, and records whether it split them.
TEST(OptionsCollate, ReferenceClassesSplitByDefaultAndAreReported) {
    const Rows rows{{"C5", "10u", "0805"}, {"L1", "10u", "0805"}, {"C6", "10u", "0805"}};
    for (const bool split : {true, false}) {
        CellTable table = TableWithRows(4, rows);
        CollateOptions options = Base();
        options.keyColumns = {1, 2};
        options.groupByReferenceClass = split;
        CollateReport report;
        ASSERT_EQ(CollateWithOptions(table, options, report), std::nullopt);
        const Lines expected =
            split ? Lines{"2|C5 C6|10u|0805", "1|L1|10u|0805"} : Lines{"3|C5 L1 C6|10u|0805"};
        EXPECT_EQ(DataLines(table), expected);
        ASSERT_EQ(report.referenceClasses.size(), 1U);
        EXPECT_EQ(report.referenceClasses[0].key, "10u | 0805");
        EXPECT_EQ(report.referenceClasses[0].classes, (Strings{"C", "L"}));
        EXPECT_EQ(report.splitByReferenceClass, split);
    }
}

// Merging joins only forms that are truly the same, such as 1R and 1, under the first-seen
// spelling. 1F, 1M against 1m, 100u, and names like 74HC10 against 74HC100 all stay apart.
TEST(OptionsCollate, MergedNearDuplicatesNeverJoinDifferentParts) {
    CellTable table = TableWithRows(3, {{"C1", "1F"},
                                        {"R1", "1R"},
                                        {"R2", "1"},
                                        {"U1", "74HC10"},
                                        {"U2", "74HC100"},
                                        {"RV1", "B10K"},
                                        {"RV2", "B100K"},
                                        {"R3", "1M"},
                                        {"R4", "1m"},
                                        {"C2", "100n"},
                                        {"C3", "100nF"},
                                        {"C4", "0.1u"},
                                        {"C5", "100 nF"},
                                        {"C6", "100u"}});
    CollateOptions options = Base();
    options.mergeNearDuplicates = true;
    CollateReport report;
    ASSERT_EQ(CollateWithOptions(table, options, report), std::nullopt);
    EXPECT_EQ(DataLines(table),
              (Lines{"1|C1|1F", "2|R1 R2|1R", "1|U1|74HC10", "1|U2|74HC100", "1|RV1|B10K",
                     "1|RV2|B100K", "1|R3|1M", "1|R4|1m", "4|C2 C3 C4 C5|100n", "1|C6|100u"}));
}

}  // namespace
