#include "core/TabFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"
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

// What a pass over the file's lines learns before the table is touched.
struct TabTextShape {
    std::size_t lines = 0;
    std::size_t widestLine = 0;  // most fields on one line
    std::size_t longestLine = 0;
};

TabTextShape MeasureTabText(std::string_view text) {
    TabTextShape shape;
    ForEachLine(text, [&](std::string_view line) {
        ++shape.lines;
        shape.longestLine = std::max(shape.longestLine, line.size());
        if (line.empty()) return;
        std::size_t fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
        if (line.back() != '\t') ++fields;  // the last piece counts when it holds something
        shape.widestLine = std::max(shape.widestLine, fields);
    });
    return shape;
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
    std::string data = ReadWholeFile(path);
    const std::string_view text = UpToFirstNul(data);

    // Everything that could refuse the file is checked before the table changes.
    const TabTextShape shape = MeasureTabText(text);
    if (shape.lines == 0) return path + " is an empty or incompatible file";
    if (shape.lines > static_cast<std::size_t>(INT_MAX) - 1 ||
        shape.widestLine > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("The file " + path + " has too many lines or fields for the table");
    if (shape.longestLine > std::numeric_limits<std::uint32_t>::max())
        throw ETooLarge("The file " + path + " has a line longer than 4 GiB");

    ClearGrid(table, lastCol);
    table.SetRowCount(static_cast<int>(shape.lines) + 1);
    const int widest = static_cast<int>(shape.widestLine);
    if (widest > table.ColCount()) table.SetColCount(widest);
    lastCol = widest;

    // The rows are empty after the clear, so assigning a row is the same as
    // copying the fields into it.
    std::vector<std::string_view> fields;
    int row = 1;
    ForEachLine(text, [&](std::string_view line) {
        SplitFieldViews(line, fields);
        if (!fields.empty()) table.AssignRow(row, fields);
        ++row;
    });
    return std::nullopt;
}

void SaveTabFile(const CellTable& table, const std::string& path) {
    SafeFileWriter writer(path);
    WriteTabText(table, [&](std::string_view block) { writer.Write(block); });
    writer.Commit();
}

}  // namespace tallovar
