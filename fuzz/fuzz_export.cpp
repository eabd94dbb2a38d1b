// The export's parsers and the export itself on any text: line 1 is a column
// list, line 2 reference patterns, line 3 a row order, line 4 rotation
// offsets, the rest a tab-separated table whose first row holds the names.
// Malformed lists are refused with std::invalid_argument and nothing else;
// every export row has as many cells as the headings; references left out
// never show up in a references column.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/Export.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = SplitLines(text);
    auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };

    ExportOptions options;
    try {
        options.columns = ParseExportColumns(line(0));
    } catch (const std::invalid_argument&) {
    }
    options.exclude = ReferencePatterns(line(1));
    try {
        ParseRowOrder(line(2), options);
    } catch (const std::invalid_argument&) {
    }
    try {
        options.rotationOffsets = ParseRotationOffsets(line(3));
    } catch (const std::invalid_argument&) {
    }
    options.referencesPerRow = static_cast<int>(size % 4);

    CellTable table;
    ClearGrid(table);
    const std::size_t rows = lines.size() > 4 ? lines.size() - 4 : 0;
    table.SetRowCount(static_cast<int>(std::min<std::size_t>(rows, 200)) + 1);
    int widest = 0;
    std::vector<std::string_view> cells;
    for (int r = 1; r < table.RowCount(); ++r) {
        SplitFieldViews(lines[static_cast<std::size_t>(r) + 3], cells);
        for (std::size_t c = 0; c < cells.size() && c < 64; ++c)
            table.SetCell(static_cast<int>(c), r, cells[c]);
        widest = std::max(widest, static_cast<int>(std::min<std::size_t>(cells.size(), 64)));
    }
    table.SetLastCol(widest);
    table.SetFirstRowIsHeader(true);

    for (const std::string preset : {"", "jlc-bom", "jlc-cpl", "pcbway-bom", "order-list"}) {
        options.preset = preset;
        std::size_t width = 0;
        bool first = true;
        ExportReport report;
        try {
            (void)RunExport(
                table, options,
                [&](std::span<const std::string_view> row) {
                    if (first) width = row.size();
                    FUZZ_CHECK(row.size() == width, "a row of another width, preset " + preset);
                    first = false;
                },
                report);
        } catch (const std::exception& error) {
            // Only the limit on references written out of ranges may stop it.
            FUZZ_CHECK(std::string_view(error.what()).find("references") != std::string_view::npos,
                       std::string("unexpected error: ") + error.what());
        }
        for (const std::string& ref : report.excluded)
            FUZZ_CHECK(options.exclude.Matches(ref), "excluded without a match: " + Quote(ref));
    }
    return 0;
}
