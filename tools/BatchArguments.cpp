/*
 * Turns the command-line words into a list of steps, each an option or a command, and checks every
 * word before any step runs. ParseArguments reads the words one at a time through Words, which
 * splits "--name=value" and hands out values as the option asks for them. Each word is looked up
 * in fixed tables of plain, numeric, text and choice options. If none holds it, the word is
 * offered to the placement, compare, export and bom handlers and then to select. An unknown word,
 * a malformed value, a value written onto an option that did not use it, or an option left after
 * the last command ends parsing with a UsageError.
 */
#include "tools/BatchArguments.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "core/io/import/ImportPlan.h"

namespace tallovar::batch {

namespace {

// A signed decimal number in the 32-bit range and nothing else.
int ParseNumber(const std::string& word, const std::string& what) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // A leading '+' is skipped because from_chars accepts only '-'; a word that is just "+" then
    // leaves nothing and is refused below.
    if (first != last && *first == '+') ++first;
    int value = 0;
    // from_chars reports out of range for a value past int, such as "3000000000", and stops at the
    // first non-digit, so "12a" leaves end short of last; either way the word is refused.
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        throw UsageError(what + " needs a whole number, not '" + word + "'");
    return value;
}

// The words one at a time. "--name=value" is read as "--name" followed by
// "value", the value belonging to that option alone.
class Words {
  public:
    // words_ only views the caller's words, so they must outlive this object, which lives only
    // within ParseArguments.
    explicit Words(std::span<const std::string> words) : words_(words) {}
    [[nodiscard]] bool Done() const { return next_ >= words_.size(); }
    // The next word, without a value written onto it; that value waits for
    // the option's Argument.
    std::string Take() {
        // taken_ keeps the index so Written can give the word as typed, =value included, after
        // Take has split it.
        taken_ = next_++;
        const std::string& word = words_[taken_];
        // A value left over from the previous word is dropped here, so NoValueLeft has to be asked
        // before the next Take to catch it.
        attached_.reset();
        const std::size_t equals = word.find('=');
        // Only words starting with "--" are split, and only at the first '=': "--sep=tab" gives
        // "--sep" with "tab" waiting, "--ref-sep==" gives "--ref-sep" with "=", while "-q=x" comes
        // back whole.
        if (!word.starts_with("--") || equals == std::string::npos) return word;
        attached_ = word.substr(equals + 1);
        return word.substr(0, equals);
    }
    // The last word taken, as it was written.
    [[nodiscard]] const std::string& Written() const { return words_[taken_]; }
    [[nodiscard]] bool NextIs(std::string_view word) const {
        if (Done()) return false;
        const std::string_view next = words_[next_];
        // True for the word itself or the word followed by '=', so "--and" and "--and=b.csv" match
        // but "--andx" does not.
        return next.starts_with(word) && (next.size() == word.size() || next[word.size()] == '=');
    }
    // The option's value when it is written onto it or the next word is one
    // of `values`; nothing when the option stands alone.
    std::optional<std::string> OptionalArgument(std::span<const std::string_view> values) {
        // A value written onto the option is returned whatever it is; the caller checks it against
        // the choices.
        if (attached_) {
            std::string value = std::move(*attached_);
            attached_.reset();
            return value;
        }
        if (Done()) return std::nullopt;
        // A following word is consumed only when it is exactly one of the choices, so
        // "--split-refs open x.csv" leaves "open" for the next step.
        for (const std::string_view value : values)
            if (words_[next_] == value) return words_[next_++];
        return std::nullopt;
    }
    const std::string& Argument(const std::string& word, const char* name) {
        if (attached_) {
            // The attached value moves into value_ so the returned reference outlives attached_;
            // the next attached value overwrites it, so callers copy what they keep.
            value_ = std::move(*attached_);
            attached_.reset();
            return value_;
        }
        // No word left: "--ref" at the end of the line gives "--ref needs a number".
        if (Done()) throw UsageError(word + " needs " + name);
        // Otherwise the next word is the value whatever it looks like, so "--criteria --ref" takes
        // "--ref" as the criteria text.
        return words_[next_++];
    }
    int Number(const std::string& word, const char* name) {
        // The option's word labels the error: "--skip=x" gives "--skip needs a whole number, not
        // 'x'".
        return ParseNumber(Argument(word, name), word);
    }
    // An option that takes no argument was written with one.
    void NoValueLeft(const std::string& word) const {
        // Once an option has taken its value attached_ is empty, so this fires only for a value
        // nothing used, as in "--no-skip=1", and quotes the whole word.
        if (attached_) throw UsageError(word + " takes no value, not '" + Written() + "'");
    }

