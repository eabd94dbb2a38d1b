// Sequences of the window's commands on one table, as a user or a batch run
// strings them together: paste, import module positions, collate, copy,
// clear, select, with the column options changing between commands. Each
// other target checks one command from made-up tables; this one reaches the
// tables that commands leave for each other (a paste that widened the table,
// an import after a collate, a collate of a collate). After every command:
// one that ended in a message or an error changed nothing, the table keeps
// its header row and a data row, and the selection lies inside it.

#include <clocale>
#include <string>
#include <vector>

#include "core/collate/Collate.h"
#include "core/io/CopyText.h"
#include "core/io/PasteImport.h"
#include "core/placement/ModulePositions.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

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
            switch (command % 6) {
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
                default: {
                    name = "select";
                    const int left = static_cast<int>(command / 6) % table.ColCount();
                    const int top = static_cast<int>(command / 6) % table.RowCount();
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
    }
    return 0;
}
