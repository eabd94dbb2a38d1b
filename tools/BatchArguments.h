#pragma once
// The words of a tallovar-batch command line, checked and turned into steps
// before anything runs, so that a typo late in the line changes nothing.

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/table/CellTable.h"
#include "tools/BatchBom.h"

namespace tallovar::batch {

enum class StepKind {
    // Options: change the column options (or the error policy) from here on.
    SetRef,
    SetSort,
    SetSkip,
    NoSkip,
    SetCriteria,
    KeepGoing,
    // Options of the delimited-text import and the CSV export; --header also
    // sets the table's header flag at once.
    SetSeparator,
    SetEncoding,
    SetHeader,
    SetPreamble,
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
    // Placement files: the units of the import, the import, the check.
    SetPlacementUnits,
    ImportPlacement,
    CheckPlacement,
};

struct Step {
    StepKind kind = StepKind::Dump;
    int number = 0;                      // --ref, --sort, --skip
    GridRect block;                      // select
    std::string text;                    // file name, criteria or an option's value
    BomSetting bomSetting;               // a bom option
    std::vector<std::string> moreFiles;  // check-placement: the files of its --and words
};

struct Arguments {
    bool help = false;
    std::vector<Step> steps;
};

// An unknown word, a missing argument or a malformed number.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] Arguments ParseArguments(std::span<const std::string> words);

// The usage text, several lines, each ended by a line feed.
[[nodiscard]] const char* UsageText();
// The usage text followed by the bom options: what --help prints.
[[nodiscard]] std::string HelpText();

}  // namespace tallovar::batch
