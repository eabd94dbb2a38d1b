#include "core/collate/KeptRows.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/table/CellRow.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr std::string_view kSpace = " ";

// memchr twice: find_first_of with a two-character set tests byte by byte.
bool HasLineBreak(std::string_view text) {
    return !text.empty() && (std::memchr(text.data(), '\n', text.size()) != nullptr ||
                             std::memchr(text.data(), '\r', text.size()) != nullptr);
}

// A view is a line of a file: it holds no line break.
bool HoldsLineBreak(const CellRow& cells, std::optional<std::string_view> refs) {
    return (!cells.IsView() && HasLineBreak(cells.Text())) || (refs && HasLineBreak(*refs));
}

// A row viewing its line reads a tab as the end of a cell and a NUL as the
// end of the line.
bool FitsInLine(std::string_view cell) {
    for (const char ch : cell)
        if (ch == '\t' || ch == '\n' || ch == '\r' || ch == '\0') return false;
    return true;
}

// The longest line a row views: as long as a row's own block may be.
constexpr std::size_t kMostLine = std::numeric_limits<std::uint32_t>::max();

// Room for the lines of a typical parts list at first: an empty cell takes
// two bytes with its tab, and a row's text a few hundred. The block doubles
// when that runs out, and gives back what it did not fill.
constexpr std::size_t kFirstBytesPerCell = 2;
constexpr std::size_t kFirstBytesPerRow = 256;
constexpr std::size_t kMostFirstRoom = std::size_t{1} << 30;

}  // namespace

std::string_view KeptRowQuantity(const CollateGroups& rows, int r, bool header,
                                 QuantityText& buffer) {
    if (const int id = rows.groupOf[static_cast<std::size_t>(r)]; id != kNoGroup) {
        const int count = rows.groups[static_cast<std::size_t>(id)].count;
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, count).ptr;
        return {buffer, static_cast<std::size_t>(end - buffer)};
    }
    return r == 1 && header ? "Qty" : "";
}

CollateReferenceLists::CollateReferenceLists(const CellTable& table, int refCol,
                                             const CollateGroups& rows) {
    const LargeVector<CollateGroup>& groups = rows.groups;
    start_.resize(groups.size());
    std::size_t total = 0;
    for (std::size_t id = 0; id < groups.size(); ++id) {
        start_[id] = total;
        if (groups[id].count > 1) total += groups[id].refsSize;
    }
    text_.assign(total, ' ');
    LargeVector<std::size_t> filled(start_);
    for (std::size_t r = 1; r < rows.groupOf.size(); ++r) {
        const int id = rows.groupOf[r];
        if (id == kNoGroup || groups[static_cast<std::size_t>(id)].count < 2) continue;
        std::size_t& at = filled[static_cast<std::size_t>(id)];
        if (static_cast<int>(r) != groups[static_cast<std::size_t>(id)].headRow) ++at;
        const std::string_view ref = CollateCell(table, refCol, static_cast<int>(r));
        if (!ref.empty()) std::memcpy(text_.data() + at, ref.data(), ref.size());
        at += ref.size();
        // A file's row views a line, which holds none of these.
        if (fitInLines_ && !table.RowCells(static_cast<int>(r)).IsView())
            fitInLines_ = FitsInLine(ref);
    }
}

std::optional<std::string_view> CollateReferenceLists::OfRow(const CollateGroups& rows,
                                                             int r) const {
    const int id = rows.groupOf[static_cast<std::size_t>(r)];
    if (id == kNoGroup) return std::nullopt;
    const CollateGroup& group = rows.groups[static_cast<std::size_t>(id)];
    if (group.count < 2) return std::nullopt;
    return Of(id, group);
}

std::vector<std::string_view>& KeptRowCells::Build(int row, std::optional<std::string_view> refs) {
    const CellRow& cells = table_.RowCells(row);
    const int colCount = colCount_;
    cells_.assign(1, std::string_view());
    if (!HoldsLineBreak(cells, refs)) {
        // All of the row's cells in one go: a view finds each by walking the
        // ones before it.
        cells.Views(cells_);
        cells_.resize(static_cast<std::size_t>(colCount) + 1, kSpace);
        for (std::size_t c = 1; c < cells_.size(); ++c)
            if (cells_[c].empty()) cells_[c] = kSpace;
        if (refs && refCol_ >= 0 && refCol_ < colCount)
            cells_[static_cast<std::size_t>(refCol_) + 1] = refs->empty() ? kSpace : *refs;
        return cells_;
    }
    // A line break inside a cell splits it into several cells on the way
    // back, pushing the cells after it right.
    rowText_.clear();
    for (int c = 0; c < colCount; ++c) {
        rowText_.append((refs && c == refCol_) ? *refs : cells.Get(static_cast<std::size_t>(c)));
        rowText_.append("\r\n");
    }
    const auto limit = static_cast<std::size_t>(colCount) + 1;
    ForEachLine(rowText_, [&](std::string_view line) {
        if (cells_.size() < limit) cells_.push_back(line.empty() ? kSpace : line);
    });
    return cells_;
}

bool KeptRowCells::FillsLastColumn(int row, std::optional<std::string_view> refs) {
    if (colCount_ == 0) return false;
    const CellRow& cells = table_.RowCells(row);
    if (!HoldsLineBreak(cells, refs)) {
        const int last = colCount_ - 1;
        return !IsBlank(refs && refCol_ == last ? *refs
                                                : cells.Get(static_cast<std::size_t>(last)));
    }
    const std::vector<std::string_view>& built = Build(row, refs);
    return built.size() == static_cast<std::size_t>(colCount_) + 1 && !IsBlank(built.back());
}

