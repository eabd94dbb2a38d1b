#include "core/collate/Collate.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collate/CollateGroups.h"
#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// What a stored cell costs at the least: its end (4 bytes) and one byte.
constexpr double kBytesPerFilledCell = 5;

using Group = CollateGroup;
using RowGroups = CollateGroups;

// memchr twice: find_first_of with a two-character set tests byte by byte.
bool HasLineBreak(std::string_view text) {
    return !text.empty() && (std::memchr(text.data(), '\n', text.size()) != nullptr ||
                             std::memchr(text.data(), '\r', text.size()) != nullptr);
}

// The cells a kept row holds after it went back into the cleared table
// through its row text: every cell up to the last column, an empty one as a
// single space. Item 0 is left for the quantity that the column shift makes
// room for.
class KeptRowCells {
  public:
    KeptRowCells(const CellTable& table, int colCount, int refCol)
        : table_(table), colCount_(colCount), refCol_(refCol) {}

    // refs, when there are any, take the place of the reference cell.
    std::vector<std::string_view>& Build(int row, std::optional<std::string_view> refs) {
        const CellRow& cells = table_.RowCells(row);
        const int colCount = colCount_;
        cells_.assign(1, std::string_view());
        if (!HasLineBreak(cells, refs)) {
            // All of the row's cells in one go: a view finds each by walking
            // the ones before it.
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
            rowText_.append((refs && c == refCol_) ? *refs
                                                   : cells.Get(static_cast<std::size_t>(c)));
            rowText_.append("\r\n");
        }
        const auto limit = static_cast<std::size_t>(colCount) + 1;
        ForEachLine(rowText_, [&](std::string_view line) {
            if (cells_.size() < limit) cells_.push_back(line.empty() ? kSpace : line);
        });
        return cells_;
    }

    // Whether the rebuilt row holds text in the cell that the column shift
    // moves past the last column.
    bool FillsLastColumn(int row, std::optional<std::string_view> refs) {
        if (colCount_ == 0) return false;
        const CellRow& cells = table_.RowCells(row);
        if (!HasLineBreak(cells, refs)) {
            const int last = colCount_ - 1;
            return !IsBlank(refs && refCol_ == last ? *refs
                                                    : cells.Get(static_cast<std::size_t>(last)));
        }
        const std::vector<std::string_view>& built = Build(row, refs);
        return built.size() == static_cast<std::size_t>(colCount_) + 1 && !IsBlank(built.back());
    }

  private:
    static constexpr std::string_view kSpace = " ";

    static bool HasLineBreak(const CellRow& cells, std::optional<std::string_view> refs) {
        // A view is a line of a file: it holds no line break.
        return (!cells.IsView() && tallovar::HasLineBreak(cells.Text())) ||
               (refs && tallovar::HasLineBreak(*refs));
    }

    const CellTable& table_;
    int colCount_;  // the count before the last column gets room to move into
    int refCol_;
    std::vector<std::string_view> cells_;
    std::string rowText_;
};

// The joined reference list of every group of more than one row, laid end to
// end in one text.
class ReferenceLists {
  public:
    // Fills each list in row order: the first row's reference, then a space
    // and the reference of every row merged into it.
    ReferenceLists(const CellTable& table, int refCol, const RowGroups& rows) {
        const LargeVector<Group>& groups = rows.groups;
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
        }
    }

    [[nodiscard]] std::string_view Of(int id, const Group& group) const {
        return {text_.data() + start_[static_cast<std::size_t>(id)], group.refsSize};
    }

  private:
    LargeVector<char> text_;
    LargeVector<std::size_t> start_;  // for each group, where its list begins
};

// The rows a collate stands for: each group's rows and each row without a key.
int RowsKept(const RowGroups& rows, int firstRow) {
    int kept = 0;
    for (const Group& group : rows.groups)
        kept += group.count;
    for (auto r = static_cast<std::size_t>(firstRow); r < rows.groupOf.size(); ++r)
        if (rows.keep[r] && rows.groupOf[r] == kNoGroup) ++kept;
    return kept;
}

int FilledRows(const CellTable& table, int firstRow) {
    int filled = 0;
    for (int r = firstRow; r < table.RowCount(); ++r)
        if (!IsBlank(table.RowCells(r).Text())) ++filled;
    return filled;
}

void CountCollate(CommandOutcome& outcome, int rowsIn, const RowGroups& rows, int firstRow) {
    const auto groups = static_cast<long long>(rows.groups.size());
    const long long skipped = rowsIn - RowsKept(rows, firstRow);
    outcome.SetCount("rowsIn", rowsIn);
    outcome.SetCount("groups", groups);
    outcome.SetCount("rowsSkipped", skipped);
    outcome.summary = "Collated " + std::to_string(rowsIn) + " rows into " +
                      std::to_string(groups) + " groups, " + std::to_string(skipped) +
                      " rows skipped";
}

}  // namespace