  private:
    std::span<const std::string> words_;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
    // The part after '=' of the last word taken, held until Argument or OptionalArgument consumes
    // it.
    std::optional<std::string> attached_;
    // Storage for an attached value handed out by reference from Argument.
    std::string value_;
};

// The words an option takes, from the list that names its choices.
template <typename Choice, std::size_t N>
std::vector<std::string> WordList(const std::array<ChoiceWord<Choice>, N>& words) {
    std::vector<std::string> list;
    // The words keep the array's order, which is also the order shown in the choice error message.
    for (const ChoiceWord<Choice>& word : words)
        list.emplace_back(word.word);
    return list;
}

// The collate with options keeps its words to itself (tools/BatchBom.cpp).
bool ParseBomWord(const std::string& word, Words& list, Step& step) {
    if (word == "bom") {
        step.kind = StepKind::Bom;
        return true;
    }
    if (word == "--split-refs") {
        // auto|yes|no; written alone, as before those words, it means yes.
        static constexpr std::string_view kValues[] = {"auto", "yes", "no"};
        // OptionalArgument lets "--split-refs" stand alone or take auto, yes or no from its own
        // "=" or from the next word.
        const std::optional<std::string> value = list.OptionalArgument(kValues);
        // Only an attached value can fall outside kValues here, since a following word is taken
        // only when it matches, as in "--split-refs=maybe".
        if (value && std::find(std::begin(kValues), std::end(kValues), *value) == std::end(kValues))
            throw UsageError(word + " needs auto, yes or no, not '" + *value + "'");
        const ReferenceSplit split =
            value ? ChoiceNamed(kReferenceSplitWords, *value) : ReferenceSplit::Yes;
        step.kind = StepKind::BomOption;
        // The choice is captured by value now; the step carries it as a function to apply to the
        // bom settings.
        step.bomSetting = [split](BomSettings& s) { s.options.splitReferences = split; };
        return true;
    }
    // Other words go to ParseBomOption with a callback that reads values through Argument; a word
    // it does not know returns false and goes on to the next handler.
    auto setting = ParseBomOption(
        word, [&](const char* name) -> const std::string& { return list.Argument(word, name); });
    if (!setting) return false;
    step.kind = StepKind::BomOption;
    step.bomSetting = std::move(*setting);
    return true;
}

// check-placement FILE [--and FILE]...: the --and words belong to the command.
bool ParsePlacementWord(const std::string& word, Words& list, Step& step) {
    if (word == "import-placement") {
        step.kind = StepKind::ImportPlacement;
        // Argument's result is copied into the step, so a later attached value cannot change it.
        step.text = list.Argument(word, "a file");
        return true;
    }
    if (word != "check-placement") return false;
    step.kind = StepKind::CheckPlacement;
    step.text = list.Argument(word, "a file");
    // Each following "--and" adds one file, and any other word ends the list. "check-placement
    // a.csv --and b.csv --and c.csv" gives text "a.csv" and moreFiles b.csv and c.csv.
    while (list.NextIs("--and")) {
        // Take splits the file off "--and=FILE" so Argument returns it; a bare "--and" last on the
        // line gives "--and needs a file".
        const std::string more = list.Take();
        step.moreFiles.push_back(list.Argument(more, "a file"));
    }
    return true;
}

// compare FILE, merge-boards and their options (tools/BatchCompare.cpp).
bool ParseCompareWord(const std::string& word, Words& list, Step& step) {
    if (word == "compare") {
        step.kind = StepKind::Compare;
        step.text = list.Argument(word, "a file");
        return true;
    }
    if (word == "merge-boards") {
        step.kind = StepKind::MergeBoards;
        list.NoValueLeft(word);
        return true;
    }
    auto setting = ParseCompareOption(
        word, [&](const char* name) -> const std::string& { return list.Argument(word, name); });
    if (!setting) return false;
    step.kind = StepKind::CompareOption;
    step.compareSetting = std::move(*setting);
    // ParseCompareOption decides whether the option reads a value; if it read none, a value
    // written onto it is still attached and is refused here.
    list.NoValueLeft(word);
    return true;
}

// The first option after the last command changes nothing: a usage error.
void CheckEveryOptionCounts(const std::vector<Step>& steps) {
    // Searches from the end for the last command; base() of the reverse iterator points just past
    // it.
    const auto lastCommand = std::find_if(steps.rbegin(), steps.rend(),
                                          [](const Step& step) { return IsCommand(step.kind); });
    // With steps --ref, open, --sort, firstIdle is --sort. With no command at all, base() is
    // begin, so the first option is reported; an empty list passes.
    const auto firstIdle = lastCommand.base();
    if (firstIdle != steps.end())
        throw UsageError("option " + firstIdle->word + " after the last command changes nothing");
}

}  // namespace

