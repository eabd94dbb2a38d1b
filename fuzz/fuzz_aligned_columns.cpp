// Space-aligned text on any bytes. Control byte 0 says where the text is cut
// for the line reader in two pieces. Checks:
// - a header found lies among the lines, names two columns or more, in line
//   order, each a span of the header's own words;
// - every line cut under the columns (found, or the first line's words)
//   gives one cell a column, each trimmed, in line order, and the cells'
//   words are the line's words, none lost, cut or doubled;
// - the columns of a line's words are in order and never go back;
// - the line reader gives the cut lines of the text (blank lines no field,
//   no tab in a cell) and the same whether it has the text whole or in two
//   pieces.

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/text/AlignedColumns.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::vector<std::string> WordsOf(std::string_view line) {
    std::vector<AlignedWord> words;
    SplitWords(line, words);
    std::vector<std::string> texts;
    for (const AlignedWord& word : words)
        texts.emplace_back(word.text);
    return texts;
}

void CheckCut(std::string_view line, std::span<const AlignedColumn> columns) {
    std::vector<AlignedWord> words;
    std::vector<std::string_view> cells;
    CutAtColumns(line, columns, words, cells);
    FUZZ_CHECK(cells.size() == std::max<std::size_t>(columns.size(), 1), Quote(line));
    std::vector<std::string> cellWords;
    const char* last = line.data();
    for (const std::string_view cell : cells) {
        FUZZ_CHECK(cell == Trim(cell), Quote(cell));
        if (cell.empty()) continue;
        FUZZ_CHECK(cell.data() >= last && cell.data() + cell.size() <= line.data() + line.size(),
                   "cells out of order in " + Quote(line));
        last = cell.data() + cell.size();
        for (std::string& word : WordsOf(cell))
            cellWords.push_back(std::move(word));
    }
    FUZZ_CHECK(cellWords == WordsOf(line), "words lost or cut in " + Quote(line));

    SplitWords(line, words);
    std::size_t previous = 0;
    for (const AlignedWord& word : words) {
        const std::size_t column = ColumnUnder(word, columns);
        FUZZ_CHECK(columns.empty() || column < columns.size(), Quote(line));
        FUZZ_CHECK(column >= previous, "columns go back in " + Quote(line));
        previous = column;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    const std::string_view text = input.payload;
    const std::size_t cut = input.control.empty()
                                ? text.size() / 2
                                : static_cast<unsigned char>(input.control[0]) % (text.size() + 1);

    const std::vector<std::string_view> lines = [&] {
        std::vector<std::string_view> nonBlank;
        for (const std::string_view line : SplitLines(text))
            if (!IsBlank(line)) nonBlank.push_back(line);
        return nonBlank;
    }();
    std::vector<AlignedColumn> columns;
    if (const std::optional<AlignedHeader> found = FindAlignedHeader(lines)) {
        FUZZ_CHECK(found->line < lines.size(), Quote(text));
        FUZZ_CHECK(found->columns.size() >= 2, Quote(text));
        const std::vector<AlignedColumn> named = ColumnsOfWords(lines[found->line]);
        for (std::size_t c = 0; c < found->columns.size(); ++c) {
            FUZZ_CHECK(found->columns[c].begin < found->columns[c].end, Quote(text));
            FUZZ_CHECK(c == 0 || found->columns[c - 1].end < found->columns[c].begin, Quote(text));
        }
        FUZZ_CHECK(found->columns.front().begin == named.front().begin, Quote(text));
        FUZZ_CHECK(found->columns.back().end == named.back().end, Quote(text));
        columns = found->columns;
    } else if (!lines.empty()) {
        columns = ColumnsOfWords(lines.front());
    }
    for (const std::string_view line : SplitLines(text))
        CheckCut(line, columns);

    // The reader: the cut lines, whole or in two pieces.
    AlignedLineReader whole(text, columns);
    const Rows rows = AllRecords(whole);
    Rows expected;
    std::vector<AlignedWord> words;
    std::vector<std::string_view> cells;
    for (const std::string_view line : SplitLines(text)) {
        if (IsBlank(line)) {
            expected.emplace_back();
            continue;
        }
        CutAtColumns(line, columns, words, cells);
        auto& row = expected.emplace_back(cells.begin(), cells.end());
        for (std::string& cell : row)
            std::replace(cell.begin(), cell.end(), '\t', ' ');
    }
    FUZZ_CHECK(rows == expected, Quote(text));

    AlignedLineReader pieces(text.substr(0, cut), columns, false);
    Rows inPieces = AllRecords(pieces);
    const std::size_t taken = pieces.Consumed();
    pieces.Resume(text.substr(taken), true);
    for (auto& row : AllRecords(pieces))
        inPieces.push_back(std::move(row));
    FUZZ_CHECK(inPieces == rows, Quote(text));
    FUZZ_CHECK(pieces.JoinedCells() == whole.JoinedCells(), Quote(text));
    return 0;
}
