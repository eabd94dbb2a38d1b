#include "core/ModulePositions.h"

#include <climits>
#include <string_view>
#include <unordered_map>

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
// down would find. An import may write into the reference column itself (when
// it lies among the columns the fields land in); Replace keeps the index true.
class ReferenceIndex {
  public:
    ReferenceIndex(const CellTable& table, int col) : next_(table.RowCount(), -1) {
        for (int row = table.RowCount() - 1; row >= 0; --row) {
            const std::string_view cell = table.CellView(col, row);
            if (cell.empty()) continue;  // no reference is empty
            auto [it, added] = first_.try_emplace(FoldTextCase(cell), row);
            if (!added) {
                next_[Slot(row)] = it->second;
                it->second = row;
            }
        }
    }

    [[nodiscard]] int Find(std::string_view reference) const {
        const auto it = first_.find(FoldTextCase(reference));
        return it == first_.end() ? -1 : it->second;
    }

    // The cell of the reference column in row changes from before to after.
    void Replace(int row, std::string_view before, std::string_view after) {
        std::string oldKey = before.empty() ? std::string() : FoldTextCase(before);
        std::string newKey = after.empty() ? std::string() : FoldTextCase(after);
        if (oldKey == newKey) return;
        if (!oldKey.empty()) Unlink(row, oldKey);
        if (!newKey.empty()) Link(row, std::move(newKey));
    }

  private:
    [[nodiscard]] static std::size_t Slot(int row) { return static_cast<std::size_t>(row); }

    void Unlink(int row, const std::string& key) {
        const auto it = first_.find(key);
        if (it == first_.end()) return;
        if (it->second == row) {
            if (next_[Slot(row)] < 0)
                first_.erase(it);
            else
                it->second = next_[Slot(row)];
        } else {
            int at = it->second;
            while (next_[Slot(at)] >= 0 && next_[Slot(at)] != row)
                at = next_[Slot(at)];
            if (next_[Slot(at)] == row) next_[Slot(at)] = next_[Slot(row)];
        }
        next_[Slot(row)] = -1;
    }

    void Link(int row, std::string key) {
        auto [it, added] = first_.try_emplace(std::move(key), row);
        if (added) return;
        if (row < it->second) {
            next_[Slot(row)] = it->second;
            it->second = row;
            return;
        }
        int at = it->second;
        while (next_[Slot(at)] >= 0 && next_[Slot(at)] < row)
            at = next_[Slot(at)];
        next_[Slot(row)] = next_[Slot(at)];
        next_[Slot(at)] = row;
    }

    std::unordered_map<std::string, int> first_;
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
                const std::string before(table.CellView(refCol, row));
                table.SetCell(refCol, row, fields[k]);
                index->Replace(row, before, fields[k]);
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