bool IsCommand(StepKind kind) {
    // Each enumerator is listed as an option (false) or a command (true).
    switch (kind) {
        case StepKind::SetRef:
        case StepKind::SetSort:
        case StepKind::SetSkip:
        case StepKind::NoSkip:
        case StepKind::SetCriteria:
        case StepKind::KeepGoing:
        case StepKind::SetQuiet:
        case StepKind::SetVerbose:
        case StepKind::SetSeparator:
        case StepKind::SetEncoding:
        case StepKind::SetHeader:
        case StepKind::SetPreamble:
        case StepKind::SetTrailer:
        case StepKind::SetTable:
        case StepKind::SetHeaderLine:
        case StepKind::SetSheet:
        case StepKind::SetCsvSeparator:
        case StepKind::BomOption:
        case StepKind::SetPlacementUnits:
        case StepKind::SetPlacementFileUnit:
        case StepKind::CompareOption:
        case StepKind::ExportOption:
            return false;
        case StepKind::Open:
        case StepKind::Paste:
        case StepKind::ImportPos:
        case StepKind::Collate:
        case StepKind::Clear:
        case StepKind::Select:
        case StepKind::Copy:
        case StepKind::Save:
        case StepKind::ImportTable:
        case StepKind::SaveCsv:
        case StepKind::Dump:
        case StepKind::Bom:
        case StepKind::ImportPlacement:
        case StepKind::CheckPlacement:
        case StepKind::Compare:
        case StepKind::MergeBoards:
        case StepKind::Export:
        case StepKind::SaveXlsx:
            return true;
    }
    // Reached only for a value outside the enumerators, which counts as a command.
    return true;
}

