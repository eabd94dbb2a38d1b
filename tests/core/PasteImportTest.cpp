/*
 * Tests PasteImport, which writes tab-separated clipboard text into a CellTable, one line per row
 * starting at row 1. Only lines whose sort-index field is not blank are written; everything below
 * the label row that the paste does not write ends up empty. A paste can be refused in two ways: a
 * message for a skip or sort index beyond a line's fields, or EListError for a negative sort
 * index. In either case the table, LastCol and selection are left untouched. The fixture starts
 * from a table holding old content, and a random test checks that every outcome is one of these
 * two.
 */
#include "core/io/PasteImport.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

// Refusal texts compared exactly against PasteImport's return value.
const std::string kSkipMessage = "Skip checked and Skip index greater than number of columns";
const std::string kSortMessage = "Sort index greater than number of columns";

// GCC 12 warns wrongly about "R" + std::to_string(i).
std::string Numbered(const char* prefix, int number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// A window-like table after start-up, with some old content that a paste must
// not let show through.
struct PasteFixture : ::testing::Test {
    // Rebuilt in SetUp for every test, so no paste carries over into another test.
    CellTable table;

    void SetUp() override {
        table = TableWithOldContent();
        // An old cell in the last column (29) at row 200, far below any paste, so tests can check
        // that it disappears.
        table.SetCell(29, 200, "last");
    }

    // doSkip defaults to off, so most tests pass only the text and the sort index.
    std::optional<std::string> Paste(std::string_view text, int sortIndex, bool doSkip = false,
                                     int skipIndex = 0) {
        return PasteImport(table, text, sortIndex, doSkip, skipIndex);
    }
};

}  // namespace

TEST_F(PasteFixture, WritesKeyedLinesAndReplacesEverythingElse) {
    // With sort index 1 the keys are "10k" and an empty field, so only the first line is written.
    EXPECT_EQ(Paste("R1\t10k\t0805\r\nR2\t\t0603\r\n", 1), std::nullopt);
    // Row 0 keeps its column labels, so two pasted lines give 3 rows, while the 30 old columns
    // stay.
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.ColCount(), 30);
    EXPECT_EQ(RowCells(table, 1), (std::vector<std::string>{"R1", "10k", "0805"}));
    // The blank key leaves the row unwritten, and therefore empty: the old
    // content is gone, not merged into the next collate.
    EXPECT_EQ(RowCells(table, 2), std::vector<std::string>{});
    // LastCol is the field count of the widest line, 3 here, including lines left unwritten.
    EXPECT_EQ(table.LastCol(), 3);
    EXPECT_EQ(table.Cell(0, 0), "0");
    EXPECT_EQ(table.Cell(29, 0), "29");
    EXPECT_EQ(table.Selection(), (GridRect{0, 1, 0, 1}));
}

TEST_F(PasteFixture, ShorterLinesLeaveNoOldCellsBehind) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += Numbered("R", i) + "\tv\r\n";
    ASSERT_EQ(Paste(text, 1), std::nullopt);
    EXPECT_EQ(table.RowCount(), 11);
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(RowCells(table, r), (std::vector<std::string>{Numbered("R", r - 1), "v"}));
    EXPECT_EQ(table.RowHeight(3), 24);
    // Growing the table again shows empty rows, not the rows cut away.
    table.SetRowCount(201);
    EXPECT_EQ(table.Cell(29, 200), "");
}

TEST_F(PasteFixture, LastColIsTheWidestLineAfterClearing) {
    // A narrow paste over a wide table: LastCol restarts from 0.
    ASSERT_EQ(Paste("R1\tx\r\n", 0), std::nullopt);
    // LastCol is recomputed from this paste alone, not kept at the old table's width.
    EXPECT_EQ(table.LastCol(), 2);
    // A blank-key line still counts, unwritten.
    ASSERT_EQ(Paste("R1\tx\r\n\t\t\t\t\t\t\t\t\t\t\tz\r\n", 0), std::nullopt);
    // The unwritten second line has 12 fields (11 tabs), and that sets LastCol.
    EXPECT_EQ(table.LastCol(), 12);
    EXPECT_EQ(RowCells(table, 2), std::vector<std::string>{});
    EXPECT_EQ(table.ColCount(), 30);
}

// A 35-field line widens the table from 30 to 35 columns, and LastCol follows.
TEST_F(PasteFixture, WideLineGrowsTheTableLikeFileOpen) {
    std::string line = "R1";
    for (int c = 1; c < 35; ++c)
        line += "\tf" + std::to_string(c);
    ASSERT_EQ(Paste(line + "\r\nR2\r\n", 0), std::nullopt);
    EXPECT_EQ(table.ColCount(), 35);
    EXPECT_EQ(table.LastCol(), 35);
    EXPECT_EQ(table.Cell(34, 1), "f34");
    EXPECT_EQ(RowCells(table, 2), std::vector<std::string>{"R2"});
    EXPECT_EQ(table.Cell(29, 0), "29");
    EXPECT_EQ(table.Cell(30, 0), "");  // added columns get no label
}

