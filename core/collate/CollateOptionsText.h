#pragma once
// The options of the collate with options as named texts, as the settings
// file keeps them between runs of the window.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/collate/OptionsCollate.h"

namespace tallovar {

struct NamedValue {
    std::string name;
    std::string value;
};

// Every option, one name each: column lists as "1,2", do-not-fit columns as
// a list or "any", choices as words ("drop", "natural"), flags as 0 or 1, the
// separator between double quotes so that its blanks survive, counts empty
// when not set, spares as "10%" or "2".
[[nodiscard]] std::vector<NamedValue> CollateOptionsToText(const CollateOptions& options);

// The options from the texts that lookup finds by name; a missing or
// unreadable text leaves that option at its default.
[[nodiscard]] CollateOptions CollateOptionsFromText(
    const std::function<std::optional<std::string>(std::string_view name)>& lookup);

// The do-not-fit rule's words ("DNP, DNF") and columns ("3,5", "any", or
// empty for none) as the settings file and the dialogs write them.
[[nodiscard]] std::string DoNotFitWordsText(const DoNotFitRule& rule);
[[nodiscard]] std::string DoNotFitColumnsText(const DoNotFitRule& rule);
// Reads the columns into rule (blanks around numbers allowed); gives false,
// leaving rule as it was, for a text that is no list of whole numbers.
[[nodiscard]] bool ReadDoNotFitColumns(std::string_view text, DoNotFitRule& rule);

}  // namespace tallovar
