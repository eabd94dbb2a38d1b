#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar {

// The text Copy puts on the clipboard: every data row when a single cell is
// selected, the selected block otherwise; each line followed by CR LF.
// Nothing when that text would be blank.
[[nodiscard]] std::optional<std::string> CopyText(const CellTable& table);

// Receives a text block by block.
using TextBlockWriter = std::function<void(std::string_view)>;

// The same text handed to `write` in blocks of at most 64 KiB (a longer cell
// in one piece), so that a block selected far below the table's end costs no
// memory for its empty lines. False, writing nothing, when the text would be
// blank.
[[nodiscard]] bool WriteCopyText(const CellTable& table, const TextBlockWriter& write);

}  // namespace tallovar
