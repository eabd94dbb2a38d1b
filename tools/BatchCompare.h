#pragma once
// The batch program's compare and board merge: their option words, the
// settings they build up, and their JSON reports.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/compare/BoardMerge.h"
#include "core/compare/BomCompare.h"

namespace tallovar::batch {

// What --column-map, --spelling-changes and --board have set so far.
struct CompareSettings {
    std::vector<ColumnNamePair> columnMap;
    bool spellingIsChange = false;
    std::vector<BoardFile> boards;
};

using CompareSetting = std::function<void(CompareSettings&)>;

// The setting for word, taking its argument through next, or nothing when
// word is none of these options. A malformed argument throws UsageError.
[[nodiscard]] std::optional<CompareSetting> ParseCompareOption(
    const std::string& word, const std::function<const std::string&(const char*)>& next);

// The compare and merge options for the usage text.
[[nodiscard]] const char* CompareUsageText();

// {"added":[...],"removed":[...],"changed":[{"ref","column","old","new"}],
//  "notFitted":[...],"fittedAgain":[...],"spellingOnly":[{...}],
//  "quantities":[{"key","old","new","addedRefs","removedRefs"}],
//  "unchanged":N,"duplicatesOld":[...],"duplicatesNew":[...],
//  "columnsOnlyOld":[...],"columnsOnlyNew":[...]} and a line feed.
[[nodiscard]] std::string CompareReportJson(const CompareReport& report);

// bom's report with "boards":[{"prefix","count","rowsIn","parts"}] after its keys.
[[nodiscard]] std::string MergeReportJson(const BoardMergeReport& report);

// The readable summary of a compare: the counts, then each kind's changes
// (long lists cut short).
[[nodiscard]] std::string CompareSummary(const CompareReport& report);

}  // namespace tallovar::batch
