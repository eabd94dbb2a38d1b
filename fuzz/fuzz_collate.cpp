// Collate on fuzzed tables with fuzzed column options (negative, huge, at and
// past the table's edge), compared with the step-by-step replay on the plain
// reference table that the differential unit test uses too: the skip pass row
// by row, the quadratic group pass, compaction through the row text, the
// column shift. Besides the cell-for-cell match: the quantities add up to the
// keyed rows that were not skipped, and a collate that stops (message or index
// error) leaves the table as it was; and the skip and group pass in two
// halves gives what one pass gives.

#include <climits>
#include <string>
#include <vector>

#include "core/collate/Collate.h"
#include "core/collate/CollateGroups.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ReferenceCollate.h"

using namespace tallovar;
using namespace tallovar::fuzz;
using tallovar::testing::ReferenceCollate;
using tallovar::testing::ReferenceCollateOutcome;

namespace {

struct Outcome {
    std::optional<std::string> message;
    std::optional<std::string> error;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table is the payload's parts list when there is one, otherwise it
    // is built from the control bytes.
    FuzzInput input = SplitInput(data, size);
    const OptionBytes optionBytes = TakeOptionBytes(input.control);
    FuzzedDataProvider control = Provider(input.control);
    CellTable table = input.payload.empty() ? MakeTable(control) : TableFromText(input.payload);
    const ColumnOptions options = DecodeOptions(optionBytes, table.ColCount());
    const std::string context =
        " (ref " + std::to_string(options.CompRefIndex) + ", sort " +
        std::to_string(options.SortIndex) + ", skip " + std::to_string(options.DoSkip) + "/" +
        std::to_string(options.SkipIndex) + " " + Quote(options.Criteria) + ")";

    // The skip and group pass in two halves gives what one pass gives (a
    // negative reference column always takes the one pass).
    if (options.CompRefIndex >= 0) {
        const bool joinRefs = options.CompRefIndex < table.ColCount();
        const int firstRow = table.FirstRowIsHeader() && table.RowCount() > 1 ? 2 : 1;
        const CollateGroups halves = GroupCollateRows(table, options, joinRefs, firstRow, 0);
        const CollateGroups onePass =
            GroupCollateRows(table, options, joinRefs, firstRow, static_cast<std::size_t>(-1));
        FUZZ_CHECK(halves.keep == onePass.keep && halves.groupOf == onePass.groupOf &&
                       halves.groups == onePass.groups,
                   "the halves' groups differ from one pass's" + context);
    }

    const TableSnapshot before = Capture(table);
    Outcome got;
    try {
        got.message = Collate(table, options);
    } catch (const EListError& error) {
        got.error = error.what();
    }
    const TableSnapshot after = Capture(table);

    ReferenceTable model(before);
    const ReferenceCollateOutcome expected = ReferenceCollate(model, options);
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
