/*
 * Checks how CollateOutcome words a CollateReport as findings and a counts line. Each
 * parameterized case fills a report, runs it through CollateOutcome and flattens the findings to
 * Line values of kind, text and result row. The list must match in full and in order. A separate
 * test checks the summary sentence, the named counts and that no refusal is set.
 */
#include "core/collate/CollateFindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tallovar;

namespace {

// The defaulted equality lets EXPECT_EQ compare whole vectors, so an extra, missing or reordered
// finding fails the case.
struct Line {
    std::string kind;
    std::string text;
    int resultRow;
    friend bool operator==(const Line&, const Line&) = default;
};

// Lets gtest print a mismatched Line as readable text in the failure message.
void PrintTo(const Line& line, std::ostream* os) {
    *os << line.kind << ": " << line.text << " -> " << line.resultRow;
}

// Kind is copied into a std::string so the comparison goes by its text.
std::vector<Line> Lines(const CommandOutcome& outcome) {
    std::vector<Line> lines;
    for (const Finding& finding : outcome.findings)
        lines.push_back(Line{std::string(finding.kind), finding.text, finding.resultRow});
    return lines;
}

// One report with the exact findings it must produce, in order.
struct FindingsCase {
    const char* name;
    CollateReport report;
    std::vector<Line> lines;
};

void PrintTo(const FindingsCase& c, std::ostream* os) {
    *os << c.name;
}

class CollateFindings : public ::testing::TestWithParam<FindingsCase> {};

TEST_P(CollateFindings, WordsEachFindingOnce) {
    EXPECT_EQ(Lines(CollateOutcome(GetParam().report)), GetParam().lines);
}

// A value whose references were not all kept says how many more.
CollateReport OneConflict() {
    ConflictColumn column;
    // Worked wording: '0603' counts 3 but keeps R1 R2, so it reads "and 1 more"; '0805' keeps its
    // only reference; '1206' keeps none, so it reads "(4 references)".
    column.column = 2;
    column.values = {ConflictValue{"0603", 3, {"R1", "R2"}}, ConflictValue{"0805", 1, {"R10"}},
                     ConflictValue{"1206", 4, {}}};
    CollateReport report;
    // The 2 given here comes back as the finding's result row.
    report.conflicts.push_back(Conflict{"10k", 2, {column}});
    return report;
}

// A report with only what fill sets.
template <typename Fill>
CollateReport Report(Fill&& fill) {
    CollateReport report;
    fill(report);
    return report;
}

INSTANTIATE_TEST_SUITE_P(
    Collate, CollateFindings,
    ::testing::Values(FindingsCase{"Nothing", CollateReport{}, {}},
                      // A value whose references were not all kept says how many more.
                      FindingsCase{"ConflictsPointAtTheirGroup",
                                   OneConflict(),
                                   {{"Conflicts",
                                     "10k, column 2: '0603' (R1 R2 and 1 more), '0805' (R10), "
                                     "'1206' (4 references)",
                                     2}}},
                      FindingsCase{"ReferenceListsOneFindingEach",
                                   Report([](CollateReport& r) {
                                       // Expected order puts doubled references before "Do not
                                       // fit", one finding per reference, each with result row 0.
                                       r.doNotFit = {"C1"};
                                       r.duplicateReferences = {"R2", "R3"};
                                   }),
                                   {{"Doubled references, kept once", "R2", 0},
                                    {"Doubled references, kept once", "R3", 0},
                                    {"Do not fit", "C1", 0}}},
                      FindingsCase{
                          "RowsPointAtTheRowTheyWentInto",
                          Report([](CollateReport& r) {
                              r.rowsWithoutReference = {3};
                              r.rowsWithoutKey = {9};
                              r.quantityNotes = {{QuantityNote::Kind::Mismatch, 5, "3", 2},
                                                 {QuantityNote::Kind::NotANumber, 1, "x", 1}};
                              // Source rows map to result rows through this list. Row 3 gives
                              // resultRowOf[3] = 2, row 5 gives 3, row 1 gives 1, and row 9 lies
                              // past the list and gives 0.
                              r.resultRowOf = {0, 1, 1, 2, 0, 3};
                          }),
                          {{"Rows without a reference", "row 3", 2},
                           {"Rows without a key", "row 9", 0},
                           {"Quantities that differ from the references (the quantity counts)",
                            "row 5: quantity '3' but 2 references", 3},
                           {"Quantities that are no count (the references count)",
                            "row 1: quantity 'x' is no count", 1}}},
                      FindingsCase{"ReferenceClassesMergedOrSplit",
                                   Report([](CollateReport& r) {
                                       r.nearDuplicateKeys = {{"100n", "0.1u"}};
                                       r.referenceClasses = {{"10u", {"C", ""}}};
                                       // With splitting off, the classes of '10u' are worded as
                                       // merged, and the empty class reads "(none)".
                                       r.splitByReferenceClass = false;
                                   }),
                                   {{"Reference classes merged", "10u: C (none)", 0},
                                    {"Near-duplicate keys", "100n = 0.1u", 0}}}));

TEST(CollateFindings, TheCountsLineNamesEveryCount) {
    const CommandOutcome outcome = CollateOutcome(Report([](CollateReport& r) {
        r.rowsIn = 7;
        r.groups = 5;
        r.parts = 6;
        r.doNotFit = {"C1"};
        r.duplicateReferences = {"R2"};
    }));
    // Zero conflicts and zero near-duplicate keys are still named in the line.
    EXPECT_EQ(outcome.summary,
              "7 rows in, 5 groups, 6 parts, 1 do not fit, 0 conflicts, 0 near-duplicate keys, 1 "
              "doubled references");
    EXPECT_EQ(outcome.Count("parts"), 6);
    EXPECT_EQ(outcome.Count("doubledReferences"), 1);
    EXPECT_EQ(outcome.refusal, std::nullopt);
}

}  // namespace
