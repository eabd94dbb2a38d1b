// LoadTabFile on any bytes, compared cell by cell with the file rules
// replayed on a model table; an empty file leaves the table exactly as it was.
// Then SaveTabFile writes RowLine of every data row, and loading what was
// saved gives the same lines back.

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/TabFile.h"
#include "core/table/Errors.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ReferenceTable.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

// The row's cells joined by tabs, right-trimmed, written out from scratch.
std::string ReferenceRowLine(const ReferenceTable& model, int r) {
    std::string line;
    for (int c = 0; c < model.Cols(); ++c) {
        if (c > 0) line += '\t';
        line += model.Cell(c, r);
    }
    while (!line.empty() && BlankByte(line.back()))
        line.pop_back();
    return line;
}

std::string ReferenceFileText(const ReferenceTable& model) {
    std::string text;
    for (int r = 1; r < model.Rows(); ++r)
        text += ReferenceRowLine(model, r) + "\r\n";
    return text;
}

void CheckSave(const CellTable& table, const std::string& path) {
    const ReferenceTable model(table);
    for (int r = 0; r < table.RowCount(); ++r)
        FUZZ_CHECK(RowLine(table, r) == ReferenceRowLine(model, r),
                   "RowLine of row " + std::to_string(r));
    SaveTabFile(table, path);
    FUZZ_CHECK(ReadFile(path) == ReferenceFileText(model), "saved file differs");
    FUZZ_CHECK(Capture(table) == model.Snapshot(), "saving changed the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    FuzzedDataProvider control = Provider(input.control);
    CellTable table = MakeTable(control);
    const std::string inPath = ScratchDir() + "/in.tab";
    const std::string outPath = ScratchDir() + "/out.tab";

    // Saving works on whatever the table holds, tabs and line breaks in cells
    // included (the format has no escaping, so those do not come back).
    CheckSave(table, outPath);

    // Files are read in blocks of 64 KiB: sometimes a long first line puts a
    // chosen byte of the payload at the start of the second block, so that a
    // line, a CR LF pair or a NUL byte straddles the boundary.
    std::string file(input.payload);
    if (!input.payload.empty() && control.ConsumeBool()) {
        const std::size_t at = control.ConsumeIntegralInRange<std::size_t>(0, input.payload.size());
        file.insert(0, std::string((std::size_t{1} << 16) - at, 'a'));
    }
    WriteFile(inPath, file);
    const TableSnapshot before = Capture(table);
    std::optional<std::string> message;
    try {
        message = LoadTabFile(table, inPath);
    } catch (const Exception& error) {
        Fail(__FILE__, __LINE__, std::string("LoadTabFile threw ") + error.what());
    }

    const std::vector<std::string> lines = ReferenceLines(BeforeNul(file));
    if (lines.empty()) {
        FUZZ_CHECK(message == inPath + " is an empty or incompatible file",
                   "empty-file message: " + message.value_or("(none)"));
        FUZZ_CHECK(Capture(table) == before,
                   "an empty file changed the table: " + Difference(Capture(table), before));
        return 0;
    }
    FUZZ_CHECK(!message, "unexpected message " + message.value_or(""));

    // The file rules on the model: clear, one row per line, the table widened
    // to the widest line, each line's fields copied into its row.
    ReferenceTable model(before);
    model.ClearGrid();
    model.SetRowCount(static_cast<int>(lines.size()) + 1);
    int widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = ReferenceFields(lines[i]);
        const int count = static_cast<int>(fields.size());
        if (count > model.Cols()) model.SetColCount(count);
        widest = std::max(widest, count);
        for (int c = 0; c < count; ++c)
            model.SetCell(c, static_cast<int>(i) + 1, fields[c]);
    }
    model.LastCol() = widest;
    const TableSnapshot after = Capture(table);
    FUZZ_CHECK(after == model.Snapshot(), "loaded table: " + Difference(after, model.Snapshot()));

    // Save, then load the saved file into a fresh table: the lines are the same.
    CheckSave(table, outPath);
    CellTable again;
    FUZZ_CHECK(!LoadTabFile(again, outPath), "the saved file would not load");
    FUZZ_CHECK(again.RowCount() == table.RowCount(), "row count after the round trip");
    for (int r = 1; r < table.RowCount(); ++r)
        FUZZ_CHECK(RowLine(again, r) == RowLine(table, r),
                   "round trip of row " + std::to_string(r) + ": " + Quote(RowLine(again, r)));

    // A folder where the file should be: the error, nothing changed.
    if (control.ConsumeBool()) {
        const TableSnapshot kept = Capture(table);
        try {
            (void)LoadTabFile(table, ScratchDir());
            Fail(__FILE__, __LINE__, "loading a folder did not fail");
        } catch (const EFOpenError& error) {
            FUZZ_CHECK(std::string(error.what()) == "Cannot open file " + ScratchDir(),
                       error.what());
        }
        FUZZ_CHECK(Capture(table) == kept, "a failed load changed the table");
    }
    return 0;
}
