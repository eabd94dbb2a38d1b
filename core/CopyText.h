#pragma once

#include <optional>
#include <string>

#include "core/CellTable.h"

namespace tallovar {

// The text Copy puts on the clipboard: every data row when a single cell is
// selected, the selected block otherwise; each line followed by CR LF.
// Nothing when that text would be blank.
[[nodiscard]] std::optional<std::string> CopyText(const CellTable& table);

}  // namespace tallovar
