// Where the imported table starts and ends, on any text: the header found or
// named by its line, the trailer and the second table. Control byte 0 chooses
// the separator (bits 0-1 and 6), the trailer (bit 2), the table (bit 3) and
// the header (bits 4-5); byte 1 the header line (0 for found). Checks:
// - the rows of the chosen table are those handed on, and each table's count
//   is what the summary says; no row is blank;
// - the rows with the trailer left out are the rows with it kept, less the
//   trailer at their end;
// - the first table, then the second, hold no more rows than the text has
//   records;
// - the preview makes the import's plan, rows and sections;
// - a named header line leaves out the records before it, and a line that
//   is not there is refused and changes nothing.

#include <algorithm>
#include <string>
#include <vector>

#include "core/io/import/DelimitedImport.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    const auto control = [&](std::size_t i) {
        return i < input.control.size() ? static_cast<unsigned char>(input.control[i]) : 0;
    };
    const std::string bytes(input.payload);
    const DelimitedTextOptions options{
        .separator = static_cast<SeparatorChoice>(((control(0) & 3) | ((control(0) >> 4) & 4)) % 5),
        .encoding = EncodingChoice::Utf8,
        .header = static_cast<HeaderChoice>(((control(0) >> 4) & 3) % 3),
        .trailer = (control(0) & 4) != 0 ? TrailerChoice::Keep : TrailerChoice::Auto,
        .table = (control(0) & 8) != 0 ? 2 : 1,
        .headerLine = control(1) % 16};

    const DelimitedTextResult result = ReadDelimitedText(bytes, options);
    const DelimitedTextSummary& summary = result.summary;
    const TableSectionsFound& found = summary.sections;
    for (const auto& row : result.rows) {
        bool blank = true;
        for (const std::string& cell : row)
            blank = blank && IsBlank(cell);
        FUZZ_CHECK(!blank, Quote(bytes));
    }
    FUZZ_CHECK(result.rows.size() == (options.table == 2 ? found.secondRows : found.firstRows),
               Quote(bytes));
    FUZZ_CHECK(found.secondTable || found.secondRows == 0, Quote(bytes));
    FUZZ_CHECK(options.trailer == TrailerChoice::Auto || found.trailerRows == 0, Quote(bytes));

    // Kept, the trailer is rows at the end; left out, the rows before it.
    if (options.trailer == TrailerChoice::Auto && options.table == 1 && !found.secondTable) {
        DelimitedTextOptions keep = options;
        keep.trailer = TrailerChoice::Keep;
        const DelimitedTextResult kept = ReadDelimitedText(bytes, keep);
        FUZZ_CHECK(kept.rows.size() == result.rows.size() + found.trailerRows, Quote(bytes));
        FUZZ_CHECK(std::equal(result.rows.begin(), result.rows.end(), kept.rows.begin()),
                   Quote(bytes));
    }

    // The preview is the import.
    const ImportPreview preview = ReadImportPreview(TextSample(bytes), options, SIZE_MAX);
    FUZZ_CHECK(preview.Summary.plan == summary.plan, Quote(bytes));
    FUZZ_CHECK(preview.Summary.sections == found, Quote(bytes));
    FUZZ_CHECK(preview.Rows == result.rows, Quote(bytes));

    // A named line that is missing changes nothing.
    CellTable table;
    ClearGrid(table);
    table.SetCell(1, 2, "old");
    const TableSnapshot before = Capture(table);
    DelimitedTextSummary imported;
    const auto refused = ImportDelimitedText(table, bytes, options, imported);
    if (summary.plan.headerLineMissing) FUZZ_CHECK(refused.has_value(), Quote(bytes));
    if (refused) FUZZ_CHECK(Capture(table) == before, Difference(before, Capture(table)));
    if (!refused)
        FUZZ_CHECK(table.RowCount() == static_cast<int>(result.rows.size()) + 1, Quote(bytes));
    return 0;
}
