#include "app/window/CommandReport.h"

#include <charconv>

#include "core/table/CellTable.h"
#include "core/text/Text.h"

namespace tallovar {

QString TableSize(const CellTable& table) {
    return QStringLiteral("%1 rows, %2 columns")
        .arg(std::max(0, table.RowCount() - 1))
        .arg(table.ColCount());
}

int FilledRows(const CellTable& table) {
    int filled = 0;
    for (int r = 1; r < table.RowCount(); ++r)
        if (!IsBlank(table.RowCells(r).Text())) ++filled;
    return filled;
}

CollateCounts CountCollated(const CellTable& after, int rowsIn) {
    CollateCounts counts;
    counts.RowsIn = rowsIn;
    for (int r = 1; r < after.RowCount(); ++r) {
        const std::string_view quantity = after.CellView(0, r);
        int count = 0;
        const auto [end, error] =
            std::from_chars(quantity.data(), quantity.data() + quantity.size(), count);
        if (!quantity.empty() && error == std::errc() && end == quantity.data() + quantity.size()) {
            ++counts.Groups;
            counts.RowsKept += count;
        } else {
            ++counts.RowsKept;  // a row with a blank key stands for itself
        }
    }
    return counts;
}

QString CollateStatusText(const CollateCounts& counts, const CellTable& after) {
    return QStringLiteral("Collated %1 rows into %2 groups, %3 rows skipped: %4")
        .arg(counts.RowsIn)
        .arg(counts.Groups)
        .arg(counts.RowsSkipped())
        .arg(TableSize(after));
}

int NotFoundCount(const std::string& message) {
    const std::size_t colon = message.find(':');
    if (colon == std::string::npos) return 0;
    int words = 0;
    bool inWord = false;
    for (std::size_t i = colon + 1; i < message.size(); ++i) {
        const bool space = message[i] == ' ';
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

}  // namespace tallovar