Arguments ParseArguments(std::span<const std::string> words) {
    // These words take no value; their step holds only the kind and the word.
    static const std::map<std::string, StepKind, std::less<>> kPlain = {
        {"--no-skip", StepKind::NoSkip}, {"--keep-going", StepKind::KeepGoing},
        {"-q", StepKind::SetQuiet},      {"--quiet", StepKind::SetQuiet},
        {"-v", StepKind::SetVerbose},    {"--verbose", StepKind::SetVerbose},
        {"collate", StepKind::Collate},  {"clear", StepKind::Clear},
        {"copy", StepKind::Copy},        {"dump", StepKind::Dump}};
    // The value goes through ParseNumber into step.number.
    static const std::map<std::string, StepKind, std::less<>> kNumber = {
        {"--ref", StepKind::SetRef},
        {"--sort", StepKind::SetSort},
        {"--skip", StepKind::SetSkip},
        {"--header-line", StepKind::SetHeaderLine}};
    // The value is whatever word follows. The error calls it "a text" for --criteria and --sheet
    // and "a file" for the rest.
    static const std::map<std::string, StepKind, std::less<>> kText = {
        {"--criteria", StepKind::SetCriteria},
        {"--sheet", StepKind::SetSheet},
        {"open", StepKind::Open},
        {"paste", StepKind::Paste},
        {"import-pos", StepKind::ImportPos},
        {"save", StepKind::Save},
        {"import-table", StepKind::ImportTable},
        {"save-csv", StepKind::SaveCsv},
        {"export", StepKind::Export},
        {"save-xlsx", StepKind::SaveXlsx}};
    // Options whose value is one of a few words.
    struct Choice {
        StepKind kind;
        std::vector<std::string> values;
    };
    // Each choice list comes from the shared choice words where one exists and is written out here
    // otherwise; the value must match exactly, case included.
    static const std::map<std::string, Choice, std::less<>> kChoice = {
        {"--sep", {StepKind::SetSeparator, WordList(kSeparatorWords)}},
        {"--encoding", {StepKind::SetEncoding, WordList(kEncodingWords)}},
        {"--header", {StepKind::SetHeader, WordList(kHeaderWords)}},
        {"--preamble", {StepKind::SetPreamble, WordList(kPreambleWords)}},
        {"--trailer", {StepKind::SetTrailer, WordList(kTrailerWords)}},
        {"--table", {StepKind::SetTable, {"1", "2"}}},
        {"--csv-sep", {StepKind::SetCsvSeparator, {"comma", "semicolon"}}},
        {"--units", {StepKind::SetPlacementUnits, {"mm", "as-is"}}},
        {"--file-units", {StepKind::SetPlacementFileUnit, {"auto", "mm", "in", "mil", "um"}}}};

    Arguments arguments;
    Words list(words);
    while (!list.Done()) {
        const std::string word = list.Take();
        // Help and version end parsing at once: the words after them are neither read nor checked,
        // CheckEveryOptionCounts is skipped, and steps parsed so far stay in the result.
        if (word == "-h" || word == "--help") {
            arguments.help = true;
            return arguments;
        }
        if (word == "--version") {
            arguments.version = true;
            return arguments;
        }
        Step step;
        // The option without its =value, which is the name the idle-option error gives.
        step.word = word;
        // The tables are tried first, then the placement, compare, export and bom handlers, then
        // select. The first that claims a word makes the step, so a word known to two of them
        // belongs to the earlier one.
        if (const auto plain = kPlain.find(word); plain != kPlain.end()) {
            step.kind = plain->second;
            list.NoValueLeft(word);
        } else if (const auto number = kNumber.find(word); number != kNumber.end()) {
            step.kind = number->second;
            step.number = list.Number(word, "a number");
            // --header-line accepts 0, which the message calls auto, and refuses negatives; the
            // other number options take any int.
            if (step.kind == StepKind::SetHeaderLine && step.number < 0)
                throw UsageError(word + " needs a line number from 1, or 0 for auto");
        } else if (const auto text = kText.find(word); text != kText.end()) {
            step.kind = text->second;
            const bool file = step.kind != StepKind::SetCriteria && step.kind != StepKind::SetSheet;
            step.text = list.Argument(word, file ? "a file" : "a text");
            // A sheet text longer than SheetChoice::kMostBytes, counted in bytes, is refused.
            if (step.kind == StepKind::SetSheet && step.text.size() > SheetChoice::kMostBytes)
                throw UsageError(word + " needs a sheet's name or number, not '" + step.text + "'");
        } else if (const auto choice = kChoice.find(word); choice != kChoice.end()) {
            const std::vector<std::string>& values = choice->second.values;
            std::string names;
            for (const std::string& value : values)
                names += (names.empty() ? "" : "|") + value;
            step.kind = choice->second.kind;
            step.text = list.Argument(word, names.c_str());
            if (std::find(values.begin(), values.end(), step.text) == values.end())
                throw UsageError(word + " needs " + names + ", not '" + step.text + "'");
        } else if (ParsePlacementWord(word, list, step)) {
            // import-placement or check-placement with its files.
        } else if (ParseCompareWord(word, list, step)) {
            // compare, merge-boards or one of their options.
        } else if (auto setting =
                       ParseExportOption(word, [&](const char* name) -> const std::string& {
                           return list.Argument(word, name);
                       })) {
            // ParseExportOption returns a setting only for its own words and reads any value
            // through the same Argument callback.
            step.kind = StepKind::ExportOption;
            step.exportSetting = std::move(*setting);
            // Refuses a value written onto an export option that read none.
            list.NoValueLeft(word);
        } else if (ParseBomWord(word, list, step)) {
            // A bom option or the bom command itself.
            list.NoValueLeft(word);
        } else if (word == "select") {
            step.kind = StepKind::Select;
            // Four separate words, read as left, top, right and bottom. The first missing or
            // malformed one is reported under "select", as in "select needs four numbers".
            step.block.Left = list.Number(word, "four numbers");
            step.block.Top = list.Number(word, "four numbers");
            step.block.Right = list.Number(word, "four numbers");
            step.block.Bottom = list.Number(word, "four numbers");
        } else {
            // The error quotes the word as typed, =value included: "unknown word '--colour=red'".
            throw UsageError("unknown word '" + list.Written() + "'");
        }
        // Steps keep the order of the line, which is the order they run in.
        arguments.steps.push_back(std::move(step));
    }
    // The idle-option check comes only after every word has parsed, so a bad word anywhere is
    // reported first.
    CheckEveryOptionCounts(arguments.steps);
    return arguments;
}

