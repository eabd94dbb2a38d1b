// PasteImport on any clipboard text with any toolbar values. A paste that a
// line refuses (either message, or the index error of a negative SortIndex)
// leaves the whole table as it was; one that proceeds replaces the table's
// content: cleared, one row per line, widened to the widest line, and only
// the lines with a key written.

#include <climits>
#include <string>
#include <vector>

#include "core/io/PasteImport.h"
#include "core/table/ColumnOptions.h"
#include "core/table/Errors.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ReferenceTable.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

// Exact texts that PasteImport's returned message is compared with.
constexpr const char* kSkipMessage = "Skip checked and Skip index greater than number of columns";
constexpr const char* kSortMessage = "Sort index greater than number of columns";

// message is PasteImport's returned text, error the text of an EListError. Both stay empty for a
// paste that goes through.
struct Outcome {
    std::optional<std::string> message;
    std::optional<std::string> error;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = SplitInput(data, size);
    const OptionBytes optionBytes = TakeOptionBytes(input.control);
    FuzzedDataProvider control = Provider(input.control);
    CellTable table = MakeTable(control);
    // Options are decoded against the table's column count; only the sort and skip fields are
    // passed on.
    const ColumnOptions decoded = DecodeOptions(optionBytes, table.ColCount());
    const int sortIndex = decoded.SortIndex;
    const bool doSkip = decoded.DoSkip;
    const int skipIndex = decoded.SkipIndex;

    const TableSnapshot before = Capture(table);
    Outcome got;
    try {
        got.message = PasteImport(table, input.payload, sortIndex, doSkip, skipIndex);
    } catch (const EListError& error) {
        got.error = error.what();
    }
    const TableSnapshot after = Capture(table);

    // Every line is checked first, in order; the first refusal decides.
    const std::vector<std::string> lines = ReferenceLines(BeforeNul(input.payload));
    Outcome expected;
    int widest = 0;
    // The skip test comes before the empty-line test, so with Skip checked and a skip index of 0
    // or more, an empty line (count 0) refuses. For example, skip index 2 and "a\tb" give the skip
    // message. The sort tests run only on non-empty lines, and a sort index of -1 gives "List
    // index out of bounds (-1)".
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = ReferenceFields(line);
        const long long count = static_cast<long long>(fields.size());
        if (doSkip && skipIndex >= 0 && skipIndex >= count) {
            expected.message = kSkipMessage;
            break;
        }
        if (count == 0) continue;
        widest = std::max(widest, static_cast<int>(count));
        if (sortIndex >= count) {
            expected.message = kSortMessage;
            break;
        }
        if (sortIndex < 0) {
            expected.error = "List index out of bounds (" + std::to_string(sortIndex) + ")";
            break;
        }
    }
    const std::string options = " (sort " + std::to_string(sortIndex) + ", skip " +
                                std::to_string(doSkip) + "/" + std::to_string(skipIndex) + ")";
    FUZZ_CHECK(got.message == expected.message, "message " + got.message.value_or("(none)") +
                                                    " expected " +
                                                    expected.message.value_or("(none)") + options);
    FUZZ_CHECK(got.error == expected.error, "error " + got.error.value_or("(none)") + " expected " +
                                                expected.error.value_or("(none)") + options);

    // An empty paste also leaves every cell as it was.
    if (lines.empty() || expected.message || expected.error) {
        FUZZ_CHECK(after == before, "a paste that did nothing or stopped changed the table: " +
                                        Difference(after, before) + options);
        return 0;
    }

    // Row 0 survives as the header row and each line goes to row i + 1. Columns are only ever
    // widened, never narrowed, while LastCol becomes the widest line.
    ReferenceTable model(before);
    model.ClearGrid();
    model.SetRowCount(static_cast<int>(lines.size()) + 1);
    if (widest > model.Cols()) model.SetColCount(widest);
    model.LastCol() = widest;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = ReferenceFields(lines[i]);
        // Reaching this point means every non-empty line passed the sort test, so sortIndex is
        // within fields. A line whose sort field trims to empty is left blank.
        if (fields.empty() || ReferenceTrim(fields[static_cast<std::size_t>(sortIndex)]).empty())
            continue;
        for (std::size_t c = 0; c < fields.size(); ++c)
            model.SetCell(static_cast<long long>(c), static_cast<long long>(i) + 1, fields[c]);
    }
    FUZZ_CHECK(after == model.Snapshot(),
               "pasted table: " + Difference(after, model.Snapshot()) + options);
    return 0;
}
