// Collate against the plain, step-by-step version of the same rules (the one
// the collate fuzz target replays too), run on many random tables. The plain
// version is slow (every row against every later row) but easy to check by
// reading; the fast one must agree with it on everything a user can see,
// sizes and selection included.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/collate/Collate.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "tests/support/Files.h"
#include "tests/support/ReferenceCollate.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using namespace tallovar::testing;

namespace {

struct Outcome {
    std::string state;
    std::string report;  // the message or the error text
};

Outcome ExpectedCollate(const CellTable& table, const ColumnOptions& options) {
    ReferenceTable reference(table);
    const ReferenceCollateOutcome result = ReferenceCollate(reference, options);
    Outcome outcome;
    if (result.message) outcome.report = "message: " + *result.message;
    if (result.error) outcome.report = "error: " + *result.error;
    // A collate that stops changes nothing.
    outcome.state = outcome.report.empty() ? Describe(reference.Snapshot()) : TableState(table);
    return outcome;
}

Outcome ActualCollate(CellTable table, const ColumnOptions& options) {
    Outcome outcome;
    try {
        if (auto message = Collate(table, options)) outcome.report = "message: " + *message;
    } catch (const Exception& error) {
        outcome.report = std::string("error: ") + error.what();
    }
    outcome.state = TableState(table);
    return outcome;
}

class RandomTables {
  public:
    explicit RandomTables(unsigned seed) : rng_(seed) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    // Keys that differ only in case and surrounding blanks, markers that
    // nearly match, and cells that are empty, blank or hold line breaks.
    std::string Text() {
        static const std::vector<std::string> kTexts = {
            "",       "",      "",          " ",
            "\t",     "10k",   "10K",       " 10k",
            "10k ",   "\t10k", "100n",      "100N",
            "22u",    "R1",    "r1",        "C7",
            "NF",     "nf",    "NF ",       " NF",
            "x",      "a b",   "\xe9t\xe9", "\xff\x80",
            "1",      "2",     "R1 R2",     "\x01",
            "a\r\nb", "c\r",   "\nd",       std::string("n\0ul", 4)};
        return kTexts[static_cast<std::size_t>(Pick(0, static_cast<int>(kTexts.size()) - 1))];
    }

    // What a line of a file can hold: no tab, line break or NUL.
    std::string FileText() {
        static const std::vector<std::string> kTexts = {
            "",  "",   " ",  "  ",        "10k", "10K", " 10k", "R1",   "r1",
            "x", "NF", "nf", "\xe9t\xe9", "1",   "2",   "a b",  "R1 R2"};
        if (Chance(3)) return std::string(static_cast<std::size_t>(Pick(100, 400)), 'd');
        return kTexts[static_cast<std::size_t>(Pick(0, static_cast<int>(kTexts.size()) - 1))];
    }

    // A parts list as a file holds it, mostly a few columns wide, sometimes
    // about as wide as a row that views its line may be.
    std::string FileLines() {
        const int cols = Chance(10) ? Pick(60, 66) : Pick(1, 8);
        const int lines = Pick(2, 24);
        std::string text;
        for (int r = 0; r < lines; ++r) {
            for (int c = 0; c < cols; ++c) {
                if (c > 0) text.push_back('\t');
                text.append(FileText());
            }
            text.append(Chance(50) ? "\r\n" : "\n");
        }
        return text;
    }

    void Fill(CellTable& table) {
        const int cols = Pick(0, 100) < 3 ? 0 : Pick(1, 7);
        const int rows = Pick(0, 100) < 3 ? Pick(0, 1) : Pick(2, 24);
        table = CellTable(cols, rows);
        ClearGrid(table);
        const int density = Pick(10, 90);
        for (int r = 1; r < rows; ++r) {
            if (Chance(10)) continue;  // a wholly empty row
            for (int c = 0; c < cols; ++c)
                if (Chance(density)) table.SetCell(c, r, Text());
        }
        if (rows > 0 && Chance(30)) table.SetCell(Pick(0, std::max(cols - 1, 0)), 0, Text());
        for (int r = 0; r < rows; ++r)
            if (Chance(20)) table.SetRowHeight(r, Pick(5, 90));
        for (int c = 0; c < cols; ++c)
            if (Chance(20)) table.SetColWidth(c, Pick(5, 200));
        table.SetSelection(GridRect{Pick(-1, cols + 1), Pick(-1, rows + 1), Pick(-1, cols + 1),
                                    Pick(-1, rows + 1)});
        table.SetLastCol(Pick(-1, cols + 2));
    }

    ColumnOptions Options(const CellTable& table) {
        const int cols = table.ColCount();
        ColumnOptions options;
        options.CompRefIndex = Pick(-2, cols + 1);
        options.SortIndex = Chance(15) ? options.CompRefIndex : Pick(-1, cols + 1);
        options.DoSkip = Chance(60);
        options.SkipIndex = Pick(-2, cols + 1);
        static const std::vector<std::string> kCriteria = {"", "NF", "nf", " ", "x", "10k"};
        options.Criteria = kCriteria[static_cast<std::size_t>(Pick(0, 5))];
        return options;
    }

