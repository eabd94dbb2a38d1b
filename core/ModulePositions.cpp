#include "core/ModulePositions.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/Text.h"
#include "core/TextCompare.h"

namespace tallovar {

namespace {

constexpr const char* kNotFoundMessage = "Some items in the file were not found: ";

// The fields of a record: the trimmed line split at runs of spaces. Only the
// space separates fields; a tab stays inside the field where it stands.
void SplitRecord(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    const std::string_view text = Trim(line);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) fields.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

// Keeps the reference, the fields from the fourth to the third from last, and
// the last one, by deleting in the order the file layout asks for.
void KeepImportedFields(std::vector<std::string_view>& fields) {
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(fields.size() - 2));
    fields.erase(fields.begin() + 2);
    fields.erase(fields.begin() + 1);
}

// The reference column, indexed once per import: the folded text of each cell
// leads to the first row holding it, and every row to the next row with the
// same folded text, so that a lookup finds what a search from the header row
// down would find.
//
// The index keeps no copy of the keys: an entry holds part of the key's hash
// and the first row, and a candidate is confirmed by folding that row's cell.
// A lookup in a column of a million references then touches an array of 8-byte
// entries and one row, which keeps it cheap where a map of strings would miss
// the cache several times. Because the cells are the keys, a write into the
// reference column itself (when it lies among the columns the fields land in)
// must be bracketed by Forget before and Remember after.
class ReferenceIndex {
  public:
    ReferenceIndex(const CellTable& table, int col)
        : table_(table), col_(col), next_(Slot(table.RowCount()), kNone) {
        std::size_t cells = 0;
        for (int row = 0; row < table.RowCount(); ++row)
            cells += table.CellView(col, row).empty() ? 0 : 1;
        entries_.resize(std::bit_ceil(2 * cells + 2));  // never rehashes while building
        for (int row = table.RowCount() - 1; row >= 0; --row)
            Remember(row);
    }

    [[nodiscard]] int Find(std::string_view reference) const {
        const std::string key = FoldTextCase(reference);
        return entries_[Probe(key, Hash(key))].first;
    }

    // Takes row out before its reference cell changes.
    void Forget(int row) {
        const std::string_view cell = table_.CellView(col_, row);
        if (cell.empty()) return;
        const std::string key = FoldTextCase(cell);
        Entry& entry = entries_[Probe(key, Hash(key))];
        if (entry.first == row) {
            entry.first = next_[Slot(row)] == kNone ? kEmptied : next_[Slot(row)];
        } else {
            int at = entry.first;
            while (at >= 0 && next_[Slot(at)] != row)
                at = next_[Slot(at)];
            if (at >= 0) next_[Slot(at)] = next_[Slot(row)];
        }
        next_[Slot(row)] = kNone;
    }

    // Puts row in under the text its reference cell holds now.
    void Remember(int row) {
        const std::string_view cell = table_.CellView(col_, row);
        if (cell.empty()) return;  // no reference is empty
        if (2 * (used_ + 1) > entries_.size()) Rehash(2 * entries_.size());
        const std::string key = FoldTextCase(cell);
        const std::uint64_t hash = Hash(key);
        Entry& entry = entries_[Probe(key, hash)];
        if (entry.first == kNone) {
            entry = Entry{Tag(hash), row};
            ++used_;
        } else if (row < entry.first) {
            next_[Slot(row)] = entry.first;
            entry.first = row;
        } else {
            int at = entry.first;
            while (next_[Slot(at)] >= 0 && next_[Slot(at)] < row)
                at = next_[Slot(at)];
            next_[Slot(row)] = next_[Slot(at)];
            next_[Slot(at)] = row;
        }
    }

  private:
    static constexpr int kNone = -1;     // a free entry; the end of a chain
    static constexpr int kEmptied = -2;  // every row of the key was forgotten

    struct Entry {
        std::uint32_t tag = 0;
        int first = kNone;
    };

    [[nodiscard]] static std::size_t Slot(int row) { return static_cast<std::size_t>(row); }
    [[nodiscard]] static std::uint64_t Hash(std::string_view key) {
        return std::hash<std::string_view>{}(key);
    }
    [[nodiscard]] static std::uint32_t Tag(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash >> 32);
    }

