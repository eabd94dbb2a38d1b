// The collate with options against a literal model of its rules: rows are
// taken one by one and each looks for its group by walking every group made
// so far. Random small tables with clashing spellings, markers, doubled
// references and odd quantities must give the same result table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/collate/References.h"
#include "core/table/CellTable.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::DataLines;
using tallovar::testing::TableWithRows;
using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;

namespace {

// Checks CollateWithOptions against Model, a slow restatement of its rules. Model walks the rows
// in order. It drops blank rows, marks rows that hold a do-not-fit word, splits references, reads
// quantities, builds a lowered and trimmed key, and searches every existing group one by one. A
// second pass keeps only the first copy of each reference among grouped rows. A third pass writes
// unmarked groups before marked ones as lines joined by '|'. Each of the 400 random rounds must
// produce exactly Model's lines. kCols is the table width that both sides use.
constexpr int kCols = 6;

// Strips every byte at or below space from both ends, control bytes included, so " 10k " gives
// "10k" and an all-blank cell gives "". The unsigned cast keeps bytes above 127 from counting as
// blank.
std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return text.substr(begin, end - begin);
}

// Folds only ASCII A to Z and leaves every other byte as it is, so keys compare without case only
// for ASCII letters.
std::string Lowered(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// Test rows may be cut shorter than kCols, so a missing column reads as an empty cell instead of
// indexing past the end.
std::string CellOf(const std::vector<std::string>& row, int col) {
    return col < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(col)] : "";
}

// One output line of the model. rows holds input indices in the order they joined, and doNotFit
// keeps marked and unmarked rows with the same key apart.
struct ModelGroup {
    std::vector<std::string> key;  // empty: a row without a key, alone
    bool doNotFit = false;
    std::vector<std::size_t> rows;
};

