#pragma once
// The choices of File > Import > Placement File… and Tools > Check Against
// Placement… as the settings file keeps them between runs: the section
// "Placement" (Units=mm|as-is, DoNotFitWords, DoNotFitColumns, ImportFile,
// CheckFile1 to CheckFile8). The reference column is not kept: it follows the
// table (its header row, else the toolbar).

#include <optional>
#include <string>
#include <vector>

#include "core/collate/DoNotFit.h"
#include "core/placement/PlacementImport.h"
#include "lib/PlixCustIni.h"

namespace tallovar {

inline constexpr const char* kPlacementSection = "Placement";
inline constexpr std::size_t kMostCheckFiles = 8;

struct PlacementSettings {
    PlacementUnits units = PlacementUnits::Millimetres;
    // Nothing until the dialog has been answered once: the check then starts
    // from the collate with options' rule, as it did before it had its own.
    std::optional<DoNotFitRule> doNotFit;
    std::string importFile;               // the file imported last
    std::vector<std::string> checkFiles;  // the side files checked last
};

[[nodiscard]] PlacementSettings LoadPlacementSettings(const TCustomIniFile& store);
// Replaces the section; committing the store is the caller's.
void StorePlacementSettings(TCustomIniFile& store, const PlacementSettings& settings);

}  // namespace tallovar