// Pastes that a line refuses, or that fail on a negative sort index: the
// table, LastCol and selection stay exactly as they were.
struct RefusedCase {
    const char* name;
    std::string text;
    int sortIndex;
    bool doSkip;
    int skipIndex;
    std::optional<std::string> message;  // nothing: EListError(sortIndex)
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

// Combines the old-content fixture with a refusal case as the test parameter.
class RefusedPaste : public PasteFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPaste, ChangesNothing) {
    const RefusedCase& c = GetParam();
    const std::string before = TableState(table);
    // A message case expects a refusal returned as text; the rest expect EListError naming the
    // sort index. Either way the table must match its state from before the call.
    if (c.message) {
        EXPECT_EQ(Paste(c.text, c.sortIndex, c.doSkip, c.skipIndex), c.message);
    } else {
        try {
            (void)Paste(c.text, c.sortIndex, c.doSkip, c.skipIndex);
            // Reached only if the paste returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const EListError& error) {
            EXPECT_EQ(error.what(),
                      "List index out of bounds (" + std::to_string(c.sortIndex) + ")");
        }
    }
    EXPECT_EQ(TableState(table), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PasteImport, RefusedPaste, ::testing::Values(
    RefusedCase{"SkipIndexBeyondFiveFields", "a\tb\tc\td\te\r\n", 0, true, 7, kSkipMessage},
    RefusedCase{"SkipIndexBeyondLaterLine", "R1\tx\tNF\r\nR2\tx\r\n", 1, true, 2, kSkipMessage},
    RefusedCase{"BlankLineWithSkip", "R1\tx\r\n\r\nR2\tx\r\n", 1, true, 0, kSkipMessage},
    RefusedCase{"TwoFinalLineBreaksWithSkip", "R1\tx\r\nR2\ty\r\n\r\n", 1, true, 1, kSkipMessage},
    RefusedCase{"OneSpaceIsOneField", "R1\tx\r\n \r\n", 1, false, 0, kSortMessage},
    RefusedCase{"SortIndexBeyondFields", "R1\tx\r\n", 2, false, 0, kSortMessage},
    RefusedCase{"TrailingTabIsNoField", "R1\t\r\n", 1, false, 0, kSortMessage},
    // The skip test comes first on each line.
    RefusedCase{"SkipBeforeSort", "R1\r\n", 5, true, 3, kSkipMessage},
    RefusedCase{"NegativeSortIndex", "R1\tx\r\n", -1, false, 0, std::nullopt},
    RefusedCase{"NegativeSortIndexAfterBlankLine", "\r\nR1\r\n", -3, false, 0, std::nullopt},
    RefusedCase{"NegativeSortIndexAfterSkipTest", "R1\tx\r\n", -2, true, 1, std::nullopt},
    // The first line that refuses decides.
    RefusedCase{"SortMessageBeforeLaterSkipMessage", "R1\r\nR2\tx\r\n\r\n", 1, true, 0, kSortMessage},
    RefusedCase{"SkipMessageBeforeLaterNegativeSort", "\r\nR1\r\n", -1, true, 0, kSkipMessage}),
    [](const ::testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });
// clang-format on

// Pastes that go through although they look odd.
struct AcceptedCase {
    const char* name;
    std::string text;
    int sortIndex;
    bool doSkip;
    int skipIndex;
    int rowCount;
    int lastCol;
    std::vector<std::vector<std::string>> rows;  // data rows 1, 2, ...
};
void PrintTo(const AcceptedCase& c, std::ostream* out) {
    *out << c.name;
}

class AcceptedPaste : public PasteFixture, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedPaste, WritesTheKeyedRows) {
    const AcceptedCase& c = GetParam();
    ASSERT_EQ(Paste(c.text, c.sortIndex, c.doSkip, c.skipIndex), std::nullopt);
    EXPECT_EQ(table.RowCount(), c.rowCount);
    EXPECT_EQ(table.LastCol(), c.lastCol);
    for (int r = 1; r < table.RowCount(); ++r)
        EXPECT_EQ(RowCells(table, r), c.rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PasteImport, AcceptedPaste, ::testing::Values(
    AcceptedCase{"BlankLineWithoutSkip", "R1\tx\r\n\r\nR2\ty", 1, false, 0,
                 4, 2, {{"R1", "x"}, {}, {"R2", "y"}}},
    AcceptedCase{"NegativeSkipIndexNeverStops", "R1\tx\r\n\r\n", 1, true, -1,
                 3, 2, {{"R1", "x"}, {}}},
    AcceptedCase{"BlankKeyIsTrimmed", "R1\t \x01\t9\r\nR2\tv\r\n", 1, false, 0,
                 3, 3, {{}, {"R2", "v"}}},
    AcceptedCase{"KeyWithSurroundingBlanksIsKept", "R1\t 10k \r\n", 1, false, 0,
                 2, 2, {{"R1", " 10k "}}},
    AcceptedCase{"LoneCrAndLoneLfEndLines", "A\rB\nC\r\n\nD", 0, false, 0,
                 6, 1, {{"A"}, {"B"}, {"C"}, {}, {"D"}}},
    AcceptedCase{"NulEndsTheText", std::string("R1\tx\r\nR2\0\r\nR3\tz", 15), 0, false, 0,
                 3, 2, {{"R1", "x"}, {"R2"}}},
    AcceptedCase{"OnlyALineBreak", "\r\n", 0, false, 0,
                 2, 0, {{}}},
    AcceptedCase{"EmptyFieldsInside", "\tR1\t\tx\t", 1, false, 0,
                 2, 4, {{"", "R1", "", "x"}}},
    AcceptedCase{"EightBitBytesAndByteOrderMark", "\xEF\xBB\xBFR1\t\xB5" "F\xFF\r\n", 1, false, 0,
                 2, 2, {{"\xEF\xBB\xBFR1", "\xB5" "F\xFF"}}},
    AcceptedCase{"SkipIndexWithinEveryLine", "R1\tx\tNF\r\nR2\ty\t\r\n", 1, true, 1,
                 3, 3, {{"R1", "x", "NF"}, {"R2", "y"}}}),
    [](const ::testing::TestParamInfo<AcceptedCase>& p) { return std::string(p.param.name); });
// clang-format on

TEST_F(PasteFixture, NoTextChangesNothing) {
    // Empty text, or text that starts with a NUL, leaves nothing to paste. Even with skip on and
    // index 0 this is accepted and changes nothing.
    const std::string before = TableState(table);
    EXPECT_EQ(Paste("", 1, true, 0), std::nullopt);
    EXPECT_EQ(Paste(std::string("\0R1\tx\r\n", 7), 1, true, 0), std::nullopt);
    EXPECT_EQ(TableState(table), before);
}

// Clipboard text of any content: either the paste refuses and nothing
// changes, or the table holds exactly the keyed lines.
TEST(PasteImportRandom, AnyTextGivesOneOfTheOutcomes) {
    // Eleven bytes, including a NUL, built with an explicit length so the NUL stays in. Doubled
    // tab and LF make field and line breaks more likely.
    const std::string alphabet("aB \t\t\r\n\n\0\xFF\x01", 11);
    // The fixed seed makes every round repeatable when a failure is traced.
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 60)(random);
        for (int i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<std::size_t>(
                0, alphabet.size() - 1)(random)];
        // The range -1..4 covers negative indexes as well as indexes beyond short lines.
        const int sortIndex = std::uniform_int_distribution<int>(-1, 4)(random);
        const bool doSkip = random() % 2 == 0;
        const int skipIndex = std::uniform_int_distribution<int>(-1, 4)(random);

