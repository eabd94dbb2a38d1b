// Collate on fuzzed tables with fuzzed column options (negative, huge, at and
// past the table's edge), compared with a step-by-step replay on a model
// table: the skip pass row by row, the quadratic group pass, compaction
// through the row text, the column shift. Besides the cell-for-cell match:
// the quantities add up to the keyed rows that were not skipped, and a
// collate that stops (message or index error) leaves the table as it was.

#include <climits>
#include <string>
#include <vector>

#include "core/Collate.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/TableModel.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

constexpr const char* kTooFew = "Can't sort less than two lines";

struct Outcome {
    std::optional<std::string> message;
    std::optional<std::string> error;
    long long keyedRows = 0;   // rows with a key left after the skip pass
    std::vector<bool> marked;  // per kept row: it started a group
    std::vector<int> counts;   // per group
};

// The row text as the grid gives it: every cell followed by CR LF.
std::string ViewText(const TableModel& model, int r) {
    std::string text;
    for (int c = 0; c < model.Cols(); ++c)
        text += model.Cell(c, r) + "\r\n";
    return text;
}

// Empties the row, then puts the lines of the text into its cells; an empty
// line becomes a single space, lines past the last column are dropped.
void FillFromText(TableModel& model, int r, const std::string& text) {
    model.EmptyRow(r);
    const std::vector<std::string> lines = ReferenceLines(text);
    for (std::size_t c = 0; c < lines.size() && c < static_cast<std::size_t>(model.Cols()); ++c)
        model.SetCell(static_cast<long long>(c), r, lines[c].empty() ? " " : lines[c]);
}

bool Blank(const std::string& text) {
    return ReferenceTrim(text).empty();
}