    // Marks most rows for skipping, sometimes every one of them.
    void MarkForSkipping(CellTable& table, const ColumnOptions& options) {
        if (options.SkipIndex < 0) return;
        const int percent = Chance(30) ? 100 : Pick(20, 80);
        for (int r = 1; r < table.RowCount(); ++r)
            if (Chance(percent)) table.SetCell(options.SkipIndex, r, options.Criteria);
    }

  private:
    std::mt19937 rng_;
};

}  // namespace

TEST(CollateDifferential, AgreesWithThePlainStepsOnRandomTables) {
    constexpr int kTables = 20000;
    int completed = 0;
    int messages = 0;
    int errors = 0;
    for (int seed = 1; seed <= kTables; ++seed) {
        RandomTables random(static_cast<unsigned>(seed));
        CellTable table;
        random.Fill(table);
        const ColumnOptions options = random.Options(table);
        if (options.DoSkip && random.Chance(40)) random.MarkForSkipping(table, options);

        const Outcome expected = ExpectedCollate(table, options);
        const Outcome actual = ActualCollate(table, options);
        ASSERT_EQ(actual.report, expected.report) << "seed " << seed;
        ASSERT_EQ(actual.state, expected.state)
            << "seed " << seed << ", ref " << options.CompRefIndex << ", sort " << options.SortIndex
            << ", skip " << options.DoSkip << " " << options.SkipIndex << " "
            << Quoted(options.Criteria) << "\nbefore:\n"
            << TableState(table);
        if (expected.report.empty())
            ++completed;
        else if (expected.report.rfind("message", 0) == 0)
            ++messages;
        else
            ++errors;
    }
    // The random tables must reach every outcome often enough to mean something.
    EXPECT_GT(completed, kTables / 5);
    EXPECT_GT(messages, kTables / 20);
    EXPECT_GT(errors, kTables / 50);
}

TEST(CollateDifferential, AgreesOnLargerTablesWithFewKeys) {
    for (int seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        auto pick = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        CellTable table(8, pick(50, 300));
        ClearGrid(table);
        static const char* const kPads[] = {"", " ", "  ", "\t"};
        for (int r = 1; r < table.RowCount(); ++r) {
            // (Built by appending: GCC 12 warns falsely on "R" + std::to_string.)
            std::string ref = std::to_string(r);
            ref.insert(ref.begin(), 'R');
            table.SetCell(0, r, ref);
            std::string key = kPads[pick(0, 3)];
            key.push_back(pick(0, 1) ? 'v' : 'V');
            key.append(std::to_string(pick(0, 20))).append(kPads[pick(0, 3)]);
            table.SetCell(2, r, key);
            if (pick(0, 9) == 0) table.SetCell(5, r, "NF");
            if (pick(0, 3) == 0) table.SetCell(7, r, "last");
        }
        const ColumnOptions options{.CompRefIndex = 0,
                                    .SortIndex = 2,
                                    .DoSkip = pick(0, 1) == 1,
                                    .SkipIndex = 5,
                                    .Criteria = "NF"};
        const Outcome expected = ExpectedCollate(table, options);
        const Outcome actual = ActualCollate(table, options);
        ASSERT_EQ(actual.report, expected.report) << "seed " << seed;
        ASSERT_EQ(actual.state, expected.state) << "seed " << seed;
    }
}

// Rows that view a loaded file's lines, some of them then edited (which gives
// them cells of their own, a tab, a line break or a NUL among them).
TEST(CollateDifferential, AgreesOnLoadedFilesAndRowsEditedAfter) {
    const TempFolder folder;
    const std::string path = folder / "parts.tab";
    int viewed = 0;
    for (int seed = 1; seed <= 3000; ++seed) {
        RandomTables random(static_cast<unsigned>(seed));
        WriteBytes(path, random.FileLines());
        CellTable table;
        ASSERT_EQ(LoadTabFile(table, path), std::nullopt) << "seed " << seed;
        for (int r = 1; r < table.RowCount(); ++r)
            if (table.RowCells(r).IsView()) ++viewed;
        const int edits = random.Chance(50) ? random.Pick(1, 4) : 0;
        for (int e = 0; e < edits; ++e)
            table.SetCell(random.Pick(0, table.ColCount() - 1),
                          random.Pick(1, table.RowCount() - 1), random.Text());
        ColumnOptions options = random.Options(table);
        options.SortIndex = random.Pick(0, table.ColCount() - 1);

        const Outcome expected = ExpectedCollate(table, options);
        const Outcome actual = ActualCollate(table, options);
        ASSERT_EQ(actual.report, expected.report) << "seed " << seed;
        ASSERT_EQ(actual.state, expected.state)
            << "seed " << seed << ", ref " << options.CompRefIndex << ", sort " << options.SortIndex
            << ", skip " << options.DoSkip << " " << options.SkipIndex;
    }
    EXPECT_GT(viewed, 10000);
}
