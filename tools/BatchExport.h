#pragma once
// The batch program's export with choices: its option words, the settings
// they build up, and the export, workbook and CSV writing they change.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/export/Export.h"
#include "core/export/ExportFile.h"

namespace tallovar::batch {

// What the export options have set so far on the command line.
struct ExportSettings {
    ExportOptions options;
    SpreadsheetOptions sheet;
    std::vector<std::string> placementFiles;  // --placement, read when export runs
};

// One export option, checked when the line is read and applied when its turn
// comes.
using ExportSetting = std::function<void(ExportSettings&)>;

// The setting for word, taking its argument through next(what it needs), or
// nothing when word is no export option. A malformed argument throws
// UsageError.
[[nodiscard]] std::optional<ExportSetting> ParseExportOption(
    const std::string& word, const std::function<const std::string&(const char*)>& next);

// The export options for the usage text, each line ended by a line feed.
[[nodiscard]] const char* ExportUsageText();

}  // namespace tallovar::batch
