#pragma once
// "Compared as text without case": the user's locale decides which letters
// match. Used by the reference search of the table and by the INI store.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text/KeyedHash.h"

namespace tallovar {

// A form of the text in which two texts that match without case are equal:
// ASCII letters are lowered directly, other characters through the current C
// locale (towlower). Bytes that do not decode in the locale stay as they are.
[[nodiscard]] std::string FoldTextCase(std::string_view text);

[[nodiscard]] bool SameText(std::string_view a, std::string_view b);

// The hash of the text's folded form: texts SameText finds equal hash alike.
// Plain ASCII is hashed as it stands, without a folded copy.
[[nodiscard]] std::uint64_t FoldedTextHash(const KeyedHash& hash, std::string_view text);

}  // namespace tallovar
