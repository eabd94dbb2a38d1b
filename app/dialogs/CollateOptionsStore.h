#pragma once
// The options of the collate with options in the settings file, in a section
// of their own, so that the toolbar button and Ctrl+Shift+L can run it again.

#include <string>

#include "core/collate/OptionsCollate.h"

namespace tallovar {

// The section's name in the settings file.
inline constexpr const char* kCollateOptionsSection = "CollateWithOptions";

// The kept options; the defaults for what the file does not hold.
[[nodiscard]] CollateOptions LoadCollateOptions(const std::string& iniFileName);
// Keeps the options and commits the file. Errors of the commit propagate.
void StoreCollateOptions(const std::string& iniFileName, const CollateOptions& options);

}  // namespace tallovar
