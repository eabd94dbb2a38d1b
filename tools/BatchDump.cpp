/*
 * Builds the dump's JSON line in one string and hands it to write whenever it has grown past about
 * a megabyte, so a large table is never held whole in memory.
 */
#include "tools/BatchDump.h"

#include "core/io/JsonText.h"

namespace tallovar::batch {

namespace {

// Checked only after a whole row, so a block can exceed this by up to one row.
constexpr std::size_t kBlockSize = 1 << 20;

// Always leaves a trailing comma, which works because another key always follows.
void AppendNumber(std::string& out, const char* key, int value) {
    out.push_back('"');
    out.append(key);
    out.append("\":");
    out.append(std::to_string(value));
    out.push_back(',');
}

}  // namespace

void WriteDump(const CellTable& table, const std::function<void(std::string_view)>& write) {
    std::string out = "{";
    AppendNumber(out, "colCount", table.ColCount());
    AppendNumber(out, "rowCount", table.RowCount());
    AppendNumber(out, "lastCol", table.LastCol());
    const GridRect block = table.Selection();
    out.append("\"selection\":[");
    for (const int value : {block.Left, block.Top, block.Right, block.Bottom}) {
        out.append(std::to_string(value));
        out.push_back(',');
    }
    // Turns the comma after the fourth selection value into the closing bracket; there are always
    // four values, so that comma is always present.
    out.back() = ']';
    out.append(",\"rows\":[");
    for (int r = 0; r < table.RowCount(); ++r) {
        if (r > 0) out.push_back(',');
        out.push_back('[');
        // A row stores no empty cells after its last non-empty one.
        const CellRow& row = table.RowCells(r);
        const std::size_t stored = row.StoredCount();
        for (std::size_t c = 0; c < stored; ++c) {
            if (c > 0) out.push_back(',');
            AppendJsonString(out, row.Get(c));
        }
        out.push_back(']');
        // The buffer is flushed only between rows; the next row's comma still comes from r > 0, so
        // a later block may start with a comma.
        if (out.size() >= kBlockSize) {
            write(out);
            out.clear();
        }
    }
    out.append("]");
    // Only a table with a header row says so: every other dump stays as it was.
    if (table.FirstRowIsHeader()) out.append(",\"header\":true");
    out.append("}\n");
    write(out);
}

}  // namespace tallovar::batch