bool KeptRowLines::Fit(int colCount) {
    // The quantity's column comes in front of the table's.
    return colCount >= 1 && static_cast<std::size_t>(colCount) + 1 <= CellRow::kMostViewCells;
}

KeptRowLines::KeptRowLines(const CellTable& table, const CollateGroups& rows, int colCount,
                           int refCol, bool header, std::size_t keptCount)
    : table_(table),
      rows_(rows),
      colCount_(colCount),
      refCol_(refCol >= 0 && refCol < colCount ? refCol : -1),
      header_(header),
      block_(FirstRoom(rows, colCount, keptCount)) {
    lines_.reserve(keptCount);
}

std::size_t KeptRowLines::FirstRoom(const CollateGroups& rows, int colCount,
                                    std::size_t keptCount) {
    std::size_t lists = 0;
    for (const CollateGroup& group : rows.groups)
        if (group.count > 1) lists += group.refsSize;
    const std::size_t rowsRoom =
        keptCount * (static_cast<std::size_t>(colCount) * kFirstBytesPerCell + kFirstBytesPerRow);
    return lists + std::min(rowsRoom, kMostFirstRoom);
}

char* KeptRowLines::Room(std::size_t size) {
    if (block_.Capacity() - used_ < size)
        block_.Grow(std::max(block_.Capacity() * 2, used_ + size), used_);
    return block_.Data() + used_;
}

KeptRowLines::Line KeptRowLines::WriteRow(int r) {
    const CellRow& row = table_.RowCells(r);
    cells_.clear();
    row.Views(cells_);
    if (!row.IsView() && !std::ranges::all_of(cells_, FitsInLine)) return {};
    cells_.resize(static_cast<std::size_t>(colCount_));

    QuantityText quantity;
    const std::string_view qty = KeptRowQuantity(rows_, r, header_, quantity);
    const int id = rows_.groupOf[static_cast<std::size_t>(r)];
    const CollateGroup* group =
        id != kNoGroup ? &rows_.groups[static_cast<std::size_t>(id)] : nullptr;
    const int holeCol = group != nullptr && group->count > 1 ? refCol_ : -1;

    // qty, then a tab and a cell (at least one byte) for each column, then the NUL
    std::size_t size = qty.size() + 2 * cells_.size() + 1;
    for (std::size_t c = 0; c < cells_.size(); ++c)
        size += static_cast<int>(c) == holeCol ? group->refsSize : cells_[c].size();
    if (size > kMostLine) return {};  // a row's own block refuses it

    char* const start = Room(size);
    char* out = start;
    const auto put = [&out](std::string_view text) {
        if (!text.empty()) std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    put(qty);
    Line line;
    line.start = used_;
    for (std::size_t c = 0; c < cells_.size(); ++c) {
        if (c + 1 == cells_.size()) line.lastTab = static_cast<std::uint32_t>(out - start);
        *out++ = '\t';
        if (static_cast<int>(c) == holeCol) {
            line.hole = static_cast<std::uint32_t>(out - start);
            out += group->refsSize;
        } else {
            put(cells_[c].empty() ? kSpace : cells_[c]);
        }
    }
    *out++ = '\0';
    used_ += static_cast<std::size_t>(out - start);

    // Blank-ness, the hole's aside: the hole is known once it is filled.
    const int last = colCount_ - 1;
    line.lastBlank = last == holeCol || IsBlank(cells_[static_cast<std::size_t>(last)]);
    for (int c = last - 1; c >= 0; --c) {
        if (c != holeCol && !IsBlank(cells_[static_cast<std::size_t>(c)])) {
            line.lastBelow = c + 1;
            break;
        }
    }
    return line;
}

void KeptRowLines::Write() {
    const LargeVector<std::uint8_t>& keep = rows_.keep;
    const int rowCount = table_.RowCount();
    for (int r = 1; r < rowCount; ++r)
        if (keep[static_cast<std::size_t>(r)]) lines_.push_back(WriteRow(r));
}

bool KeptRowLines::FillsLastColumn(std::size_t kept, std::optional<std::string_view> refs) const {
    const Line& line = lines_[kept];
    if (line.hole != kNoHole && refCol_ == colCount_ - 1) return !IsBlank(*refs);
    return !line.lastBlank;
}

void KeptRowLines::HandTo(RowArena& arena) {
    if (used_ == 0) return;  // no row has a line
    block_.Trim(used_);
    const std::size_t capacity = block_.Capacity();
    text_ = block_.Release();
    arena.Adopt(text_, capacity);
}

const char* KeptRowLines::Finish(std::size_t kept, std::optional<std::string_view> refs,
                                 bool lastColumnUsed, int& last) {
    const Line& line = lines_[kept];
    char* const start = text_ + line.start;
    int rowLast = line.lastBelow;
    if (line.hole != kNoHole) {
        std::memcpy(start + line.hole, refs->data(), refs->size());
        const int holeCol = refCol_ + 1;
        if (holeCol < colCount_ && holeCol > rowLast && !IsBlank(*refs)) rowLast = holeCol;
    }
    if (!lastColumnUsed)
        start[line.lastTab] = '\0';
    else if (FillsLastColumn(kept, refs))
        rowLast = colCount_;
    last = std::max(last, rowLast);
    return *start == '\0' ? nullptr : start;
}

}  // namespace tallovar
