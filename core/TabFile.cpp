#include "core/TabFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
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

// Finds the line breaks of a block with memchr rather than a test per byte.
// Each of CR and LF is searched for again only once the previous find has
// been passed, so a file with only one kind of line end stays linear.
class LineBreaks {
  public:
    explicit LineBreaks(std::string_view block)
        : block_(block), cr_(Find('\r', 0)), lf_(Find('\n', 0)) {}

    // The first CR or LF at or after from; block.size() when there is none.
    std::size_t Next(std::size_t from) {
        if (cr_ < from) cr_ = Find('\r', from);
        if (lf_ < from) lf_ = Find('\n', from);
        return std::min(cr_, lf_);
    }

  private:
    std::size_t Find(char ch, std::size_t from) const {
        if (from >= block_.size()) return block_.size();
        const void* found = std::memchr(block_.data() + from, ch, block_.size() - from);
        return found == nullptr
                   ? block_.size()
                   : static_cast<std::size_t>(static_cast<const char*>(found) - block_.data());
    }

    std::string_view block_;
    std::size_t cr_;
    std::size_t lf_;
};

// Cuts a text that arrives in blocks into lines, as SplitLines would cut the
// whole text up to its first NUL byte: CR, LF or CR LF end a line, a final
// line break makes no extra line.
class LineAssembler {
  public:
    explicit LineAssembler(std::function<void(std::string_view)> line) : line_(std::move(line)) {}

    // Returns false once a NUL byte has ended the text.
    bool Feed(std::string_view block) {
        const std::size_t nul = block.find('\0');
        const bool ended = nul != std::string_view::npos;
        if (ended) block = block.substr(0, nul);
        if (skipLineFeed_ && !block.empty()) {
            if (block.front() == '\n') block.remove_prefix(1);
            skipLineFeed_ = false;
        }
        std::size_t start = 0;
        LineBreaks breaks(block);
        for (std::size_t i = breaks.Next(start); i < block.size(); i = breaks.Next(start)) {
            Emit(block.substr(start, i - start));
            std::size_t next = i + 1;
            if (block[i] == '\r') {
                if (next == block.size())
                    skipLineFeed_ = true;  // the LF of a CR LF may open the next block
                else if (block[next] == '\n')
                    ++next;
            }
            start = next;
        }
        partial_.append(block.substr(start));
        if (ended) Finish();
        return !ended;
    }

    // The text ended: a last line without a line break counts when it holds
    // something.
    void Finish() {
        if (!partial_.empty()) line_(partial_);
        partial_.clear();
    }

  private:
    void Emit(std::string_view piece) {
        if (partial_.empty()) {
            line_(piece);
            return;
        }
        partial_.append(piece);
        line_(partial_);
        partial_.clear();
    }

    std::function<void(std::string_view)> line_;
    std::string partial_;  // the start of a line that runs on into the next block
    bool skipLineFeed_ = false;
};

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
    RowList rows;
    const RowArena::Hold arena = RowArena::Create();
    std::vector<std::string_view> fields;
    std::size_t widest = 0;
    LineAssembler lines([&](std::string_view line) {
        if (rows.size() >= static_cast<std::size_t>(INT_MAX) - 1)
            throw ETooLarge("The file " + path + " has too many lines for the table");
        SplitFieldViews(line, fields);
        widest = std::max(widest, fields.size());
        rows.emplace_back().AssignInArena(fields, fields.size(), *arena);
    });
    ReadFileBlocks(path, [&](std::string_view block) { return lines.Feed(block); });
    lines.Finish();

    if (rows.empty()) return path + " is an empty or incompatible file";
    if (widest > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("The file " + path + " has too many fields on one line for the table");

    ClearGrid(table, lastCol);
    if (static_cast<int>(widest) > table.ColCount()) table.SetColCount(static_cast<int>(widest));
    table.ReplaceDataRows(std::move(rows));
    lastCol = static_cast<int>(widest);
    return std::nullopt;
}

void SaveTabFile(const CellTable& table, const std::string& path) {
    SafeFileWriter writer(path);
    WriteTabText(table, [&](std::string_view block) { writer.Write(block); });
    writer.Commit();
}

}  // namespace tallovar
