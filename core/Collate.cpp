#include "core/Collate.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/Text.h"

namespace tallovar {

namespace {

constexpr int kDropped = -1;  // skipped, merged into an earlier row, or blank
constexpr int kLoose = -2;    // kept, but with a blank key: starts no group
// What a stored cell costs at the least: its end (4 bytes) and one byte.
constexpr double kBytesPerFilledCell = 5;

double PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

// Cells are read through the row, as the grid's row lists read them: a
// negative column reads as the empty text, as does one beyond the table.
std::string_view ReadCell(const CellTable& table, int col, int row) {
    if (col < 0 || col >= table.ColCount()) return {};
    return table.RowCells(row).Get(static_cast<std::size_t>(col));
}

std::uint64_t FoldedHash(std::string_view key) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char ch : key) {
        hash ^= static_cast<unsigned char>(AsciiLower(ch));
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

struct Group {
    std::string_view key;  // trimmed key of the first row, a view into the table
    std::uint64_t hash = 0;
    int headRow = 0;
    int count = 1;
    int refs = -1;  // index into the joined reference lists; -1 before a merge
};

// Groups by trimmed key, ASCII letters folded: one lookup per row.
class GroupIndex {
  public:
    // The group holding key; a new one (headed by row) when there is none yet.
    Group& FindOrAdd(std::string_view key, int row, bool& added) {
        if ((groups_.size() + 1) * 2 > slots_.size()) Grow();
        const std::uint64_t hash = FoldedHash(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const int id = slots_[slot];
            if (id < 0) {
                slots_[slot] = static_cast<int>(groups_.size());
                groups_.push_back(Group{key, hash, row, 1, -1});
                added = true;
                return groups_.back();
            }
            Group& group = groups_[static_cast<std::size_t>(id)];
            if (group.hash == hash && SameTextAscii(group.key, key)) {
                added = false;
                return group;
            }
        }
    }
    [[nodiscard]] const Group& operator[](int id) const {
        return groups_[static_cast<std::size_t>(id)];
    }
    [[nodiscard]] int IdOf(const Group& group) const {
        return static_cast<int>(&group - groups_.data());
    }

  private:
    void Grow() {
        std::vector<int> slots(slots_.empty() ? 64 : slots_.size() * 2, -1);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t id = 0; id < groups_.size(); ++id) {
            std::size_t slot = groups_[id].hash & mask;
            while (slots[slot] >= 0)
                slot = (slot + 1) & mask;
            slots[slot] = static_cast<int>(id);
        }
        slots_ = std::move(slots);
    }

    std::vector<int> slots_;
    std::vector<Group> groups_;
};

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

    std::vector<std::string_view>& Build(int row, const std::string* refs) {
        const CellRow& cells = table_.RowCells(row);
        const int colCount = colCount_;
        cells_.assign(1, std::string_view());
        const bool hasLineBreak =
            HasLineBreak(cells.Text()) || (refs != nullptr && HasLineBreak(*refs));
        if (!hasLineBreak) {
            for (int c = 0; c < colCount; ++c) {
                const std::string_view text = (refs != nullptr && c == refCol_)
                                                  ? *refs
                                                  : cells.Get(static_cast<std::size_t>(c));
                cells_.push_back(text.empty() ? std::string_view(" ") : text);
            }
            return cells_;
        }
        // A line break inside a cell splits it into several cells on the way
        // back, pushing the cells after it right.
        rowText_.clear();
        for (int c = 0; c < colCount; ++c) {
            rowText_.append((refs != nullptr && c == refCol_)
                                ? std::string_view(*refs)
                                : cells.Get(static_cast<std::size_t>(c)));
            rowText_.append("\r\n");
        }
        const auto limit = static_cast<std::size_t>(colCount) + 1;
        ForEachLine(rowText_, [&](std::string_view line) {
            if (cells_.size() < limit)
                cells_.push_back(line.empty() ? std::string_view(" ") : line);
        });
        return cells_;
    }

  private:
    const CellTable& table_;
    int colCount_;  // the count before the last column gets room to move into
    int refCol_;
    std::vector<std::string_view> cells_;
    std::string rowText_;
};

}  // namespace

