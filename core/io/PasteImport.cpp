#include "core/io/PasteImport.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/table/Errors.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr const char* kSkipMessage = "Skip checked and Skip index greater than number of columns";
constexpr const char* kSortMessage = "Sort index greater than number of columns";

}  // namespace

std::optional<std::string> PasteImport(CellTable& table, std::string_view clipboardText,
                                       int sortIndex, bool doSkip, int skipIndex) {
    const std::vector<std::string_view> lines = SplitLines(UpToFirstNul(clipboardText));
    if (lines.empty()) return std::nullopt;
    if (lines.size() >= static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("The pasted text has too many lines for the table");

    // Every line is checked before anything is written, so a paste that a
    // line refuses leaves the table exactly as it was.
    std::vector<std::string_view> fields;
    std::size_t widest = 0;
    for (const std::string_view line : lines) {
        SplitFieldViews(line, fields);
        const std::size_t count = fields.size();
        // An empty line has no field at the skip index either.
        if (doSkip && skipIndex >= 0 && static_cast<std::size_t>(skipIndex) >= count)
            return kSkipMessage;
        if (count == 0) continue;
        if (sortIndex >= 0 && static_cast<std::size_t>(sortIndex) >= count) return kSortMessage;
        if (sortIndex < 0) throw EListError(sortIndex);
        widest = std::max(widest, count);
    }
    if (widest > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("A pasted line has too many fields for the table");

    // The paste replaces the table: nothing of the previous content may show
    // through a short line or a row left unwritten.
    ClearGrid(table);
    table.SetRowCount(static_cast<int>(lines.size()) + 1);
    // Like File > Open, the table grows to the widest line (the new columns
    // stay without header label) and LastCol becomes that line's field count.
    const int widestCount = static_cast<int>(widest);
    if (widestCount > table.ColCount()) table.SetColCount(widestCount);
    table.SetLastCol(widestCount);

    const auto key = static_cast<std::size_t>(sortIndex);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SplitFieldViews(lines[i], fields);
        if (fields.empty() || IsBlank(fields[key])) continue;
        table.AssignRow(static_cast<int>(i) + 1, fields);
    }
    return std::nullopt;
}

}  // namespace tallovar
