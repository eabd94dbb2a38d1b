#pragma once
// The options of the collate with options in the settings file, in a section
// of their own, so that the toolbar button and Ctrl+Shift+L can run it again.

#include "core/collate/OptionsCollate.h"
#include "lib/PlixCustIni.h"

namespace tallovar {

// The section's name in the settings file.
inline constexpr const char* kCollateOptionsSection = "CollateWithOptions";

// The kept options; the defaults for what the store does not hold.
[[nodiscard]] CollateOptions LoadCollateOptions(const TCustomIniFile& store);
// Stores the options; committing the store is the caller's.
void StoreCollateOptions(TCustomIniFile& store, const CollateOptions& options);

}  // namespace tallovar