// refsOf and quantityOf are indexed by input row. A quantity of -1 means the quantity cell was
// absent or was not a plain number.
Lines Model(const Rows& rows, const CollateOptions& o) {
    std::vector<ModelGroup> groups;
    std::vector<std::vector<std::string>> refsOf(rows.size());
    std::vector<long long> quantityOf(rows.size(), -1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // A row whose cells are all blank after trimming takes no part at all, even as a
        // do-not-fit row. This includes a row cut to zero cells.
        if (std::all_of(row.begin(), row.end(),
                        [](const std::string& c) { return Trimmed(c).empty(); }))
            continue;
        bool doNotFit = false;
        // A column is checked when anyColumn is set or the column is listed. A cell matches a word
        // when both are equal after trimming and lowering. A blank cell never matches, even an
        // empty word.
        for (int col = 0; col < kCols; ++col) {
            const bool looked =
                o.doNotFit.anyColumn ||
                std::count(o.doNotFit.columns.begin(), o.doNotFit.columns.end(), col) > 0;
            for (const std::string& word : o.doNotFit.words)
                doNotFit = doNotFit || (looked && !Trimmed(CellOf(row, col)).empty() &&
                                        Lowered(Trimmed(CellOf(row, col))) == Lowered(word));
        }
        // Dropped rows are skipped before their references are read, so they form no group and
        // claim no reference in the duplicate pass.
        if (doNotFit && o.doNotFitHandling == DoNotFitHandling::Drop) continue;
        std::string refCell = CellOf(row, o.refColumn);
        // Commas and semicolons become spaces, and the cell is cut at any byte at or below space,
        // so "C2;C3" gives C2 and C3 and " " gives nothing. The appended space flushes the last
        // piece.
        if (o.splitReferences == ReferenceSplit::Yes) {
            for (char& ch : refCell)
                if (ch == ',' || ch == ';') ch = ' ';
            std::string piece;
            for (const char ch : refCell + " ") {
                if (static_cast<unsigned char>(ch) <= 32) {
                    if (!piece.empty()) refsOf[r].push_back(piece);
                    piece.clear();
                } else {
                    piece += ch;
                }
            }
        } else if (!Trimmed(refCell).empty()) {
            refsOf[r].push_back(Trimmed(refCell));
        }
        if (o.quantityColumn) {
            const std::string q = Trimmed(CellOf(row, *o.quantityColumn));
            // Only 1 to 9 ASCII digits count as a quantity, so stoll cannot overflow. " 3 " gives
            // 3 and "0" gives 0, while "-1", "x" and "" leave -1.
            if (!q.empty() && q.size() < 10 &&
                std::all_of(q.begin(), q.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                quantityOf[r] = std::stoll(q);
        }
        // Each key column adds its trimmed, lowered cell, so "10k", "10K" and " 10k " share a key.
        // hasKey is true when any key cell is non-empty.
        std::vector<std::string> key;
        bool hasKey = false;
        for (const int col : o.keyColumns) {
            key.push_back(Lowered(Trimmed(CellOf(row, col))));
            hasKey = hasKey || !key.back().empty();
        }
        // Neither a key nor a reference: no part, left out.
        if (!hasKey && refsOf[r].empty()) continue;
        // The letters the reference cell starts with.
        if (o.groupByReferenceClass) {
            // The class is read from the whole trimmed cell, not from the split pieces, so "R1,
            // R2" adds "r". A cell that starts with a digit or is empty adds "".
            const std::string ref = Trimmed(CellOf(row, o.refColumn));
            std::size_t letters = 0;
            while (letters < ref.size() && std::isalpha(static_cast<unsigned char>(ref[letters])))
                ++letters;
            key.push_back(Lowered(ref.substr(0, letters)));
        }
        // Only keyed rows search. A new group is made only when none matches, so at most one group
        // fits. A row with references but no key gets a group of its own with an empty key, which
        // no later row can join.
        ModelGroup* found = nullptr;
        if (hasKey)
            for (ModelGroup& g : groups)
                if (!g.key.empty() && g.key == key && g.doNotFit == doNotFit) found = &g;
        if (found == nullptr) {
            groups.push_back(ModelGroup{hasKey ? key : std::vector<std::string>{}, doNotFit, {}});
            found = &groups.back();
        }
        found->rows.push_back(r);
    }
    // A reference met before in a grouped row is left out.
    std::set<std::string> seen;
    // kept[r][i] is true when reference i of row r lies in a grouped row and no earlier grouped
    // reference had the same exact spelling. "r2" and "R2" count as different.
    std::vector<std::vector<bool>> kept(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        bool grouped = false;
        for (const ModelGroup& g : groups)
            grouped = grouped || std::count(g.rows.begin(), g.rows.end(), r) > 0;
        for (const std::string& ref : refsOf[r])
            kept[r].push_back(grouped && seen.insert(ref).second);
    }

    Lines lines;
    // Unmarked groups come first and marked groups after, each in the order they were created.
    for (const bool doNotFit : {false, true}) {
        for (const ModelGroup& g : groups) {
            if (g.doNotFit != doNotFit) continue;
            long long quantity = 0;
            std::vector<std::string> refs;
            for (const std::size_t r : g.rows) {
                long long count = 0;
                for (std::size_t i = 0; i < refsOf[r].size(); ++i)
                    if (kept[r][i]) {
                        refs.push_back(refsOf[r][i]);
                        ++count;
                    }
                // Without a parsed quantity, a row adds its kept reference count, or 1 if it had
                // no reference. For example, split rows "R1, R2" and "R2" add 2 + 0 = 2.
                quantity += quantityOf[r] >= 0 ? quantityOf[r] : (refsOf[r].empty() ? 1 : count);
            }
            // Marked groups always report 0, whatever their rows held.
            if (doNotFit) quantity = 0;
            if (o.referenceOrder == ReferenceOrder::Natural)
                std::sort(refs.begin(), refs.end(), [](const std::string& a, const std::string& b) {
                    return CompareReferencesNaturally(a, b) < 0;
                });
            std::string joined;
            for (std::size_t i = 0; i < refs.size(); ++i)
                joined += (i > 0 ? o.referenceSeparator : "") + refs[i];
            // The cells are the quantity followed by the first row's kCols cells. The reference
            // column is replaced by the joined list, and the quantity column, when set, by the
            // total. Trailing empty cells are dropped before joining, and the quantity cell is
            // never empty.
            std::vector<std::string> cells{std::to_string(quantity)};
            const auto& head = rows[g.rows.front()];
            for (int col = 0; col < kCols; ++col)
                cells.push_back(CellOf(head, col));
            cells[static_cast<std::size_t>(o.refColumn) + 1] = joined;
            if (o.quantityColumn) cells[static_cast<std::size_t>(*o.quantityColumn) + 1] = cells[0];
            while (!cells.empty() && cells.back().empty())
                cells.pop_back();
            std::string line;
            for (std::size_t c = 0; c < cells.size(); ++c)
                line += (c > 0 ? "|" : "") + cells[c];
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(OptionsCollateDifferential, AgreesWithTheLiteralModelOnRandomTables) {
    // A fixed seed makes every run draw the same tables, so a failing round number can be
    // replayed.
    std::mt19937 random(20240607);
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    // The pools mix case variants, padding, both separators, blank cells and non-numeric counts.
    // The columns are reference, value, package, marker and count.
    const std::vector<std::string> refs{"R1",     "R2",    "r2", "R10", "C1",    "C1A",
                                        "R1, R2", "C2;C3", "",   " ",   "R3 R4", "U1"};
    const std::vector<std::string> values{"10k", "10K", " 10k ", "1k", "", "100n", "100nF", "a b"};
    const std::vector<std::string> packages{"0603", "0805", "", " 0603"};
    const std::vector<std::string> markers{"", "DNP", "dnp ", "NF", "fit", "Do Not Fit"};
    const std::vector<std::string> counts{"1", "2", "0", "", "x", "-1", " 3 "};
    for (int round = 0; round < 400; ++round) {
        const int rowCount = std::uniform_int_distribution<int>(0, 30)(random);
        Rows rows;
        for (int r = 0; r < rowCount; ++r) {
            std::vector<std::string> row{pick(refs), pick(values), pick(packages), pick(markers),
                                         pick(counts)};
            // keep runs from 0 to 5, so a row may be empty. Column 5 of the six-column table is
            // always empty.
            const auto keep = std::uniform_int_distribution<std::size_t>(0, row.size())(random);
            row.resize(keep);  // rows of uneven length
            rows.push_back(row);
        }
        CollateOptions options{.keyColumns = {1}, .refColumn = 0};
        if (random() % 2) options.keyColumns = {1, 2};
        // With package, value and marker as the key, a marker's spelling also splits groups.
        if (random() % 3 == 0) options.keyColumns = {2, 1, 3};
        options.splitReferences = random() % 2 != 0 ? ReferenceSplit::Yes : ReferenceSplit::No;
        options.referenceOrder = random() % 2 ? ReferenceOrder::Natural : ReferenceOrder::Input;
        options.referenceSeparator = std::string(1, random() % 2 ? ' ' : ',');
        // Markers are looked for only in column 3, in any column, or (in the default case) not at
        // all.
        switch (random() % 3) {
            case 0:
                options.doNotFit.columns = {3};
                break;
            case 1:
                options.doNotFit.anyColumn = true;
                break;
            default:
                break;
        }
        if (random() % 2) options.doNotFitHandling = DoNotFitHandling::Keep;
        // Column 4 holds the counts, so quantities come from it and each group's total is written
        // back there.
        if (random() % 2) options.quantityColumn = 4;
        options.groupByReferenceClass = random() % 2;

        CellTable table = TableWithRows(kCols, rows);
        CollateReport report;
        // The collate must return nullopt for every generated table before the lines are compared
        // in order.
        ASSERT_EQ(CollateWithOptions(table, options, report), std::nullopt);
        ASSERT_EQ(DataLines(table), Model(rows, options)) << "round " << round;
    }
}

}  // namespace
