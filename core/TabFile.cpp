#include "core/TabFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineAssembler.h"
#include "core/RowArena.h"
#include "core/Text.h"

namespace tallovar {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// Appends the row's cells joined by tabs, then drops the blanks (tabs
// included) at the end of what was appended.
void AppendRowLine(std::string& out, const CellRow& row) {
    const std::size_t start = out.size();
    const std::size_t count = row.StoredCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out.push_back('\t');
        out.append(row.Get(i));
    }
    std::size_t end = out.size();
    while (end > start && IsBlankChar(out[end - 1]))
        --end;
    out.resize(end);
}

// The data rows a table can hold: the header row and the count are ints.
constexpr std::size_t kMostLines = static_cast<std::size_t>(INT_MAX) - 1;

ETooLarge TooManyLines(const std::string& path) {
    return ETooLarge("The file " + path + " has too many lines for the table");
}

// The rows of a file, one for each line up to the first NUL, in an arena of
// their own.
struct LoadedLines {
    RowList rows;
    RowArena::Hold arena = RowArena::Create();
    std::size_t widest = 0;  // the most fields on a line
};

LoadedLines LoadLines(const std::string& path) {
    LoadedLines part;
    std::vector<std::string_view> fields;
    LineAssembler lines([&](std::string_view line) {
        if (part.rows.size() >= kMostLines) throw TooManyLines(path);
        SplitFieldViews(line, fields);
        part.widest = std::max(part.widest, fields.size());
        part.rows.emplace_back().AssignInArena(fields, fields.size(), *part.arena);
    });
    InputFile(path).ReadBlocks(0, InputFile::kToTheEnd,
                               [&](std::string_view block) { return lines.Feed(block); });
    lines.Finish();
    return part;
}

}  // namespace

std::string RowLine(const CellTable& table, int row) {
    if (row < 0) throw EListError(row);
    std::string line;
    if (row < table.RowCount()) AppendRowLine(line, table.RowCells(row));
    return line;
}

void WriteTabText(const CellTable& table, const std::function<void(std::string_view)>& write) {
    std::string block;
    block.reserve(kBlockSize + kBlockSize / 4);
    for (int r = 1; r < table.RowCount(); ++r) {
        AppendRowLine(block, table.RowCells(r));
        block.append("\r\n");
        if (block.size() >= kBlockSize) {
            write(block);
            block.clear();
        }
    }
    if (!block.empty()) write(block);
}

std::optional<std::string> LoadTabFile(CellTable& table, int& lastCol, const std::string& path) {
    // The rows are built beside the table and put in at the end, so a file
    // that cannot be read or held leaves the table as it was.
    LoadedLines loaded = LoadLines(path);
    if (loaded.rows.empty()) return path + " is an empty or incompatible file";
    if (loaded.widest > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("The file " + path + " has too many fields on one line for the table");

    ClearGrid(table, lastCol);
    const int widest = static_cast<int>(loaded.widest);
    if (widest > table.ColCount()) table.SetColCount(widest);
    table.ReplaceDataRows(std::move(loaded.rows));
    lastCol = widest;
    return std::nullopt;
}

void SaveTabFile(const CellTable& table, const std::string& path) {
    SafeFileWriter writer(path);
    WriteTabText(table, [&](std::string_view block) { writer.Write(block); });
    writer.Commit();
}

}  // namespace tallovar