std::optional<std::string> Collate(CellTable& table, const ColumnOptions& options,
                                   CommandOutcome* outcome) {
    // A header row stays first; it is neither grouped nor counted.
    const bool header = table.FirstRowIsHeader() && table.RowCount() > 1;
    const int firstRow = header ? 2 : 1;
    const int rowsIn = outcome != nullptr ? FilledRows(table, firstRow) : 0;
    const int refCol = options.CompRefIndex;
    const int rowCount = table.RowCount();
    const int colCount = table.ColCount();
    // Without room for them in the table, the references are not joined.
    const bool joinRefs = refCol < colCount;
    const RowGroups rows = GroupCollateRows(table, options, joinRefs, firstRow);
    const LargeVector<std::uint8_t>& keep = rows.keep;
    std::optional<ReferenceLists> refLists;
    if (joinRefs) refLists.emplace(table, refCol, rows);
    auto refsOf = [&](int r) -> std::optional<std::string_view> {
        const int id = rows.groupOf[static_cast<std::size_t>(r)];
        if (!refLists || id == kNoGroup) return std::nullopt;
        const Group& group = rows.groups[static_cast<std::size_t>(id)];
        if (group.count < 2) return std::nullopt;
        return refLists->Of(id, group);
    };

    // Everything that could stop the collate is known before the table changes:
    // too few rows, a result too big to hold, a row too long to store, and
    // whether the last column needs room to move into.
    const auto keptCount = static_cast<int>(std::count(keep.begin(), keep.end(), 1));
    if (keptCount - (header ? 1 : 0) < 2) {
        std::string refusal = "Can't sort less than two lines";
        if (outcome != nullptr) outcome->refusal = refusal;
        return refusal;
    }
    // Every kept row fills all its columns (an empty cell comes back as a
    // space), so a few rows of a very wide table can need more memory than
    // is left: refuse rather than be killed half-way.
    if (!FitsInAvailableMemory(static_cast<double>(keptCount) * colCount * kBytesPerFilledCell))
        throw std::bad_alloc();
    KeptRowCells kept(table, colCount, refCol);
    bool lastColumnUsed = false;
    for (int r = 1; r < rowCount && !lastColumnUsed; ++r)
        lastColumnUsed = keep[static_cast<std::size_t>(r)] && kept.FillsLastColumn(r, refsOf(r));

    // The new rows are built beside the table, each group's quantity in
    // column 0, and put in at the end.
    const int newColCount = lastColumnUsed ? colCount + 1 : colCount;
    const auto limit = static_cast<std::size_t>(newColCount);
    const RowArena::Hold arena = RowArena::Create();
    RowList result;
    result.reserve(static_cast<std::size_t>(keptCount) + 1);  // + the header row, put in later
    int newLastCol = 0;
    char quantity[16];
    for (int r = 1; r < rowCount; ++r) {
        if (!keep[static_cast<std::size_t>(r)]) continue;
        std::vector<std::string_view>& cells = kept.Build(r, refsOf(r));
        // A row with a blank key started no group: its column 0 stays empty.
        if (const int id = rows.groupOf[static_cast<std::size_t>(r)]; id != kNoGroup) {
            const int count = rows.groups[static_cast<std::size_t>(id)].count;
            const auto end = std::to_chars(quantity, quantity + sizeof quantity, count).ptr;
            cells[0] = std::string_view(quantity, static_cast<std::size_t>(end - quantity));
        } else if (r == 1 && header) {
            cells[0] = "Qty";  // the header's cells move right with their columns
        }
        for (std::size_t c = std::min(cells.size(), limit); c-- > 1;) {
            if (!IsBlank(cells[c])) {
                newLastCol = std::max(newLastCol, static_cast<int>(c));
                break;
            }
        }
        result.emplace_back().AssignInArena(cells, limit, *arena);
    }

    PutCollatedRows(table, newColCount, std::move(result));
    table.SetLastCol(newLastCol);
    table.SetPlacementCol(-1);
    if (outcome != nullptr) CountCollate(*outcome, rowsIn, rows, firstRow);
    return std::nullopt;
}

void PutCollatedRows(CellTable& table, int colCount, RowList rows) {
    table.SetColCount(colCount);
    table.ReplaceDataRows(std::move(rows));
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(colCount));
    labels.emplace_back();
    for (int c = 1; c < colCount; ++c)
        labels.push_back(std::to_string(c - 1));
    const std::vector<std::string_view> header(labels.begin(), labels.end());
    table.AssignRow(0, header);
    table.SetSelection(GridRect{0, 1, 0, 1});
}

}  // namespace tallovar
