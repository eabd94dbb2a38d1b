// The workbook reader on any bytes (the seeds are small .xlsx files), with
// the sheet chosen by control byte 0 (0: the first; else its number). Checks:
// - a workbook is read or refused with ENotAPartsList, nothing else, within
//   the reader's bounds;
// - a sheet read names a sheet of the workbook, and its text imports as a
//   file's would: the same rows through the import and its preview.

#include <algorithm>
#include <string>

#include "core/io/Workbook.h"
#include "core/io/import/DelimitedImport.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    const unsigned number =
        input.control.empty() ? 0 : static_cast<unsigned char>(input.control[0]) % 4;
    const SheetChoice sheet =
        number == 0 ? SheetChoice() : SheetChoice::Named(std::to_string(number));
    // The payload as a ZIP, whatever it starts with.
    std::string bytes(input.payload);
    if (KindOfStart(bytes) != FileKind::Zip) bytes.insert(0, "PK\x03\x04");
    try {
        const WorkbookSheet read = ReadWorkbookSheet(bytes, sheet);
        FUZZ_CHECK(
            std::find(read.sheets.begin(), read.sheets.end(), read.name) != read.sheets.end(),
            read.name);
        FUZZ_CHECK(read.text.size() <= kMostTextBytes + kMostPartBytes, Quote(read.text));
        const DelimitedTextOptions options{.sheet = sheet};
        const ImportPreview preview = ReadImportPreview(
            ImportSample{.Bytes = bytes, .Whole = true, .Workbook = true}, options, SIZE_MAX);
        CellTable table;
        ClearGrid(table);
        DelimitedTextSummary summary;
        const auto refused = ImportDelimitedText(
            table, read.text, {.separator = SeparatorChoice::Tab, .encoding = EncodingChoice::Utf8},
            summary);
        FUZZ_CHECK(refused || summary.rows == preview.Rows.size(), Quote(read.text));
    } catch (const ENotAPartsList&) {
        // Refused by name.
    }
    return 0;
}
