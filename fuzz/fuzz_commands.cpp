// Sequences of the window's commands on one table, as a user or a batch run
// strings them together: paste, import module positions, collate, copy,
// clear, select, import placement, the CSV export, with the column options
// changing between commands. Each other target checks one command from
// made-up tables; this one reaches the tables that commands leave for each
// other (a paste that widened the table, an import after a collate, a collate
// of a collate). After every command: one that ended in a message or an
// error changed nothing, the table keeps its header row and a data row, and
// the selection lies inside it. Nothing is lost between commands: a
// placement import changes no cell outside its own four columns, and the CSV
// export holds every non-blank cell of the table, in its place.

#include <clocale>
#include <string>
#include <vector>

#include "core/collate/Collate.h"
#include "core/io/CopyText.h"
#include "core/io/CsvWriter.h"
#include "core/io/PasteImport.h"
#include "core/placement/ModulePositions.h"
#include "core/placement/PlacementFile.h"
#include "core/placement/PlacementImport.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "core/text/TextEncoding.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/CsvRecords.h"

using namespace tallovar;
using namespace tallovar::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

namespace {

// Every non-blank cell of the data rows is in the CSV at its place.
void CheckCsvKeepsEveryCell(const CellTable& table, const std::string& steps) {
    std::string csv;
    WriteCsvText(table, CsvSeparator::Comma, [&](std::string_view block) { csv += block; });
    const auto records = testing::CsvRecords(csv);
    for (int r = 1; r < table.RowCount(); ++r) {
        const CellRow& row = table.RowCells(r);
        for (std::size_t c = 0; c < row.StoredCount(); ++c) {
            if (IsBlank(row.Get(c)) || static_cast<int>(c) >= table.ColCount()) continue;
            const auto at = static_cast<std::size_t>(r - 1);
            // The file is UTF-8: an 8-bit cell goes out read as Windows-1252.
            const std::string expected = TextAsUtf8(std::string(row.Get(c)));
            FUZZ_CHECK(at < records.size() && c < records[at].size() && records[at][c] == expected,
                       "the CSV lost cell (" + std::to_string(c) + ", " + std::to_string(r) +
                           ") after " + steps);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The control bytes are the commands and their options; the payload holds
    // the texts the pastes and imports take, one after another, separated by
    // form feeds.
    const FuzzInput input = SplitInput(data, size);
    std::vector<std::string> texts;
    {
        std::string_view rest = input.payload;
        for (;;) {
            const std::size_t cut = rest.find('\f');
            texts.emplace_back(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    std::size_t nextText = 0;
    const auto takeText = [&] { return texts[nextText++ % texts.size()]; };

    CellTable table;
    ClearGrid(table);
    std::string_view control = input.control;
    std::vector<std::string> trail;
    while (!control.empty()) {
        const auto command = static_cast<unsigned char>(control.front());
        control.remove_prefix(1);
        const ColumnOptions options = DecodeOptions(TakeOptionBytes(control), table.ColCount());
        const TableSnapshot before = Capture(table);
        std::optional<std::string> message;
        std::string error;
        std::string name;
        try {
            switch (command % 8) {
                case 0:
                    name = "paste";
                    message = PasteImport(table, takeText(), options.SortIndex, options.DoSkip,
                                          options.SkipIndex);
                    break;
                case 1: {
                    name = "import-pos";
                    const std::string file = takeText();
                    std::vector<std::string> lines;
                    for (const std::string_view line : SplitLines(UpToFirstNul(file)))
                        lines.emplace_back(line);
                    message = ImportModulePositions(table, RecordLines(lines), options);
                    // Not finding some references is not a failure: the import stands.
                    if (message) message.reset();
                    break;
                }
                case 2:
                    name = "collate";
                    message = Collate(table, options);
                    break;
                case 3: {
                    name = "copy";
                    const std::optional<std::string> text = CopyText(table);
                    FUZZ_CHECK(!text || !IsBlank(*text), "copy gave a blank text");
                    break;
                }
                case 4:
                    name = "clear";
                    ClearGrid(table);
                    break;
                case 5: {
                    name = "import-placement";
                    PlacementFile file;
                    try {
                        file = ReadPlacementText(takeText(), "board.pos");
                    } catch (const NotAPlacementFile&) {
                        name += " (not one)";
                        break;
                    }
                    PlacementImportReport report;
                    ImportPlacement(table, file, options.CompRefIndex, PlacementUnits::Millimetres,
                                    report);
                    // Only its own four columns change (the column names in
                    // row 1 of a table with a header row among them).
                    const int first = table.PlacementCol();
                    FUZZ_CHECK(first >= 0, "no placement block after import-placement");
                    const TableSnapshot placed = Capture(table);
                    for (std::size_t r = 0; r < before.rows.size(); ++r)
                        for (std::size_t c = 0; c < before.rows[r].size(); ++c) {
                            if (static_cast<int>(c) >= first && static_cast<int>(c) < first + 4)
                                continue;
                            const std::string& old = before.rows[r][c];
                            FUZZ_CHECK(old.empty() ||
                                           (r < placed.rows.size() && c < placed.rows[r].size() &&
                                            placed.rows[r][c] == old),
                                       "import-placement changed a cell outside its block");
                        }
                    break;
                }
                case 6:
                    name = "save-csv";
                    break;
                default: {
                    name = "select";
                    const int left = static_cast<int>(command / 8) % table.ColCount();
                    const int top = static_cast<int>(command / 8) % table.RowCount();
                    table.SetSelection(
                        GridRect{left, top, table.ColCount() - 1, table.RowCount() - 1});
                    break;
                }
            }
        } catch (const EListError& e) {
            error = e.what();
        }
        trail.push_back(name + (message ? " (message)" : "") + (error.empty() ? "" : " (error)"));
        std::string steps;
        for (const std::string& step : trail)
            steps += step + "; ";

        const TableSnapshot after = Capture(table);
        if (message || !error.empty())
            FUZZ_CHECK(after == before, "a command that stopped changed the table: " +
                                            Difference(after, before) + " after " + steps);
        FUZZ_CHECK(table.RowCount() >= 2 && table.ColCount() >= 1, "counts after " + steps);
        const GridRect block = table.Selection();
        FUZZ_CHECK(block.Left >= 0 && block.Top >= 0 && block.Right < table.ColCount() &&
                       block.Bottom < table.RowCount(),
                   "selection outside the table after " + steps);
        FUZZ_CHECK(table.LastCol() >= 0, "lastCol after " + steps);
        if (name == "save-csv") CheckCsvKeepsEveryCell(table, steps);
    }
    return 0;
}
