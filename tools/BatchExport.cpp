/*
 * Turns the export option words into ExportSettings closures and supplies their usage text. Each
 * argument is checked when the line is read, and a parser's invalid_argument becomes a UsageError
 * naming the word. The closure only copies the parsed value into the settings when its step runs,
 * so an option affects only the export steps after it.
 */
#include "tools/BatchExport.h"

#include <charconv>
#include <stdexcept>

#include "core/export/ReferencePatterns.h"
#include "tools/BatchArguments.h"

namespace tallovar::batch {

namespace {

// from_chars must consume the whole text: "12x" and "+3" are refused, "-3" parses but fails value
// < 0, and a number too large for int fails with result_out_of_range.
int WholeNumber(const std::string& text, const std::string& word) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        throw UsageError(word + " needs a whole number, not '" + text + "'");
    return value;
}

// A core parser's complaint as a usage error.
template <typename Fn>
auto Checked(const std::string& word, Fn&& parse) {
    // Only invalid_argument is converted; any other exception passes through unchanged, and
    // parse's result, void included, is returned as it is.
    try {
        return parse();
    } catch (const std::invalid_argument& error) {
        throw UsageError(word + ": " + error.what());
    }
}

}  // namespace

std::optional<ExportSetting> ParseExportOption(
    const std::string& word, const std::function<const std::string&(const char*)>& next) {
    // The name is copied, not kept as a reference, because the closure outlives next's argument;
    // it must name a preset that FindExportPreset knows.
    if (word == "--preset") {
        const std::string name = next(ExportPresetNames().c_str());
        if (!FindExportPreset(name))
            throw UsageError(word + " needs " + ExportPresetNames() + ", not '" + name + "'");
        return [name](ExportSettings& s) { s.options.preset = name; };
    }
    // Clears the preset so that --columns and the other options alone decide the export.
    if (word == "--no-preset") return [](ExportSettings& s) { s.options.preset.clear(); };
    if (word == "--columns") {
        const std::string& text = next("a column list");
        auto columns = Checked(word, [&] { return ParseExportColumns(text); });
        return [columns](ExportSettings& s) { s.options.columns = columns; };
    }
    if (word == "--sort-rows") {
        const std::string& text = next("ref|col:N|qty|input");
        // ParseRowOrder fills a scratch ExportOptions; only its order and column are copied, so
        // the other export settings are left as they were.
        ExportOptions order;
        Checked(word, [&] { ParseRowOrder(text, order); });
        return [order](ExportSettings& s) {
            s.options.order = order.order;
            s.options.orderColumn = order.orderColumn;
        };
    }
    if (word == "--exclude-refs") {
        // The closure keeps its own copy of the parsed patterns; bom and check-placement also read
        // them from the export settings.
        const ReferencePatterns patterns(next("reference patterns"));
        return [patterns](ExportSettings& s) { s.options.exclude = patterns; };
    }
    if (word == "--refs-per-row") {
        // WholeNumber accepts 0 and any positive int.
        const int count = WholeNumber(next("a number"), word);
        return [count](ExportSettings& s) { s.options.referencesPerRow = count; };
    }
    if (word == "--csv-bom") return [](ExportSettings& s) { s.sheet.byteOrderMark = true; };
    if (word == "--csv-formulas") {
        const std::string& text = next("guard|keep");
        if (text != "guard" && text != "keep")
            throw UsageError(word + " needs guard|keep, not '" + text + "'");
        // Only "keep" selects Keep; the check above leaves "guard" as the only other word.
        const FormulaCells rule = text == "keep" ? FormulaCells::Keep : FormulaCells::Guard;
        return [rule](ExportSettings& s) { s.sheet.formulas = rule; };
    }
    if (word == "--placement") {
        // Each --placement adds a path; the files are read only when export runs.
        const std::string path = next("a file");
        return [path](ExportSettings& s) { s.placementFiles.push_back(path); };
    }
    if (word == "--rotation-offsets") {
        const std::string& text = next("FOOTPRINT=DEGREES,...");
        auto offsets = Checked(word, [&] { return ParseRotationOffsets(text); });
        return [offsets](ExportSettings& s) { s.options.rotationOffsets = offsets; };
    }
    return std::nullopt;
}

const char* ExportUsageText() {
    return "export FILE|-: the table with chosen columns, as CSV (a FILE ending in .xlsx:\n"
           "     a workbook); the table never changes. save-xlsx FILE: the table as a workbook.\n"
           "  --preset jlc-bom|jlc-cpl|pcbway-bom|generic-cpl|order-list   (--no-preset: none)\n"
           "  --columns \"Comment=2,Designator=1,Footprint=Package,Layer==Top\"\n"
           "                            heading=column number, =header name or ==constant\n"
           "  --sort-rows ref|col:N|qty|input   the order of the rows\n"
           "  --exclude-refs \"TP*,FID*\"  references left out (also for bom, check-placement)\n"
           "  --refs-per-row N          a row holds at most N references\n"
           "  --placement FILE          placements for jlc-cpl and generic-cpl (each adds one)\n"
           "  --rotation-offsets \"SOT-23*=180,...\"  added to jlc-cpl rotations by footprint\n"
           "  --csv-bom                 a UTF-8 byte-order mark first\n"
           "  --csv-formulas guard|keep cells that would run as formulas made text (guard)\n"
           "  (--boards and --spares set the order-list quantities; --dnp-columns leaves out\n"
           "   do-not-fit rows)\n";
}

}  // namespace tallovar::batch
