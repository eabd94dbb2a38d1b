#pragma once
// The words of a tallovar-batch command line, checked and turned into steps
// before anything runs, so that a typo late in the line changes nothing.

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/table/CellTable.h"
#include "tools/BatchBom.h"
#include "tools/BatchCompare.h"
#include "tools/BatchExport.h"

namespace tallovar::batch {

enum class StepKind {
    // Options: change the column options (or the error policy) from here on.
    SetRef,
    SetSort,
    SetSkip,
    NoSkip,
    SetCriteria,
    KeepGoing,
    // -q and -v: whether summaries go to standard error from here on.
    SetQuiet,
    SetVerbose,
    // Options of the delimited-text import and the CSV export; --header also
    // sets the table's header flag at once.
    SetSeparator,
    SetEncoding,
    SetHeader,
    SetPreamble,
    SetTrailer,
    SetTable,
    SetHeaderLine,
    SetSheet,
    SetCsvSeparator,
    // Commands.
    Open,
    Paste,
    ImportPos,
    Collate,
    Clear,
    Select,
    Copy,
    Save,
    ImportTable,
    SaveCsv,
    Dump,
    // The collate with options: its settings, then the command.
    BomOption,
    Bom,
    // Placement files: the units of the import, the unit of the file's
    // numbers, the import, the check.
    SetPlacementUnits,
    SetPlacementFileUnit,
    ImportPlacement,
    CheckPlacement,
    // Compare and board merge: their settings, then the commands.
    CompareOption,
    Compare,
    MergeBoards,
    // The export with choices: its settings, then the commands.
    ExportOption,
    Export,
    SaveXlsx,
};

// Whether the step does something to the table or writes something, as
// against an option, which only changes the commands after it.
[[nodiscard]] bool IsCommand(StepKind kind);

struct Step {
    StepKind kind = StepKind::Dump;
    std::string word;                    // the option or command as written, without =value
    int number = 0;                      // --ref, --sort, --skip
    GridRect block;                      // select
    std::string text;                    // file name, criteria or an option's value
    BomSetting bomSetting;               // a bom option
    ExportSetting exportSetting;         // an export option
    std::vector<std::string> moreFiles;  // check-placement: the files of its --and words
    CompareSetting compareSetting;       // a compare or merge option
};

struct Arguments {
    bool help = false;     // -h or --help: the help text and nothing else
    bool version = false;  // --version
    std::vector<Step> steps;
};

// An unknown word, a missing argument, a malformed number or an option with
// no command after it.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An option takes its value from the next word or, written --option=value,
// from its own.
[[nodiscard]] Arguments ParseArguments(std::span<const std::string> words);

// The usage text, several lines, each ended by a line feed.
[[nodiscard]] const char* UsageText();
// The usage text followed by the bom options: what --help prints.
[[nodiscard]] std::string HelpText();

}  // namespace tallovar::batch