Outcome ReferenceCollate(TableModel& model, const ColumnOptions& options) {
    const long long C = options.CompRefIndex, S = options.SortIndex, K = options.SkipIndex;
    Outcome out;

    // Skip pass: a removal moves the rows below up by one, and the row that
    // moves into place is looked at at once; one data row always stays.
    if (options.DoSkip) {
        for (int r = 1; r <= model.Rows() - 1; ++r) {
            while (r <= model.Rows() - 1 && model.Rows() >= 3 &&
                   model.Cell(K, r) == options.Criteria) {
                for (int j = r; j <= model.Rows() - 2; ++j) {
                    const std::vector<std::string> below = model.RowCells(j + 1);
                    for (int c = 0; c < model.Cols(); ++c)
                        model.SetCell(c, j, below[c]);
                }
                model.SetRowCount(model.Rows() - 1);
            }
        }
    }

    // Group pass: every later row with the same key joins the first one.
    for (int r = 1; r < model.Rows(); ++r)
        if (!Blank(model.Cell(S, r))) ++out.keyedRows;
    for (int r = 1; r < model.Rows(); ++r) {
        const std::string key = ReferenceTrim(model.Cell(S, r));
        if (key.empty()) continue;
        out.counts.push_back(1);
        for (int j = r + 1; j < model.Rows(); ++j) {
            if (!SameTextAscii(ReferenceTrim(model.Cell(S, j)), key)) continue;
            ++out.counts.back();
            if (C < 0) {
                out.error = "List index out of bounds (" + std::to_string(C) + ")";
                return out;
            }
            model.SetCell(C, r, model.Cell(C, r) + " " + model.Cell(C, j));
            model.EmptyRow(j);
        }
    }

    // Compaction: the rows with text, through their row text.
    std::vector<std::string> kept;
    for (int r = 1; r < model.Rows(); ++r) {
        const std::string text = ViewText(model, r);
        if (Blank(text)) continue;
        kept.push_back(text);
        out.marked.push_back(!Blank(model.Cell(S, r)));
    }
    model.ClearGrid();
    if (kept.size() < 2) {
        out.message = kTooFew;
        return out;
    }
    model.SetRowCount(static_cast<int>(kept.size()) + 1);
    for (std::size_t i = 0; i < kept.size(); ++i)
        FillFromText(model, static_cast<int>(i) + 1, kept[i]);

    // The last column is kept: a table whose last column holds text grows by
    // one column before the shift.
    bool lastColumnUsed = false;
    for (int r = 1; r < model.Rows(); ++r)
        if (!Blank(model.Cell(model.Cols() - 1, r))) lastColumnUsed = true;
    if (lastColumnUsed) model.SetColCount(model.Cols() + 1);

    for (int c = model.Cols() - 1; c >= 1; --c)
        for (int r = 0; r < model.Rows(); ++r)
            model.SetCell(c, r, model.Cell(c - 1, r));
    for (int r = 0; r < model.Rows(); ++r)
        model.SetCell(0, r, "");

    std::size_t g = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (out.marked[i])
            model.SetCell(0, static_cast<int>(i) + 1, std::to_string(out.counts[g++]));

    model.LastCol() = 0;
    for (int c = model.Cols() - 1; c >= 1 && model.LastCol() == 0; --c)
        for (int r = 1; r < model.Rows(); ++r)
            if (!Blank(model.Cell(c, r))) model.LastCol() = c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table is the payload's parts list when there is one, otherwise it
    // is built from the control bytes.
    FuzzInput input = SplitInput(data, size);
    const OptionBytes optionBytes = TakeOptionBytes(input.control);
    FuzzedDataProvider control = Provider(input.control);
    int lastCol = 0;
    CellTable table =
        input.payload.empty() ? MakeTable(control, lastCol) : TableFromText(input.payload, lastCol);
    const ColumnOptions options = DecodeOptions(optionBytes, table.ColCount());
    const std::string context =
        " (ref " + std::to_string(options.CompRefIndex) + ", sort " +
        std::to_string(options.SortIndex) + ", skip " + std::to_string(options.DoSkip) + "/" +
        std::to_string(options.SkipIndex) + " " + Quote(options.Criteria) + ")";

    const TableSnapshot before = Capture(table, lastCol);
    Outcome got;
    try {
        got.message = Collate(table, lastCol, options);
    } catch (const EListError& error) {
        got.error = error.what();
    }
    const TableSnapshot after = Capture(table, lastCol);

    TableModel model(before);
    const Outcome expected = ReferenceCollate(model, options);
    FUZZ_CHECK(got.message == expected.message,
               "message " + got.message.value_or("(none)") + context);
    FUZZ_CHECK(got.error == expected.error, "error " + got.error.value_or("(none)") + " expected " +
                                                expected.error.value_or("(none)") + context);
    if (expected.message || expected.error) {
        FUZZ_CHECK(after == before, "a collate that stopped changed the table: " +
                                        Difference(after, before) + context);
        return 0;
    }

    // Column 0 of a kept row without a key is the implementer's choice; the
    // model leaves it empty, so it is compared only for the groups' rows.
    TableSnapshot expectedAfter = model.Snapshot();
    TableSnapshot comparable = after;
    for (std::size_t i = 0; i < expected.marked.size(); ++i) {
        if (expected.marked[i]) continue;
        auto& row = comparable.rows[i + 1];
        if (!row.empty()) row[0].clear();
        while (!row.empty() && row.back().empty())
            row.pop_back();
    }
    FUZZ_CHECK(comparable == expectedAfter,
               "collated table: " + Difference(comparable, expectedAfter) + context);

    // The quantities add up to the keyed rows that the skip pass left.
    long long total = 0;
    for (std::size_t i = 0; i < expected.marked.size(); ++i) {
        if (!expected.marked[i]) continue;
        const std::string quantity(table.CellView(0, static_cast<int>(i) + 1));
        FUZZ_CHECK(
            !quantity.empty() && quantity.find_first_not_of("0123456789") == std::string::npos,
            "quantity " + Quote(quantity));
        total += std::stoll(quantity);
    }
    FUZZ_CHECK(total == expected.keyedRows, "quantities add up to " + std::to_string(total) +
                                                " for " + std::to_string(expected.keyedRows) +
                                                " keyed rows" + context);
    return 0;
}
