#pragma once
// Export with choices: the table's rows written out with chosen, ordered and
// renamed columns (or a preset's), references left out by pattern, long
// reference cells split over several rows, the rows in the order asked for.
// The table itself never changes. The rows go to a sink (CSV text, a
// workbook, the window's preview) one at a time, the headings first.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/collate/DoNotFit.h"
#include "core/export/ExportPresets.h"
#include "core/export/ReferencePatterns.h"
#include "core/placement/PlacementFile.h"
#include "core/table/CellTable.h"

namespace tallovar {

// One output column.
struct ExportColumn {
    std::string heading;
    CellRule rule = CellRule::Copy;
    // The table column it reads; -1 until found. A column named by header
    // (source) is looked up when the export runs.
    int column = -1;
    std::string source;  // a header name to look up, or a constant's text
    ColumnRole role = ColumnRole::None;
    bool required = false;
};

enum class RowOrder {
    Input,      // as the table has them
    Reference,  // by the first reference, in natural order
    Column,     // by a column's text, in natural order
    Quantity,   // most parts first
};

// An angle added to the rotation of every part whose footprint matches the
// pattern (a glob, without case): the house's zero is not the library's.
struct RotationOffset {
    std::string footprint;
    double degrees = 0;
};

struct ExportOptions {
    std::string preset;  // empty for the columns alone
    // The columns chosen. With a preset, one whose heading is a preset
    // column's takes that column's place (keeping how its cells are made
    // unless it is a constant), the others follow; with replacePreset the
    // list is the whole output, as the window's dialog hands it over.
    std::vector<ExportColumn> columns;
    bool replacePreset = false;
    int refColumn = 0;
    ReferencePatterns exclude;
    int referencesPerRow = 0;  // 0 for no limit
    RowOrder order = RowOrder::Input;
    int orderColumn = 0;
    DoNotFitRule doNotFit{.words = {}, .columns = {}, .anyColumn = false};
    // The order list's quantities; set like the collate's Order Qty.
    std::optional<std::int64_t> boards;
    std::optional<std::int64_t> sparesPercent;
    std::optional<std::int64_t> sparesFixed;
    // Where placement presets take X, Y, rotation and side from when given;
    // else from the table's own columns.
    std::vector<PlacementFile> placements;
    std::vector<RotationOffset> rotationOffsets;
};

// Parses a column list: "Comment=2,Designator=1" (heading = column number),
// "Comment=Value" (the column whose header is Value), "Layer==Top" (a
// constant), "Value" or "4" alone (that column under its own name). Throws
// std::invalid_argument with the message for a malformed item.
[[nodiscard]] std::vector<ExportColumn> ParseExportColumns(std::string_view text);

// "ref", "qty", "input" or "col:N". Throws std::invalid_argument.
void ParseRowOrder(std::string_view text, ExportOptions& options);

// "SOT-23*=180,SOIC*=-90". Throws std::invalid_argument.
[[nodiscard]] std::vector<RotationOffset> ParseRotationOffsets(std::string_view text);
[[nodiscard]] std::string RotationOffsetsText(std::span<const RotationOffset> offsets);

// The columns as they will be written, each found in the table, and the
// message that tells which required one could not be (the first such; the
// column is then left at -1, so that a dialog can show it to be chosen).
struct ExportPlan {
    std::optional<std::string> refusal;
    const ExportPreset* preset = nullptr;
    std::vector<ExportColumn> columns;
};
[[nodiscard]] ExportPlan PlanExport(const CellTable& table, const ExportOptions& options);

struct ExportReport {
    std::size_t rows = 0;  // written, headings not counted
    std::vector<std::string> excluded;
    std::size_t doNotFit = 0;             // rows left out as not fitted
    std::vector<std::string> notPlaced;   // placement presets: no record found
    std::size_t placementsNotInList = 0;  // records of parts the list lacks
    std::size_t cellsConverted = 0;       // not UTF-8, read as Windows-1252
};

// The output: the headings, then each row, as views valid during the call.
using ExportSink = std::function<void(std::span<const std::string_view>)>;

// Runs the export; gives the refusal of PlanExport, if any, and then writes
// nothing. Stops after maxRows data rows when given (the preview).
[[nodiscard]] std::optional<std::string> RunExport(const CellTable& table,
                                                   const ExportOptions& options,
                                                   const ExportSink& sink, ExportReport& report,
                                                   std::optional<std::size_t> maxRows = {});

// The summary both adapters show: "Exported 12 rows. Excluded ...".
[[nodiscard]] std::string ExportSummary(const ExportReport& report);

}  // namespace tallovar
