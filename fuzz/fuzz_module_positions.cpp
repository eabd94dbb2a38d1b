// The module-position import on any file against any table: reading the file
// into lines, the comment block and the trailer, then ImportModulePositions,
// each compared with the record rules replayed on a model table that looks
// references up by a plain search from the header row down. An import that
// ends with an index error leaves the whole table as it was.

#include <climits>
#include <clocale>
#include <string>
#include <vector>

#include "core/placement/ModulePositions.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "core/text/TextCompare.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ReferenceRecordFields.h"
#include "tests/support/ReferenceTable.h"

using namespace tallovar;
using namespace tallovar::fuzz;
using tallovar::testing::ReferenceRecordFields;

namespace {

constexpr const char* kNotFound = "Some items in the file were not found: ";

struct Outcome {
    std::optional<std::string> message;
    std::optional<std::string> error;
};

Outcome ReferenceImport(ReferenceTable& model, int lastCol, const std::vector<std::string>& lines,
                        const ColumnOptions& options) {
    std::string missing;
    for (const std::string& line : lines) {
        std::vector<std::string> fields = ReferenceRecordFields(line);
        if (fields.size() <= 3) continue;
        fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(fields.size() - 2));
        fields.erase(fields.begin() + 2);
        fields.erase(fields.begin() + 1);
        const long long needed = static_cast<long long>(fields.size()) + lastCol + 2;
        if (needed > model.Cols()) model.SetColCount(static_cast<int>(needed));
        if (options.CompRefIndex < 0)
            return {{}, "List index out of bounds (" + std::to_string(options.CompRefIndex) + ")"};
        int row = -1;
        for (int r = 0; r < model.Rows() && row < 0; ++r)
            if (SameText(model.Cell(options.CompRefIndex, r), fields[0])) row = r;
        if (row < 0) {
            missing += " " + fields[0];
            continue;
        }
        if (options.DoSkip) {
            if (options.SkipIndex < 0)
                return {{}, "List index out of bounds (" + std::to_string(options.SkipIndex) + ")"};
            if (SameTextAscii(model.Cell(options.SkipIndex, row), options.Criteria)) continue;
        }
        for (std::size_t k = 0; k < fields.size(); ++k)
            model.SetCell(static_cast<long long>(lastCol) + 1 + static_cast<long long>(k), row,
                          fields[k]);
    }
    if (ReferenceTrim(missing).empty()) return {};
    return {kNotFound + missing, {}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Compared as text without case follows the user's locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The payload is the .pos file; when it holds a form feed, the text before
    // it is a parts list loaded into the table and the text after it the file.
    FuzzInput input = SplitInput(data, size);
    const OptionBytes optionBytes = TakeOptionBytes(input.control);
    FuzzedDataProvider control = Provider(input.control);
    std::string_view posText = input.payload;
    const std::size_t split = posText.find('\f');
    CellTable table = split == std::string_view::npos ? MakeTable(control)
                                                      : TableFromText(posText.substr(0, split));
    if (split != std::string_view::npos) posText.remove_prefix(split + 1);
    const ColumnOptions options = DecodeOptions(optionBytes, table.ColCount());

    const std::string path = ScratchDir() + "/in.pos";
    WriteFile(path, posText);
    const std::vector<std::string> lines = ReadModulePositionLines(path);
    FUZZ_CHECK(lines == ReferenceLines(BeforeNul(posText)), "lines of the .pos file");

    // The comment block, then the trailer.
    std::size_t first = 0;
    while (first < lines.size() && !lines[first].empty() && lines[first][0] == '#')
        ++first;
    std::vector<std::string> records;
    try {
        records = RecordLines(lines);
        FUZZ_CHECK(first < lines.size(), "a file of comments only gave records");
    } catch (const EListError& error) {
        FUZZ_CHECK(first == lines.size(), std::string("RecordLines threw ") + error.what());
        FUZZ_CHECK(std::string(error.what()) == "List index out of bounds (0)", error.what());
        return 0;
    }
    FUZZ_CHECK(records == std::vector<std::string>(
                              lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end() - 1),
               "record lines");

    const TableSnapshot before = Capture(table);
    CellTable copy = table;
    Outcome got;
    try {
        got.message = ImportModulePositions(table, records, options);
    } catch (const EListError& error) {
        got.error = error.what();
    }
    const TableSnapshot after = Capture(table);

    ReferenceTable model(before);
    const Outcome expected = ReferenceImport(model, table.LastCol(), records, options);
    const std::string context = " (ref " + std::to_string(options.CompRefIndex) + ", skip " +
                                std::to_string(options.DoSkip) + "/" +
                                std::to_string(options.SkipIndex) + " " + Quote(options.Criteria) +
                                ", lastCol " + std::to_string(table.LastCol()) + ")";
    FUZZ_CHECK(got.message == expected.message,
               "message " + Quote(got.message.value_or("(none)")) + " expected " +
                   Quote(expected.message.value_or("(none)")) + context);
    FUZZ_CHECK(got.error == expected.error, "error " + got.error.value_or("(none)") + " expected " +
                                                expected.error.value_or("(none)") + context);
    if (expected.error) {
        FUZZ_CHECK(after == before,
                   "a failed import changed the table: " + Difference(after, before) + context);
    } else {
        FUZZ_CHECK(after == model.Snapshot(),
                   "imported table: " + Difference(after, model.Snapshot()) + context);
    }

    // The whole command without its dialog gives the same result.
    Outcome whole;
    try {
        whole.message = ImportModulePositionFile(copy, path, options);
    } catch (const EListError& error) {
        whole.error = error.what();
    }
    FUZZ_CHECK(whole.message == got.message && whole.error == got.error,
               "ImportModulePositionFile differs from its steps");
    FUZZ_CHECK(Capture(copy) == after, "ImportModulePositionFile changed other cells");
    return 0;
}
