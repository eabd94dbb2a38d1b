/*
 * Builds the status line's size text, counting one row fewer than the table holds but never below
 * zero.
 */
#include "app/window/CommandReport.h"

#include <algorithm>

#include "core/table/CellTable.h"

namespace tallovar {

QString TableSize(const CellTable& table) {
    return QStringLiteral("%1 rows, %2 columns")
        .arg(std::max(0, table.RowCount() - 1))
        .arg(table.ColCount());
}

}  // namespace tallovar
