// Collate against a plain, step-by-step version of the same rules, run on many
// random tables. The plain version is slow (every row against every later
// row) but easy to check by reading; the fast one must agree with it on
// everything a user can see.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/CellTable.h"
#include "core/Collate.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "tests/core/TableState.h"

using namespace tallovar;
using tallovar::testing::TableState;

namespace {

std::optional<std::string> PlainCollateSteps(CellTable& t, int& lastCol, const ColumnOptions& o) {
    const int C = o.CompRefIndex;
    const int S = o.SortIndex;
    const int K = o.SkipIndex;
    const std::string& T = o.Criteria;
    // Cells are read through the row list: a negative item reads as empty.
    auto cell = [&](int c, int r) { return std::string(t.Row(r).Item(c)); };

    // Step 1: skip pass.
    if (o.DoSkip) {
        int r = 1;
        while (r <= t.RowCount() - 1) {
            while (r <= t.RowCount() - 1 && t.RowCount() >= 3 && cell(K, r) == T) {
                for (int j = r; j <= t.RowCount() - 2; ++j)
                    t.Row(j).CopyCells(t.Row(j + 1));
                t.SetRowCount(t.RowCount() - 1);
            }
            ++r;
        }
    }

    // Step 2: group pass.
    std::vector<int> groupCounts;
    for (int r = 1; r <= t.RowCount() - 1; ++r) {
        const std::string key(Trim(cell(S, r)));
        if (key.empty()) continue;
        groupCounts.push_back(1);
        for (int j = r + 1; j <= t.RowCount() - 1; ++j) {
            if (SameTextAscii(Trim(cell(S, j)), key)) {
                groupCounts.back() += 1;
                t.Row(r).SetItem(C, cell(C, r) + " " + cell(C, j));
                t.Row(j).FillFromText("");
            }
        }
    }

    // Step 3: compaction and quantities.
    struct KeptRow {
        std::string text;
        bool startsGroup;
    };
    std::vector<KeptRow> keptRows;
    for (int r = 1; r <= t.RowCount() - 1; ++r) {
        std::string text = t.Row(r).ViewText();
        if (!IsBlank(text)) keptRows.push_back({std::move(text), !Trim(cell(S, r)).empty()});
    }
    ClearGrid(t, lastCol);
    if (keptRows.size() < 2) return "Can't sort less than two lines";
    t.SetRowCount(static_cast<int>(keptRows.size()) + 1);
    for (std::size_t i = 0; i < keptRows.size(); ++i)
        t.Row(static_cast<int>(i) + 1).FillFromText(keptRows[i].text);

    // The last column gets room to move into instead of falling off.
    bool lastColumnUsed = false;
    for (int r = 1; r <= t.RowCount() - 1; ++r)
        if (!IsBlank(t.Cell(t.ColCount() - 1, r))) lastColumnUsed = true;
    if (lastColumnUsed) t.SetColCount(t.ColCount() + 1);

    for (int c = t.ColCount() - 1; c >= 1; --c)
        t.Column(c).CopyCells(t.Column(c - 1));
    t.Column(0).EmptyCells();

    std::size_t g = 0;
    for (std::size_t i = 0; i < keptRows.size(); ++i) {
        if (!keptRows[i].startsGroup) continue;
        t.SetCell(0, static_cast<int>(i) + 1, std::to_string(groupCounts[g]));
        ++g;
    }

    lastCol = 0;
    for (int c = t.ColCount() - 1; c >= 1 && lastCol == 0; --c)
        for (int r = 1; r <= t.RowCount() - 1; ++r)
            if (!IsBlank(cell(c, r))) {
                lastCol = c;
                break;
            }
    return std::nullopt;
}

// A collate that stops changes nothing: the steps run on a copy that is kept
// only when they complete.
std::optional<std::string> PlainCollate(CellTable& table, int& lastCol, const ColumnOptions& o) {
    CellTable work = table;
    int workLastCol = lastCol;
    auto message = PlainCollateSteps(work, workLastCol, o);
    if (message) return message;
    table = std::move(work);
    lastCol = workLastCol;
    return std::nullopt;
}

struct Outcome {
    std::string state;
    std::string report;  // the message or the error text
};

template <typename Fn>
Outcome RunCollate(Fn collate, CellTable table, int lastCol, const ColumnOptions& options) {
    Outcome outcome;
    try {
        if (auto message = collate(table, lastCol, options))
            outcome.report = "message: " + *message;
    } catch (const Exception& error) {
        outcome.report = std::string("error: ") + error.what();
    }
    outcome.state = TableState(table, lastCol);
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

    void Fill(CellTable& table, int& lastCol) {
        const int cols = Pick(0, 100) < 3 ? 0 : Pick(1, 7);
        const int rows = Pick(0, 100) < 3 ? Pick(0, 1) : Pick(2, 24);
        table = CellTable(cols, rows);
        ClearGrid(table, lastCol);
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
        lastCol = Pick(-1, cols + 2);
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
        int lastCol = 0;
        random.Fill(table, lastCol);
        const ColumnOptions options = random.Options(table);
        if (options.DoSkip && random.Chance(40)) random.MarkForSkipping(table, options);

        const Outcome expected = RunCollate(PlainCollate, table, lastCol, options);
        const Outcome actual = RunCollate(Collate, table, lastCol, options);
        ASSERT_EQ(actual.report, expected.report) << "seed " << seed;
        ASSERT_EQ(actual.state, expected.state)
            << "seed " << seed << ", ref " << options.CompRefIndex << ", sort " << options.SortIndex
            << ", skip " << options.DoSkip << " " << options.SkipIndex << " "
            << tallovar::testing::Quoted(options.Criteria) << "\nbefore:\n"
            << TableState(table, lastCol);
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
        int lastCol = 0;
        ClearGrid(table, lastCol);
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
        ColumnOptions options;
        options.CompRefIndex = 0;
        options.SortIndex = 2;
        options.DoSkip = pick(0, 1) == 1;
        options.SkipIndex = 5;
        options.Criteria = "NF";
        const Outcome expected = RunCollate(PlainCollate, table, lastCol, options);
        const Outcome actual = RunCollate(Collate, table, lastCol, options);
        ASSERT_EQ(actual.report, expected.report) << "seed " << seed;
        ASSERT_EQ(actual.state, expected.state) << "seed " << seed;
    }
}
