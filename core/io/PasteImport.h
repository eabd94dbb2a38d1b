#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/table/CellTable.h"

namespace tallovar {

// Fills the table from clipboard text (tab-delimited lines; the text ends at
// its first NUL byte). Returns "Skip checked and Skip index greater than number
// of columns" or "Sort index greater than number of columns" when a line
// refuses the import; a negative sortIndex throws EListError. A refused or
// failed paste changes nothing.
[[nodiscard]] std::optional<std::string> PasteImport(CellTable& table,
                                                     std::string_view clipboardText, int sortIndex,
                                                     bool doSkip, int skipIndex);

}  // namespace tallovar
