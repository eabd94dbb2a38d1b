// CopyText on fuzzed tables and selections (the block may reach past the
// table's edges, where cells read as empty), compared with the two forms
// written out directly; the table is never changed.

#include <string>

#include "core/io/CopyText.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ReferenceTable.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

// Builds the expected copy text from the plain model. A one-cell selection copies every data row
// from row 1 at full width, cells joined by tabs; a larger block copies just its cells, each
// followed by a tab. Each line ends in CRLF, and a text that trims to nothing gives no text.
std::optional<std::string> ReferenceCopy(const ReferenceTable& model, const GridRect& block) {
    std::string text;
    if (block.Left == block.Right && block.Top == block.Bottom) {
        for (int r = 1; r < model.Rows(); ++r) {
            for (int c = 0; c < model.Cols(); ++c) {
                if (c > 0) text += '\t';
                text += model.Cell(c, r);
            }
            text += "\r\n";
        }
    } else {
        for (int r = block.Top; r <= block.Bottom; ++r) {
            std::string line;
            for (int c = block.Left; c <= block.Right; ++c)
                line += model.Cell(c, r) + "\t";
            // Stripping blank bytes drops the trailing tabs and any empty cells at the line's end:
            // cells a and empty give "a\t\t", then "a".
            while (!line.empty() && BlankByte(line.back()))
                line.pop_back();
            text += line + "\r\n";
        }
    }
    if (ReferenceTrim(text).empty()) return std::nullopt;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    FuzzedDataProvider control = Provider(input.control);
    CellTable table = input.payload.empty() ? MakeTable(control) : TableFromText(input.payload);
    // Without this byte the table keeps whatever selection it was built with.
    if (control.ConsumeBool()) {
        // The program may place the selection past the table's edges.
        GridRect block;
        block.Left = control.ConsumeIntegralInRange(0, table.ColCount() + 3);
        block.Top = control.ConsumeIntegralInRange(0, table.RowCount() + 3);
        block.Right = control.ConsumeIntegralInRange(block.Left, table.ColCount() + 3);
        block.Bottom = control.ConsumeIntegralInRange(block.Top, table.RowCount() + 3);
        table.SetSelection(block);
    }
    const TableSnapshot before = Capture(table);
    const std::optional<std::string> text = CopyText(table);
    // The model is built from the snapshot taken before the copy, with the selection as the table
    // reports it.
    const std::optional<std::string> expected =
        ReferenceCopy(ReferenceTable(before), table.Selection());
    FUZZ_CHECK(text == expected, "copy text " + Quote(text.value_or("(none)")) + " expected " +
                                     Quote(expected.value_or("(none)")));
    FUZZ_CHECK(Capture(table) == before, "copying changed the table");
    return 0;
}
