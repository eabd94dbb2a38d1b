#pragma once
// "Compared as text without case": the user's locale decides which letters
// match. Used by the reference search of the table and by the INI store.

#include <string>
#include <string_view>

namespace tallovar {

// A form of the text in which two texts that match without case are equal:
// ASCII letters are lowered directly, other characters through the current C
// locale (towlower). Bytes that do not decode in the locale stay as they are.
[[nodiscard]] std::string FoldTextCase(std::string_view text);

[[nodiscard]] bool SameText(std::string_view a, std::string_view b);

}  // namespace tallovar
