#pragma once
// Cells as a spreadsheet reads them. A cell that starts with '=', '+', '-',
// '@', a tab or a CR is taken for a formula when the file is opened, so an
// export writes such a cell, unless it is a number, with a leading
// apostrophe (CSV) or as text (workbook). A number with a unit ("-12.5mm")
// cannot call anything and stays as it is: placement files need it.

#include <optional>
#include <string>
#include <string_view>

namespace tallovar {

enum class FormulaCells {
    Guard,  // the default: a cell that would run as a formula is made text
    Keep,   // written as it is
};

// Whether the cell would start a formula: its first byte is one of = + - @
// tab CR and it is no number (with an optional unit of letters or '%').
[[nodiscard]] bool LooksLikeFormula(std::string_view cell);

// The cell as a CSV export writes it under the rule: "'=1+2" for "=1+2".
// Gives nothing when the cell goes out as it is.
[[nodiscard]] std::optional<std::string> GuardedCell(std::string_view cell, FormulaCells rule);

// A plain decimal number a workbook may hold as a number without changing
// what the reader sees: an optional '-', no leading zeros ("007" is a part
// number), an optional fraction, at most 15 significant digits.
[[nodiscard]] std::optional<double> WorkbookNumber(std::string_view cell);

}  // namespace tallovar