    // The entry of key, or the free entry where it would go.
    [[nodiscard]] std::size_t Probe(std::string_view key, std::uint64_t hash) const {
        const std::size_t mask = entries_.size() - 1;
        const std::uint32_t tag = Tag(hash);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry& entry = entries_[at];
            if (entry.first == kNone) return at;
            if (entry.first >= 0 && entry.tag == tag &&
                FoldTextCase(table_.CellView(col_, entry.first)) == key)
                return at;
        }
    }

    // size is a power of two. Emptied entries are dropped.
    void Rehash(std::size_t size) {
        std::vector<Entry> old(size);
        old.swap(entries_);
        used_ = 0;
        const std::size_t mask = entries_.size() - 1;
        for (const Entry& entry : old) {
            if (entry.first < 0) continue;
            std::size_t at = Hash(FoldTextCase(table_.CellView(col_, entry.first))) & mask;
            while (entries_[at].first != kNone)
                at = (at + 1) & mask;
            entries_[at] = entry;
            ++used_;
        }
    }

    const CellTable& table_;
    int col_;
    std::vector<Entry> entries_;
    std::size_t used_ = 0;  // entries not free, emptied ones included
    std::vector<int> next_;
};

// Puts ColCount and the selection back when an import ends with an error:
// the only things an import changes before its first write are the column
// count and, through it, the selection.
class ColumnCountGuard {
  public:
    explicit ColumnCountGuard(CellTable& table)
        : table_(table),
          colCount_(table.ColCount()),
          anchor_(table.Anchor()),
          current_(table.Current()) {}
    ~ColumnCountGuard() {
        if (armed_) {
            table_.SetColCount(colCount_);
            table_.SetAnchorAndCurrent(anchor_, current_);
        }
    }
    ColumnCountGuard(const ColumnCountGuard&) = delete;
    ColumnCountGuard& operator=(const ColumnCountGuard&) = delete;
    void Release() { armed_ = false; }

  private:
    CellTable& table_;
    int colCount_;
    GridCoord anchor_;
    GridCoord current_;
    bool armed_ = true;
};

}  // namespace

std::vector<std::string> ReadModulePositionLines(const std::string& path) {
    const std::string content = ReadWholeFile(path);
    std::vector<std::string> lines;
    ForEachLine(UpToFirstNul(content), [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string> RecordLines(std::vector<std::string> lines) {
    std::size_t first = 0;
    while (first < lines.size() && !lines[first].empty() && lines[first][0] == '#')
        ++first;
    if (first == lines.size()) throw EListError(0);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    lines.pop_back();  // the trailer, whatever it holds
    return lines;
}

std::optional<std::string> ImportModulePositions(CellTable& table, int lastCol,
                                                 const std::vector<std::string>& lines,
                                                 const ColumnOptions& options) {
    const int refCol = options.CompRefIndex;
    std::string missing;
    std::vector<std::string_view> fields;
    std::optional<ReferenceIndex> index;  // built at the first lookup
    ColumnCountGuard guard(table);
    // The imported fields land from this column on.
    const long long firstCol = static_cast<long long>(lastCol) + 1;

    for (const std::string& line : lines) {
        SplitRecord(line, fields);
        if (fields.size() <= 3) continue;
        KeepImportedFields(fields);

        // The table widens before the search, so records that are not found
        // or skipped widen it too.
        const long long needed = static_cast<long long>(fields.size()) + lastCol + 2;
        if (needed > INT_MAX) throw ETooLarge("A record has too many fields for the table");
        if (needed > table.ColCount()) table.SetColCount(static_cast<int>(needed));

        if (refCol < 0) throw EListError(refCol);
        if (!index) index.emplace(table, refCol);
        const int row = index->Find(fields[0]);
        if (row < 0) {
            missing += ' ';
            missing += fields[0];
            continue;
        }
        if (options.DoSkip) {
            if (options.SkipIndex < 0) throw EListError(options.SkipIndex);
            if (SameTextAscii(table.CellView(options.SkipIndex, row), options.Criteria)) continue;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const int col = static_cast<int>(firstCol + static_cast<long long>(k));
            if (col == refCol) {
                index->Forget(row);
                table.SetCell(refCol, row, fields[k]);
                index->Remember(row);
            } else {
                table.SetCell(col, row, fields[k]);
            }
        }
    }
    guard.Release();

    if (IsBlank(missing)) return std::nullopt;
    return kNotFoundMessage + missing;
}

std::optional<std::string> ImportModulePositionFile(CellTable& table, int lastCol,
                                                    const std::string& path,
                                                    const ColumnOptions& options) {
    return ImportModulePositions(table, lastCol, RecordLines(ReadModulePositionLines(path)),
                                 options);
}

}  // namespace tallovar
