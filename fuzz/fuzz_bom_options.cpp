// The batch words of the collate with options, then the collate itself on a
// fuzzed table: the parser either refuses with a usage error or gives steps;
// the collate either refuses and changes nothing, or gives groups whose
// quantities add up to the parts it reports, with the header row first, and
// conflicts whose columns each account for the group's references.

#include <charconv>
#include <string>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/table/Errors.h"
#include "core/text/TextEncoding.h"
#include "fuzz/FuzzSupport.h"
#include "tools/BatchArguments.h"
#include "tools/BatchBom.h"

using namespace tallovar;
using namespace tallovar::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    FuzzedDataProvider control(reinterpret_cast<const uint8_t*>(input.control.data()),
                               input.control.size());
    CellTable table = MakeTable(control);
    table.SetFirstRowIsHeader(control.ConsumeBool());

    // The payload's lines are the words of a command line; the options count
    // only before a command, so the line ends with one.
    std::vector<std::string> words(1);
    for (const char ch : input.payload) {
        if (ch == '\n')
            words.emplace_back();
        else
            words.back().push_back(ch);
    }
    words.emplace_back("bom");
    batch::Arguments arguments;
    try {
        arguments = batch::ParseArguments(words);
    } catch (const batch::UsageError& error) {
        FUZZ_CHECK(std::string(error.what()).size() > 0, "an empty usage message");
        return 0;
    }
    batch::BomSettings settings;
    for (const batch::Step& step : arguments.steps)
        if (step.kind == batch::StepKind::BomOption) step.bomSetting(settings);
    if (!settings.keySet) settings.options.keyColumns = {1};

    const TableSnapshot before = Capture(table);
    const bool header = table.FirstRowIsHeader() && table.RowCount() > 1;
    CollateReport report;
    std::optional<std::string> refusal;
    try {
        refusal = CollateWithOptions(table, settings.options, report);
    } catch (const ETooLarge&) {
        refusal = "too large";
    }
    if (refusal) {
        FUZZ_CHECK(Capture(table) == before, *refusal + ": " + Difference(Capture(table), before));
        return 0;
    }
    const int firstGroup = header ? 2 : 1;
    if (header) FUZZ_CHECK(table.CellView(0, 1) == "Qty", "the header row is not first");
    FUZZ_CHECK(table.RowCount() - firstGroup == report.groups,
               "rows " + std::to_string(table.RowCount()) + " for " +
                   std::to_string(report.groups) + " groups");
    std::int64_t parts = 0;
    for (int r = firstGroup; r < table.RowCount(); ++r) {
        const std::string_view cell = table.CellView(0, r);
        std::int64_t quantity = -1;
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), quantity);
        FUZZ_CHECK(error == std::errc() && end == cell.data() + cell.size() && quantity >= 0,
                   "quantity " + Quote(cell));
        parts += quantity;
    }
    FUZZ_CHECK(parts == report.parts,
               "parts " + std::to_string(parts) + " vs " + std::to_string(report.parts));
    FUZZ_CHECK(report.rowsIn <= before.rowCount, "more rows in than the table has");
    FUZZ_CHECK(table.LastCol() < table.ColCount(), "lastCol outside the table");
    // Every column of a group's conflicts accounts for the same references,
    // and lists no more of them than it counts.
    for (const Conflict& conflict : report.conflicts) {
        std::optional<std::int64_t> total;
        for (const ConflictColumn& column : conflict.columns) {
            std::int64_t sum = 0;
            for (const ConflictValue& value : column.values) {
                FUZZ_CHECK(static_cast<std::int64_t>(value.refs.size()) <= value.count,
                           "more references listed than counted in column " +
                               std::to_string(column.column));
                sum += value.count;
            }
            FUZZ_CHECK(!total || *total == sum,
                       "column " + std::to_string(column.column) + " counts another total");
            total = sum;
        }
    }
    const std::string json = batch::BomReportJson(report);
    FUZZ_CHECK(json.rfind("{\"rowsIn\":", 0) == 0 && json.ends_with("]}\n"), "json " + Quote(json));
    FUZZ_CHECK(IsValidUtf8(json), "json that is not UTF-8: " + Quote(json));
    return 0;
}
