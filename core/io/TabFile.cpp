#include "core/io/TabFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "core/io/FileHalves.h"
#include "core/io/FileIO.h"
#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"
#include "core/text/LineAssembler.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// Appends the row's cells joined by tabs, then drops the blanks (tabs
// included) at the end of what was appended.
void AppendRowLine(std::string& out, const CellRow& row) {
    const std::size_t start = out.size();
    if (row.IsView()) {
        out.append(row.Text());  // the cells with the tabs between them
    } else {
        const std::size_t count = row.StoredCount();
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) out.push_back('\t');
            out.append(row.Get(i));
        }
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

// The rows of a stretch of a file, one for each line up to the first NUL, in
// an arena of their own.
struct LoadedLines {
    RowList rows;
    RowArena::Hold arena = RowArena::Create();
    std::size_t widest = 0;   // the most fields on a line
    bool endedAtNul = false;  // the text ended inside the stretch
};

// The longest line a row may view; a longer one is stored, which refuses it.
constexpr std::size_t kMostViewText = std::numeric_limits<std::uint32_t>::max();

// How much of a stream is read at first; the block doubles as it fills.
constexpr std::size_t kFirstStreamBlock = std::size_t{1} << 20;

// The bytes of a stretch of a file, up to its first NUL, read into one block
// that the arena then holds, with at least one byte to spare after them.
// Rows view their lines where they lie: the file is read once, and never
// mapped, so that another program writing or cutting it short afterwards
// changes nothing in the table.
std::string_view ReadStretch(const InputFile& file, std::uint64_t begin, std::uint64_t end,
                             LoadedLines& part) {
    std::uint64_t expected = kFirstStreamBlock;
    if (const auto size = file.RegularSize())
        expected = *size > begin ? std::min(*size, end) - begin : 0;
    // Two bytes over: a read at the end of a file that did not grow finds it
    // ended without a copy into a bigger block.
    GrowingBlock block(static_cast<std::size_t>(expected) + 2);
    std::size_t size = 0;
    for (;;) {
        if (size + 1 == block.Capacity()) block.Grow(block.Capacity() * 2, size);
        const std::uint64_t left = end - begin - size;
        if (left == 0) break;
        const std::size_t got = file.ReadSome(
            begin + size, block.Data() + size,
            static_cast<std::size_t>(std::min<std::uint64_t>(left, block.Capacity() - 1 - size)));
        if (got == 0) break;
        // The text ends at its first NUL: reading stops there (a device such
        // as /dev/zero never ends).
        if (const void* nul = std::memchr(block.Data() + size, '\0', got)) {
            size = static_cast<std::size_t>(static_cast<const char*>(nul) - block.Data());
            part.endedAtNul = true;
            break;
        }
        size += got;
    }
    const std::size_t capacity = block.Capacity();
    char* const text = block.Release();
    part.arena->Adopt(text, capacity);
    return {text, size};
}

// Puts the row of one line, which ends with a NUL byte, at the end of part's.
void AddLine(std::string_view line, LoadedLines& part, std::vector<std::string_view>& fields,
             const std::string& path) {
    if (part.rows.size() >= kMostLines) throw TooManyLines(path);
    const auto tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    // The piece after the last tab is a field only when it holds something.
    const std::size_t fieldCount = tabs + (!line.empty() && line.back() != '\t' ? 1 : 0);
    part.widest = std::max(part.widest, fieldCount);
    CellRow& row = part.rows.emplace_back();
    if (tabs == line.size()) return;  // no cell holds anything
    if (fieldCount <= CellRow::kMostViewCells && line.size() <= kMostViewText) {
        row.AssignView(line.data(), *part.arena);
        return;
    }
    SplitFieldViews(line, fields);
    row.AssignInArena(fields, fields.size(), *part.arena);
}

LoadedLines LoadLines(const InputFile& file, std::uint64_t begin, std::uint64_t end,
                      const std::string& path) {
    LoadedLines part;
    const std::string_view text = ReadStretch(file, begin, end, part);
    // Each line break (CR, LF or CR LF) becomes the NUL that ends its line
    // (the text is the stretch's own block, read just now); a final line
    // break makes no extra line.
    char* const start = const_cast<char*>(text.data());
    start[text.size()] = '\0';
    std::vector<std::string_view> fields;
    LineBreaks breaks(text);
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t at = breaks.Next(from);
        std::size_t next = at + 1;
        if (at < text.size() && text[at] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        start[at] = '\0';
        AddLine(text.substr(from, at - from), part, fields, path);
        from = next;
    }
    return part;
}

// Puts the rows of the stretch after part's at the end of part's.
void Append(LoadedLines& part, LoadedLines rest, const std::string& path) {
    if (rest.rows.size() > kMostLines - part.rows.size()) throw TooManyLines(path);
    // One more for the header row that goes in front when the table takes them.
    part.rows.reserve(part.rows.size() + rest.rows.size() + 1);
    std::move(rest.rows.begin(), rest.rows.end(), std::back_inserter(part.rows));
    part.widest = std::max(part.widest, rest.widest);
    part.endedAtNul = rest.endedAtNul;
}

// The rows of the whole file. A big regular file is read in two halves at
// once, the second from the first line start past its middle; the second
// half's rows count only when the first half held no NUL.
LoadedLines LoadLines(const InputFile& file, const std::string& path) {
    const ByteSource read = [&file](std::uint64_t begin, std::uint64_t end, const auto& consume) {
        file.ReadBlocks(begin, end, consume);
    };
    std::optional<std::uint64_t> split;
    if (const auto size = file.RegularSize(); size && *size >= kTwoHalvesFrom)
        split = LineStartNear(read, *size / 2, LineStartGuess::AnyLine);
    std::optional<LoadedLines> loaded;
    ReadInHalves(
        split,
        [&](std::uint64_t from) { return LoadLines(file, from, InputFile::kToTheEnd, path); },
        [&](std::optional<std::uint64_t> at) {
            loaded.emplace(LoadLines(file, 0, at.value_or(InputFile::kToTheEnd), path));
            // Read front to back, the text ends at a NUL: whatever became of
            // the rest does not count.
            return !loaded->endedAtNul;
        },
        [&](LoadedLines rest) { Append(*loaded, std::move(rest), path); });
    return std::move(*loaded);
}

// Puts the lines into the table, or tells why not; the table stays as it was
// when they cannot go in.
std::optional<std::string> TakeLines(CellTable& table, LoadedLines loaded,
                                     const std::string& path) {
    if (loaded.rows.empty()) return path + " is an empty or incompatible file";
    if (loaded.widest > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("The file " + path + " has too many fields on one line for the table");

    ClearGrid(table);
    const int widest = static_cast<int>(loaded.widest);
    if (widest > table.ColCount()) table.SetColCount(widest);
    table.ReplaceDataRows(std::move(loaded.rows));
    table.SetLastCol(widest);
    return std::nullopt;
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

std::optional<std::string> LoadTabFile(CellTable& table, const std::string& path) {
    // The rows are built beside the table and put in at the end, so a file
    // that cannot be read or held leaves the table as it was.
    return TakeLines(table, LoadLines(InputFile(path, InputFile::Accept::RegularOnly), path), path);
}

std::optional<std::string> LoadTabStandardInput(CellTable& table) {
    return TakeLines(table, LoadLines(InputFile::StandardInput(), "-"), "-");
}

void SaveTabFile(const CellTable& table, const std::string& path) {
    SafeFileWriter writer(path);
    WriteTabText(table, [&](std::string_view block) { writer.Write(block); });
    writer.Commit();
}

}  // namespace tallovar