std::optional<std::string> Collate(CellTable& table, int& lastCol, const ColumnOptions& options) {
    const int refCol = options.CompRefIndex;
    const int rowCount = table.RowCount();
    const int colCount = table.ColCount();
    std::vector<int> rowState(static_cast<std::size_t>(std::max(rowCount, 1)), kDropped);

    // Skip pass: a matching row goes as long as another data row remains.
    int remaining = std::max(rowCount - 1, 0);
    for (int r = 1; r < rowCount; ++r) {
        if (options.DoSkip && remaining >= 2 &&
            ReadCell(table, options.SkipIndex, r) == options.Criteria) {
            --remaining;
            continue;
        }
        rowState[static_cast<std::size_t>(r)] = kLoose;
    }

    // Group pass: later rows with the same key join the first one's group and
    // their references are appended to its list.
    GroupIndex groups;
    std::vector<std::string> refLists;
    for (int r = 1; r < rowCount; ++r) {
        int& state = rowState[static_cast<std::size_t>(r)];
        if (state == kDropped) continue;
        const std::string_view key = Trim(ReadCell(table, options.SortIndex, r));
        if (key.empty()) {
            if (IsBlank(table.RowCells(r).Text())) state = kDropped;
            continue;
        }
        bool added = false;
        Group& group = groups.FindOrAdd(key, r, added);
        if (added) {
            state = groups.IdOf(group);
            continue;
        }
        // Writing the joined list into a negative column fails at once.
        if (refCol < 0) throw EListError(refCol);
        ++group.count;
        state = kDropped;
        if (refCol >= colCount) continue;  // the list would land outside the table
        if (group.refs < 0) {
            group.refs = static_cast<int>(refLists.size());
            refLists.emplace_back(ReadCell(table, refCol, group.headRow));
        }
        std::string& refs = refLists[static_cast<std::size_t>(group.refs)];
        refs.push_back(' ');
        refs.append(ReadCell(table, refCol, r));
    }

    auto refsOf = [&](int state) -> const std::string* {
        if (state < 0 || groups[state].refs < 0) return nullptr;
        return &refLists[static_cast<std::size_t>(groups[state].refs)];
    };

    // Everything that could stop the collate is known before the table changes:
    // too few rows, a result too big to hold, a row too long to store, and
    // whether the last column needs room to move into.
    const auto keptCount = static_cast<int>(std::count_if(
        rowState.begin(), rowState.end(), [](int state) { return state != kDropped; }));
    if (keptCount < 2) return "Can't sort less than two lines";
    // Every kept row fills all its columns (an empty cell comes back as a
    // space), so a few rows of a very wide table can need more memory than
    // the machine has: refuse rather than be killed half-way.
    if (static_cast<double>(keptCount) * colCount * kBytesPerFilledCell > PhysicalMemory())
        throw ETooLarge("Not enough memory to collate " + std::to_string(keptCount) + " rows of " +
                        std::to_string(colCount) + " columns");
    KeptRowCells kept(table, colCount, refCol);
    bool lastColumnUsed = false;
    for (int r = 1; r < rowCount; ++r) {
        const int state = rowState[static_cast<std::size_t>(r)];
        if (state == kDropped) continue;
        const std::vector<std::string_view>& cells = kept.Build(r, refsOf(state));
        std::size_t size = 11;  // room for the quantity
        for (const std::string_view cell : cells)
            size += cell.size();
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw ETooLarge("A table row cannot hold more than 4 GiB of text");
        if (cells.size() == static_cast<std::size_t>(colCount) + 1 && !IsBlank(cells.back()))
            lastColumnUsed = true;
    }

    if (lastColumnUsed) table.SetColCount(colCount + 1);
    int newLastCol = 0;
    int target = 1;
    char quantity[16];
    for (int r = 1; r < rowCount; ++r) {
        const int state = rowState[static_cast<std::size_t>(r)];
        if (state == kDropped) continue;
        std::vector<std::string_view>& cells = kept.Build(r, refsOf(state));
        // A row with a blank key started no group: its column 0 stays empty.
        if (state >= 0) {
            const auto end =
                std::to_chars(quantity, quantity + sizeof quantity, groups[state].count).ptr;
            cells[0] = std::string_view(quantity, static_cast<std::size_t>(end - quantity));
        }
        const std::size_t stored =
            std::min(cells.size(), static_cast<std::size_t>(table.ColCount()));
        for (std::size_t c = stored; c-- > 1;) {
            if (!IsBlank(cells[c])) {
                newLastCol = std::max(newLastCol, static_cast<int>(c));
                break;
            }
        }
        // Rows only move up, so the row written never holds a row still to come.
        table.AssignRow(target, cells);
        ++target;
    }
    table.SetRowCount(keptCount + 1);

    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(table.ColCount()));
    labels.emplace_back();
    for (int c = 1; c < table.ColCount(); ++c)
        labels.push_back(std::to_string(c - 1));
    const std::vector<std::string_view> header(labels.begin(), labels.end());
    table.AssignRow(0, header);
    for (int r = 1; r < table.RowCount(); ++r)
        table.SetRowHeight(r, CellTable::kDefaultRowHeight);
    table.SetSelection(GridRect{0, 1, 0, 1});
    lastCol = newLastCol;
    return std::nullopt;
}

}  // namespace tallovar
