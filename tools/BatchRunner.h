#pragma once
// Runs the steps of a command line on one table that starts as the window's
// does, reporting on standard error what the window would show in its boxes.

#include <optional>
#include <string>
#include <vector>

#include "core/io/CsvWriter.h"
#include "core/io/import/DelimitedImport.h"
#include "core/placement/PlacementImport.h"
#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"
#include "tools/BatchArguments.h"
#include "tools/BatchCompare.h"
#include "tools/BatchOutput.h"

namespace tallovar::batch {

class Runner {
  public:
    Runner(Output& out, Output& err);

    // Returns the exit status: 0 when no command refused or failed, else 1.
    [[nodiscard]] int Run(const std::vector<Step>& steps);

  private:
    struct Report {
        std::string text;
        bool stops = true;  // false for a message that only informs
        // With stops false: the exit status is still 1 (a check that found
        // differences); an empty text writes nothing.
        bool fails = false;
        // The exit status it gives when it stops or fails: compare's trouble is 2.
        int status = 1;
    };
    // Runs one step; returns the message it reports, if any. Errors throw.
    std::optional<Report> Execute(const Step& step);
    // The collate with options: its summary informs, a refusal stops.
    std::optional<Report> ExecuteBom();
    // Placement files (tools/BatchPlacement.cpp).
    std::optional<Report> ExecuteImportPlacement(const Step& step);
    std::optional<Report> ExecuteCheckPlacement(const Step& step);
    // Compare and board merge (tools/BatchCompare.cpp).
    std::optional<Report> ExecuteCompare(const Step& step);
    std::optional<Report> ExecuteMergeBoards();
    void WriteTable(const Step& step);
    // The export with choices (tools/BatchExportRun.cpp).
    std::optional<Report> ExecuteExport(const Step& step);
    std::optional<Report> ExecuteSaveXlsx(const Step& step);

    Output& out_;
    Output& err_;
    CellTable table_;
    ColumnOptions options_;
    DelimitedTextOptions importOptions_;
    CsvSeparator csvSeparator_ = CsvSeparator::Comma;
    bool keepGoing_ = false;
    bool quiet_ = false;  // summaries kept from standard error
    BomSettings bom_;
    CompareSettings compare_;
    PlacementUnits placementUnits_ = PlacementUnits::Millimetres;
    PlacementReadOptions placementRead_;
    ExportSettings export_;
};

}  // namespace tallovar::batch