const char* UsageText() {
    return "usage: tallovar-batch [--ref N] [--sort N] [--skip N | --no-skip] [--criteria TEXT]\n"
           "                      [--sep auto|tab|comma|semicolon|aligned]\n"
           "                      [--encoding auto|utf-8|utf-16|windows-1252]\n"
           "                      [--header auto|yes|no] [--preamble auto|keep]\n"
           "                      [--header-line N] [--trailer auto|keep] [--table 1|2]\n"
           "                      [--sheet NAME|N]\n"
           "                      [--csv-sep comma|semicolon] [--keep-going]\n"
           "                      [-q|--quiet] [-v|--verbose] COMMAND...\n"
           "       tallovar-batch -h|--help\n"
           "       tallovar-batch --version\n"
           "commands: open FILE|-, paste FILE|-, import-pos FILE, collate, clear,\n"
           "          select LEFT TOP RIGHT BOTTOM, copy, save FILE|-, dump, bom,\n"
           "          import-table FILE|- (CSV, TSV, spreadsheet text or an .xlsx workbook),\n"
           "          save-csv FILE|-\n"
           "          import-placement FILE (with [--units mm|as-is] and\n"
           "          [--file-units auto|mm|in|mil|um] before it),\n"
           "          check-placement FILE [--and FILE]... (exit status 1 when they differ;\n"
           "          --report-json FILE before it writes the findings as JSON),\n"
           "          compare FILE, merge-boards (with --board FILE[:COUNT[:PREFIX]]...),\n"
           "          export FILE|-, save-xlsx FILE (their options below)\n"
           "Options and commands run left to right on one table; an option changes the\n"
           "commands after it, so one after the last command is a usage error;\n"
           "--header yes|no also sets the table's header flag. --opt=value is --opt value.\n"
           "--header-line N takes line N as the header, the lines before it left out.\n"
           "--sep aligned cuts lines under the header's words (space-aligned text, such\n"
           "as EAGLE's part list); auto finds it too.\n"
           "-q keeps standard error to errors and refusals; -v brings the summaries back.\n"
           "JSON gives text as its characters and a byte that is not UTF-8 as \\udcXX.\n"
           "Exit status: 0 done, 1 a command refused or failed, 2 usage.\n";
}

std::string HelpText() {
    // Help is the general usage followed by the bom, compare and export sections, in that order.
    return std::string(UsageText()) + BomUsageText() + CompareUsageText() + ExportUsageText();
}

}  // namespace tallovar::batch
