/*
 * Executes parsed steps in order against one table and the state that earlier steps build up:
 * collate options, import options, CSV separator, placement units and the bom, compare and export
 * settings. Setting steps only change that state and return nothing, so their order on the command
 * line decides which later actions they affect. Action steps return a Report, or nothing when they
 * have nothing to say. Run prints reports to the error output and combines their statuses,
 * deciding whether to go on.
 */
#include "tools/BatchRunner.h"

#include <algorithm>

#include "core/collate/Collate.h"
#include "core/export/ReferencePatterns.h"
#include "core/io/CopyText.h"
#include "core/io/FileIO.h"
#include "core/io/PasteImport.h"
#include "core/io/TabFile.h"
#include "core/placement/ModulePositions.h"
#include "core/table/Errors.h"
#include "tools/BatchDump.h"

namespace tallovar::batch {

// The table starts cleared, as after a clear step.
Runner::Runner(Output& out, Output& err) : out_(out), err_(err) {
    ClearGrid(table_);
}

// An exception from a step becomes a stopping report. A stopping report raises the status and ends
// the run unless --keep-going was given, while a non-stopping one raises the status only when it
// fails. For example, with keep-going, a compare that differs (1) followed by an error (2) exits
// with 2.
int Runner::Run(const std::vector<Step>& steps) {
    int status = 0;
    for (const Step& step : steps) {
        std::optional<Report> report;
        try {
            report = Execute(step);
        } catch (const std::exception& error) {
            report = Report{ErrorBoxText(error)};
        }
        if (!report) continue;
        // Quiet keeps the errors and refusals; a summary only informs.
        const bool shown = !quiet_ || report->stops;
        try {
            if (shown && !report->text.empty()) err_.Write(report->text + "\n");
        } catch (const std::exception&) {
            // Nowhere left to tell; the exit status still does.
        }
        if (!report->stops) {
            if (report->fails) status = std::max(status, report->status);
            continue;
        }
        status = std::max(status, report->status);
        if (!keepGoing_) break;
    }
    return status;
}

std::optional<Runner::Report> Runner::Execute(const Step& step) {
    // Turns an optional message into a stopping report with Report's defaults, or into nothing
    // when there is no message.
    auto message = [](std::optional<std::string> text) -> std::optional<Report> {
        if (!text) return std::nullopt;
        return Report{std::move(*text)};
    };
    switch (step.kind) {
        case StepKind::SetRef:
            options_.CompRefIndex = step.number;
            return std::nullopt;
        case StepKind::SetSort:
            options_.SortIndex = step.number;
            return std::nullopt;
        case StepKind::SetSkip:
            options_.DoSkip = true;
            options_.SkipIndex = step.number;
            return std::nullopt;
        case StepKind::NoSkip:
            options_.DoSkip = false;
            return std::nullopt;
        case StepKind::SetCriteria:
            options_.Criteria = step.text;
            return std::nullopt;
        case StepKind::KeepGoing:
            keepGoing_ = true;
            return std::nullopt;
        case StepKind::SetQuiet:
        case StepKind::SetVerbose:
            // Both words share one flag, so the later of --quiet and --verbose wins.
            quiet_ = step.kind == StepKind::SetQuiet;
            return std::nullopt;
        case StepKind::SetSeparator:
            importOptions_.separator = ChoiceNamed(kSeparatorWords, step.text);
            return std::nullopt;
        case StepKind::SetEncoding:
            importOptions_.encoding = ChoiceNamed(kEncodingWords, step.text);
            return std::nullopt;
        case StepKind::SetHeader:
            importOptions_.header = ChoiceNamed(kHeaderWords, step.text);
            // A table that was opened or pasted gets (or loses) its header row.
            if (importOptions_.header != HeaderChoice::Auto)
                table_.SetFirstRowIsHeader(importOptions_.header == HeaderChoice::Yes);
            return std::nullopt;
        case StepKind::SetPreamble:
            importOptions_.preamble = ChoiceNamed(kPreambleWords, step.text);
            return std::nullopt;
        case StepKind::SetTrailer:
            importOptions_.trailer = ChoiceNamed(kTrailerWords, step.text);
            return std::nullopt;
        case StepKind::SetTable:
            // Only "2" selects the second table; any other text selects the first.
            importOptions_.table = step.text == "2" ? 2 : 1;
            return std::nullopt;
        case StepKind::SetHeaderLine:
            importOptions_.headerLine = step.number;
            return std::nullopt;
        case StepKind::SetSheet:
            importOptions_.sheet = SheetChoice::Named(step.text);
            return std::nullopt;
        case StepKind::SetCsvSeparator:
            // Only "semicolon" selects semicolons; anything else gives commas.
            csvSeparator_ =
                step.text == "semicolon" ? CsvSeparator::Semicolon : CsvSeparator::Comma;
            return std::nullopt;
        case StepKind::Open:
            return message(step.text == "-" ? LoadTabStandardInput(table_)
                                            : LoadTabFile(table_, step.text));
        case StepKind::Paste: {
            // "-" reads the whole of standard input before the paste starts.
            const std::string text =
                step.text == "-" ? ReadWholeStandardInput() : ReadWholeFile(step.text);
            return message(
                PasteImport(table_, text, options_.SortIndex, options_.DoSkip, options_.SkipIndex));
        }
        case StepKind::ImportPos: {
            // The not-found message informs; the run goes on after it.
            auto report = message(ImportModulePositionFile(table_, step.text, options_));
            // Clearing stops keeps the run going while still showing the message.
            if (report) report->stops = false;
            return report;
        }
        case StepKind::Collate:
            return message(Collate(table_, options_));
        case StepKind::Clear:
            ClearGrid(table_);
            return std::nullopt;
        case StepKind::Select:
            table_.SetSelection(step.block);
            return std::nullopt;
        case StepKind::Copy:
            // Written as it is made: a block far below the table's end is
            // gigabytes of empty lines.
            (void)WriteCopyText(table_, [&](std::string_view block) { out_.Write(block); });
            return std::nullopt;
        case StepKind::Save:
            if (step.text == "-")
                WriteTabText(table_, [&](std::string_view block) { out_.Write(block); });
            else
                SaveTabFile(table_, step.text);
            return std::nullopt;
        case StepKind::ImportTable: {
            DelimitedTextSummary summary;
            auto refused = step.text == "-"
                               ? ImportDelimitedStandardInput(table_, importOptions_, summary)
                               : ImportDelimitedFile(table_, step.text, importOptions_, summary);
            // A refusal stops the step; a successful import reports its summary without stopping.
            if (refused) return message(std::move(refused));
            // The summary informs; the run goes on after it.
            return Report{FormatImportSummary(summary), false};
        }
        case StepKind::SaveCsv: {
            const std::size_t converted =
                step.text == "-" ? WriteCsvText(table_, csvSeparator_,
                                                [&](std::string_view block) { out_.Write(block); })
                                 : SaveCsvFile(table_, csvSeparator_, step.text);
            // Nothing converted means nothing to report.
            if (converted == 0) return std::nullopt;
            // Informs; the run goes on after it.
            return Report{CsvConversionNote(converted), false};
        }
        case StepKind::Dump:
            WriteDump(table_, [&](std::string_view block) { out_.Write(block); });
            return std::nullopt;
        case StepKind::BomOption:
            // The setting lands now, so an option affects only the bom, compare, export and check
            // steps after it.
            step.bomSetting(bom_);
            return std::nullopt;
        case StepKind::Bom:
            return ExecuteBom();
        case StepKind::SetPlacementUnits:
            placementUnits_ =
                step.text == "as-is" ? PlacementUnits::AsIs : PlacementUnits::Millimetres;
            return std::nullopt;
        case StepKind::SetPlacementFileUnit:
            placementRead_.unit =
                step.text == "auto" ? std::nullopt : LengthUnitFromWord(step.text);
            return std::nullopt;
        case StepKind::ImportPlacement:
            return ExecuteImportPlacement(step);
        case StepKind::CheckPlacement:
            return ExecuteCheckPlacement(step);
        case StepKind::CompareOption:
            step.compareSetting(compare_);
            return std::nullopt;
        case StepKind::Compare:
            return ExecuteCompare(step);
        case StepKind::MergeBoards:
            return ExecuteMergeBoards();
        case StepKind::ExportOption:
            step.exportSetting(export_);
            return std::nullopt;
        case StepKind::Export:
            return ExecuteExport(step);
        case StepKind::SaveXlsx:
            return ExecuteSaveXlsx(step);
    }
    // Reached only for a kind outside the enumeration.
    return std::nullopt;
}

// Runs bom on the table without references that match --exclude-refs. The contents are copied
// before removal only when there are patterns, so a refusal can restore them. On success the
// excluded rows stay removed, and a note naming them follows the summary.
std::optional<Runner::Report> Runner::ExecuteBom() {
    // Excluded references never reach the collate; a refusal puts them back.
    const ReferencePatterns& exclude = export_.options.exclude;
    TableContents before;
    std::vector<std::string> excluded;
    if (!exclude.Empty()) {
        before = table_.Contents();
        excluded = RemoveExcludedReferences(table_, options_.CompRefIndex, exclude);
    }
    BomOutcome outcome = RunBom(table_, options_, bom_);
    if (outcome.refusal) {
        if (!exclude.Empty()) table_.RestoreContents(std::move(before));
        return Report{std::move(*outcome.refusal)};
    }
    // The note is added only when something was actually removed.
    if (!excluded.empty()) {
        outcome.summary += '\n';
        outcome.summary += ExcludedReferencesNote(excluded);
    }
    return Report{std::move(outcome.summary), false};
}

}  // namespace tallovar::batch
