/*
 * Checks CompareTables on small hand-written lists, each case giving the expected change lines and
 * part lines. List builds a table from rows under a header, and Base gives the options every case
 * starts from: references in column 0, value and footprint as the part key, and fit marks in
 * column 4. A case's set may change those options before the compare. Lines and Parts reduce the
 * report to short strings, so a case reads as the report would print. Further tests cover a Qty
 * column, refused inputs, lists without a header, header folding and column maps, and the counts
 * and line table built from a report.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/compare/BomCompare.h"
#include "core/compare/ColumnPairing.h"
#include "core/compare/CompareFindings.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::TableWithRows;
using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

namespace {

const std::vector<std::string> kHeader = {"Ref", "Value", "Footprint", "MPN", "Fit"};

// Builds an eight-column table with the header on top. Rows may have fewer cells than the header
// names.
CellTable List(const Rows& rows, const std::vector<std::string>& header = kHeader) {
    Rows all{header};
    all.insert(all.end(), rows.begin(), rows.end());
    CellTable table = TableWithRows(8, all);
    table.SetFirstRowIsHeader(true);
    return table;
}

CompareOptions Base() {
    CompareOptions options;
    options.refColumn = 0;
    options.keyColumns = {1, 2};
    options.doNotFit.columns = {4};
    return options;
}

// "changed C5 Value 100n->1u", "added R9", ...
Strings Lines(const CompareReport& report) {
    Strings out;
    for (const CompareLine& line : CompareLines(report)) {
        std::string text = std::string(ChangeKindName(line.kind)) + " " + line.ref;
        // Fit changes carry no column, so the line reads "not fitted R2 fitted->not fitted". Added
        // and removed lines carry neither a column nor values.
        if (!line.column.empty()) text += " " + line.column;
        if (!line.before.empty() || !line.after.empty())
            text += " " + line.before + "->" + line.after;
        out.push_back(text);
    }
    return out;
}

// "100n | 0603: 2->1 -C2".
Strings Parts(const CompareReport& report) {
    Strings out;
    // Unlike the differential test, references keep the report's order, so the expected text fixes
    // that order too.
    for (const QuantityChange& part : report.quantities) {
        std::string text =
            part.key + ": " + std::to_string(part.before) + "->" + std::to_string(part.after);
        for (const std::string& ref : part.addedRefs)
            text += " +" + ref;
        for (const std::string& ref : part.removedRefs)
            text += " -" + ref;
        out.push_back(text);
    }
    return out;
}

// One case in the table. The last three fields have defaults, so most cases give only a name, the
// rows and the expected lines and parts.
struct CompareCase {
    const char* name;
    Rows before;
    Rows after;
    Strings lines;
    Strings parts;
    std::function<void(CompareOptions&)> set = [](CompareOptions&) {};
    std::vector<std::string> afterHeader = kHeader;
    Strings duplicatesAfter = {};
};

// Gives gtest the case name to print when a case fails.
void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareCases : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCases, FindsTheChanges) {
    const CompareCase& c = GetParam();
    const CellTable before = List(c.before);
    // Only the after list may take a different header, which is how pairing by column name is
    // tested.
    const CellTable after = List(c.after, c.afterHeader);
    CompareOptions options = Base();
    c.set(options);
    CompareReport report;
    ASSERT_EQ(CompareTables(before, after, options, report), std::nullopt);
    EXPECT_EQ(Lines(report), c.lines);
    EXPECT_EQ(Parts(report), c.parts);
    EXPECT_EQ(report.duplicatesAfter, c.duplicatesAfter);
    // Equal must be true exactly when every expected line is spelling only, including when there
    // are no lines at all. Spelling differences alone leave two lists equal.
    const bool onlySpelling = std::all_of(c.lines.begin(), c.lines.end(), [](const std::string& l) {
        return l.starts_with("spelling only");
    });
    EXPECT_EQ(report.Equal(), onlySpelling);
}

// In MovedBetweenGroups, C2 moves from the 100n group to the 1u group, giving one change line but
// two part lines, 2->1 and 1->2. An MPN change leaves counts alone because MPN is not a key
// column. A range R1-R4 equals four single rows in any order. In DuplicateReferenceOnOneSide, R1
// appears twice after; it is listed as a duplicate and its 1k copy yields no line. 10K and 10k are
// the same value, but 10M and 10m are not.
INSTANTIATE_TEST_SUITE_P(
    BomCompare, CompareCases,
    ::testing::Values(CompareCase{"Added",
                                  {{"R1", "10k", "0603"}},
                                  {{"R1", "10k", "0603"}, {"R2", "10k", "0603"}},
                                  {"added R2"},
                                  {"10k | 0603: 1->2 +R2"}},
                      CompareCase{"Removed",
                                  {{"R1", "10k", "0603"}, {"C1", "1u", "0805"}},
                                  {{"R1", "10k", "0603"}},
                                  {"removed C1"},
                                  {"1u | 0805: 1->0 -C1"}},
                      CompareCase{"MovedBetweenGroups",
                                  {{"C1 C2", "100n", "0603"}, {"C3", "1u", "0603"}},
                                  {{"C1", "100n", "0603"}, {"C2, C3", "1u", "0603"}},
                                  {"changed C2 Value 100n->1u"},
                                  {"100n | 0603: 2->1 -C2", "1u | 0603: 1->2 +C2"}},
                      CompareCase{"ValueChanged",
                                  {{"R1", "10k", "0603"}, {"R2", "10k", "0603"}},
                                  {{"R1", "10k", "0603"}, {"R2", "4k7", "0603"}},
                                  {"changed R2 Value 10k->4k7"},
                                  {"10k | 0603: 2->1 -R2", "4k7 | 0603: 0->1 +R2"}},
                      CompareCase{"FootprintChanged",
                                  {{"R1", "10k", "0603"}},
                                  {{"R1", "10k", "0402"}},
                                  {"changed R1 Footprint 0603->0402"},
                                  {"10k | 0603: 1->0 -R1", "10k | 0402: 0->1 +R1"}},
                      CompareCase{"MpnChangedKeepsTheCount",
                                  {{"R1", "10k", "0603", "RC0603-10K"}},
                                  {{"R1", "10k", "0603", "ERJ-3EKF1002"}},
                                  {"changed R1 MPN RC0603-10K->ERJ-3EKF1002"},
                                  {}},
                      CompareCase{"KeyColumnsComeFirst",
                                  {{"R1", "10k", "0603", "A"}},
                                  {{"R1", "4k7", "0603", "B"}},
                                  {"changed R1 Value 10k->4k7", "changed R1 MPN A->B"},
                                  {"10k | 0603: 1->0 -R1", "4k7 | 0603: 0->1 +R1"}},
                      CompareCase{"BecameDoNotFit",
                                  {{"R1", "10k", "0603"}, {"R2", "10k", "0603"}},
                                  {{"R1", "10k", "0603"}, {"R2", "10k", "0603", "", "DNP"}},
                                  {"not fitted R2 fitted->not fitted"},
                                  {"10k | 0603: 2->1 -R2"}},
                      CompareCase{"FittedAgain",
                                  {{"R2", "10k", "0603", "", "dnf"}},
                                  {{"R2", "10k", "0603"}},
                                  {"fitted again R2 not fitted->fitted"},
                                  {"10k | 0603: 0->1 +R2"}},
                      CompareCase{"RangesAgainstSingleReferences",
                                  {{"R1-R4", "10k", "0603"}},
                                  {{"R3", "10k", "0603"},
                                   {"R1", "10k", "0603"},
                                   {"R4", "10k", "0603"},
                                   {"R2", "10k", "0603"}},
                                  {},
                                  {}},
                      CompareCase{"DuplicateReferenceOnOneSide",
                                  {{"R1", "10k", "0603"}},
                                  {{"R1", "10k", "0603"}, {"R1", "1k", "0603"}},
                                  {},
                                  {},
                                  [](CompareOptions&) {},
                                  kHeader,
                                  {"R1"}},
                      CompareCase{"ColumnNamesDiffer",
                                  {{"R1", "10k", "0603", "A"}},
                                  {{"1k", "R1", "B", "0603"}},
                                  {"changed R1 Value 10k->1k", "changed R1 MPN A->B"},
                                  {"10k | 0603: 1->0 -R1", "1k | 0603: 0->1 +R1"},
                                  [](CompareOptions& o) {
                                      // The after header differs by case, punctuation, order and
                                      // names. "VALUE" and "foot-print" pair by folded name, while
                                      // the map pairs Ref with Designator and MPN with "Mfr Part
                                      // #", which folds to the same name as "Mfr. Part". The value
                                      // goes from 10k to 1k and the MPN from A to B, while the
                                      // footprint, now in column 3, stays 0603.
                                      o.columnMap = {{"Ref", "Designator"}, {"MPN", "Mfr Part #"}};
                                  },
                                  {"VALUE", "Designator", "Mfr. Part", "foot-print", "FIT"}},
                      CompareCase{"SpellingOnly",
                                  {{"C1", "100n", "0603"}},
                                  {{"C1", "0.1uF", "0603"}},
                                  {"spelling only C1 Value 100n->0.1uF"},
                                  {}},
                      CompareCase{"SpellingAskedFor",
                                  {{"C1", "100n", "0603"}},
                                  {{"C1", "0.1uF", "0603"}},
                                  {"changed C1 Value 100n->0.1uF"},
                                  {"100n | 0603: 1->0 -C1", "0.1uF | 0603: 0->1 +C1"},
                                  [](CompareOptions& o) { o.spellingIsChange = true; }},
                      CompareCase{"CaseAndBlanksAreNoChange",
                                  {{"r1", "10K", " 0603 ", "abc"}},
                                  {{"R1", "10k", "0603", "ABC"}},
                                  {},
                                  {}},
                      CompareCase{"MegaAndMilliDiffer",
                                  {{"R1", "10M", "0603"}},
                                  {{"R1", "10m", "0603"}},
                                  {"changed R1 Value 10M->10m"},
                                  {"10M | 0603: 1->0 -R1", "10m | 0603: 0->1 +R1"}},
                      CompareCase{
                          "ResortedIsEqual",
                          {{"R1", "10k", "0603"}, {"C1", "1u", "0805"}, {"U1", "LM358", "SOIC-8"}},
                          {{"U1", "LM358", "SOIC-8"}, {"C1", "1u", "0805"}, {"R1", "10k", "0603"}},
                          {},
                          {}},
                      CompareCase{"QuantityColumnOfAGroupIsNoChange",
                                  {{"C1 C2", "100n", "0603", "", "", "2"}},
                                  {{"C1", "100n", "0603", "", "", "1"}},
                                  {"removed C2"},
                                  {"100n | 0603: 2->1 -C2"},
                                  [](CompareOptions& o) { o.quantityColumn = 5; },
                                  kHeader}));

// No quantityColumn is set here, yet the Qty cell falling from 2 to 1 as "C1 C2" splits into two
// rows is no change. The report is equal, and both references count as unchanged.
TEST(BomCompare, QuantityColumnByName) {
    const std::vector<std::string> header = {"Ref", "Value", "Footprint", "MPN", "Fit", "Qty"};
    const CellTable before = List({{"C1 C2", "100n", "0603", "", "", "2"}}, header);
    const CellTable after =
        List({{"C1", "100n", "0603", "", "", "1"}, {"C2", "100n", "0603", "", "", "1"}}, header);
    CompareReport report;
    ASSERT_EQ(CompareTables(before, after, Base(), report), std::nullopt);
    EXPECT_TRUE(report.Equal());
    EXPECT_EQ(report.unchanged, 2);
}

// A key column past the table's eight columns, 0 to 7, is refused with a message. So is an after
// list whose header lacks the reference column's name, 'Ref'.
TEST(BomCompare, RefusesWhatItCannotCompare) {
    const CellTable before = List({{"R1", "10k"}});
    CompareReport report;
    CompareOptions outside = Base();
    outside.keyColumns = {9};
    EXPECT_EQ(CompareTables(before, before, outside, report),
              "Key column 9 is outside the table (columns 0 to 7)");
    const CellTable other = List({{"R1", "10k"}}, {"Designator", "Value"});
    EXPECT_EQ(CompareTables(before, other, Base(), report), "The other list has no column 'Ref'");
}

// With no header row, columns pair by position and are named by number, so the value change reads
// "column 1".
TEST(BomCompare, ListsWithoutHeaderPairByPosition) {
    CellTable before = TableWithRows(8, {{"R1", "10k", "0603"}});
    CellTable after = TableWithRows(8, {{"R1", "22k", "0603"}});
    CompareReport report;
    ASSERT_EQ(CompareTables(before, after, Base(), report), std::nullopt);
    EXPECT_EQ(Lines(report), Strings{"changed R1 column 1 10k->22k"});
}

// As these examples show, FoldHeaderName drops case, blanks, '.', '#' and '-'. ParseColumnMap
// reads comma-separated "name = name" pairs, trims each side and skips the empty piece after a
// trailing comma. Given a piece without '=', it returns nothing and puts that piece into bad.
TEST(ColumnPairing, FoldsNamesAndReadsMaps) {
    EXPECT_EQ(FoldHeaderName("Mfr. Part #"), "mfrpart");
    EXPECT_EQ(FoldHeaderName(" Foot-Print "), "footprint");
    std::string bad;
    const auto map = ParseColumnMap("Mfr Part = MPN, Val=Value,", bad);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].first, "Mfr Part");
    EXPECT_EQ(map[0].second, "MPN");
    EXPECT_TRUE(bad.empty());
    EXPECT_TRUE(ParseColumnMap("Value", bad).empty());
    EXPECT_EQ(bad, "Value");
}

// Trace: R1 goes from 10k to 22k, R2 leaves and R3 arrives in the 1k group. Parts are reported for
// 10k (1->0), 22k (0->1) and 1k, whose count stays 1->1 while its references change, hence "3
// parts change count". No reference is unchanged.
TEST(CompareFindings, CountsAndTableOfLines) {
    const CellTable before = List({{"R1", "10k", "0603"}, {"R2", "1k", "0603"}});
    const CellTable after = List({{"R1", "22k", "0603"}, {"R3", "1k", "0603"}});
    CompareReport report;
    ASSERT_EQ(CompareTables(before, after, Base(), report), std::nullopt);
    const CommandOutcome outcome = CompareOutcome(report);
    EXPECT_EQ(outcome.Count("added"), 1);
    EXPECT_EQ(outcome.Count("removed"), 1);
    EXPECT_EQ(outcome.Count("changed"), 1);
    EXPECT_EQ(outcome.summary,
              "1 added, 1 removed, 1 changed, 0 not fitted, 0 fitted again, 0 spelling only, 0 "
              "unchanged; 3 parts change count");
    // Added and removed lines have no column or values, so their rows hold only the kind and the
    // reference.
    const CellTable lines = CompareLinesTable(CompareLines(report));
    EXPECT_EQ(tallovar::testing::DataLines(lines),
              (Strings{"Change|Reference|Column|Old|New", "changed|R1|Value|10k|22k", "removed|R2",
                       "added|R3"}));
}

}  // namespace
