#pragma once
// The batch program's collate with options: its option words, the settings
// they build up, and the summary and JSON report of a run.

#include <functional>
#include <optional>
#include <string>

#include "core/collate/OptionsCollate.h"
#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"

namespace tallovar::batch {

// What the bom options have set so far on the command line.
struct BomSettings {
    CollateOptions options;
    bool keySet = false;     // without --key the key is --sort's column
    std::string reportJson;  // where --report-json writes; empty for nowhere
};

// One bom option, checked when the line is read and applied when its turn
// comes.
using BomSetting = std::function<void(BomSettings&)>;

// The setting for word, taking its argument through next(what it needs), or
// nothing when word is no bom option. A malformed argument throws UsageError.
[[nodiscard]] std::optional<BomSetting> ParseBomOption(
    const std::string& word, const std::function<const std::string&(const char*)>& next);

// The bom options for the usage text, each line ended by a line feed.
[[nodiscard]] const char* BomUsageText();

struct BomOutcome {
    std::optional<std::string> refusal;  // the collate's message when it refused
    std::string summary;                 // what it found, several lines
};

// Runs the collate with the settings, the reference column being --ref's, and
// writes the JSON report when asked. Errors throw as the other commands' do.
[[nodiscard]] BomOutcome RunBom(CellTable& table, const ColumnOptions& columns,
                                const BomSettings& settings);

// The readable summary: counts, then each finding (long lists cut short).
[[nodiscard]] std::string BomSummary(const CollateReport& report);
// The report as one JSON object with exactly the documented keys.
[[nodiscard]] std::string BomReportJson(const CollateReport& report);

}  // namespace tallovar::batch