        CellTable table(4, 7);
        ClearGrid(table);
        SetRow(table, 2, {"old", "old", "old", "old"});
        // A stale LastCol, so the check below shows it is recomputed from the pasted lines.
        table.SetLastCol(9);
        const std::string before = TableState(table);
        SCOPED_TRACE(::testing::PrintToString(text) + " sort " + std::to_string(sortIndex) +
                     " skip " + std::to_string(doSkip) + "/" + std::to_string(skipIndex));

        std::optional<std::string> message;
        bool failed = false;
        try {
            message = PasteImport(table, text, sortIndex, doSkip, skipIndex);
        } catch (const EListError&) {
            failed = true;
        }
        // The expected rows are rebuilt with the same line and field splitting, applied to the
        // text up to its first NUL.
        const std::vector<std::string_view> lines = SplitLines(UpToFirstNul(text));
        // A refusal, a throw or no lines at all must each leave the table exactly as it was.
        if (failed || message || lines.empty()) {
            EXPECT_EQ(TableState(table), before);
            continue;
        }
        ASSERT_EQ(table.RowCount(), static_cast<int>(lines.size()) + 1);
        int widest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<std::string_view> fields;
            SplitFieldViews(lines[i], fields);
            widest = std::max(widest, static_cast<int>(fields.size()));
            // By this point no line was refused, so the sort index falls within the fields of
            // every line that has any.
            const bool keyed =
                !fields.empty() && !IsBlank(fields[static_cast<std::size_t>(sortIndex)]);
            std::vector<std::string> expected;
            if (keyed) expected.assign(fields.begin(), fields.end());
            // Trailing empty fields are dropped, matching how RowCells reads a row back, as
            // "R2\ty\t" giving {"R2", "y"} shows.
            while (!expected.empty() && expected.back().empty())
                expected.pop_back();
            EXPECT_EQ(RowCells(table, static_cast<int>(i) + 1), expected);
        }
        EXPECT_EQ(table.LastCol(), widest);
        // The table only grows: it keeps its 4 columns unless a line is wider.
        EXPECT_EQ(table.ColCount(), std::max(4, widest));
    }
}
