#include "core/placement/ModulePositions.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "core/io/FileIO.h"
#include "core/placement/ReferenceIndex.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"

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

// A reference found twice writes its row twice: the row counts once.
void CountImport(CommandOutcome& outcome, std::vector<int> placedRows,
                 const std::vector<std::string>& notFound) {
    std::sort(placedRows.begin(), placedRows.end());
    const auto placed = std::unique(placedRows.begin(), placedRows.end()) - placedRows.begin();
    const auto missing = static_cast<long long>(notFound.size());
    outcome.SetCount("placed", placed);
    outcome.SetCount("notFound", missing);
    for (const std::string& reference : notFound)
        outcome.findings.push_back(Finding{"References not found", reference});
    outcome.summary = std::to_string(placed) + " rows placed, " + std::to_string(missing) +
                      " references not found";
}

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

std::optional<std::string> ImportModulePositions(CellTable& table,
                                                 const std::vector<std::string>& lines,
                                                 const ColumnOptions& options,
                                                 CommandOutcome* outcome) {
    const int refCol = options.CompRefIndex;
    std::string missing;
    std::vector<std::string_view> fields;
    std::optional<ReferenceIndex<>> index;  // built at the first lookup
    std::vector<std::string> notFound;
    std::vector<int> placedRows;
    ColumnCountGuard guard(table);
    // The imported fields land from this column on.
    const int lastCol = table.LastCol();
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
        // A header row is never written into.
        if (!index) index.emplace(table, refCol, table.FirstRowIsHeader() ? 1 : -1);
        const int row = index->Find(fields[0]);
        if (row < 0) {
            missing += ' ';
            missing += fields[0];
            if (outcome != nullptr) notFound.emplace_back(fields[0]);
            continue;
        }
        if (options.DoSkip) {
            if (options.SkipIndex < 0) throw EListError(options.SkipIndex);
            if (SameTextAscii(table.CellView(options.SkipIndex, row), options.Criteria)) continue;
        }
        // The fields go into the row in one step; when one lands in the
        // reference column, later records look the row up by its new text.
        const bool rewritesReference =
            refCol >= firstCol && refCol - firstCol < static_cast<long long>(fields.size());
        const std::string before(rewritesReference ? table.CellView(refCol, row) : "");
        table.OverwriteRow(row, static_cast<int>(firstCol), fields);
        if (outcome != nullptr) placedRows.push_back(row);
        if (rewritesReference) index->Move(row, before, table.CellView(refCol, row));
    }
    guard.Release();
    if (outcome != nullptr) CountImport(*outcome, std::move(placedRows), notFound);

    if (IsBlank(missing)) return std::nullopt;
    return kNotFoundMessage + missing;
}

std::optional<std::string> ImportModulePositionFile(CellTable& table, const std::string& path,
                                                    const ColumnOptions& options,
                                                    CommandOutcome* outcome) {
    std::vector<std::string> lines = ReadModulePositionLines(path);
    // A file of comments alone (a header-only file of a board side without
    // parts) has no record: said in words rather than as RecordLines' index.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return !line.empty() && line[0] == '#'; }))
        throw ENoPositions(path);
    return ImportModulePositions(table, RecordLines(std::move(lines)), options, outcome);
}

}  // namespace tallovar
