/*
 * Reads the bom command's options into deferred settings, runs the collate with options and
 * reports its findings. ParseBomOption checks each option's value as it is read and returns a
 * function that later writes it into BomSettings. RunBom fills in the key and reference columns
 * from the column options and calls CollateWithOptions. On success it builds BomSummary and, when
 * a report path was set, writes BomReportJson to that file. A refusal from the collate returns
 * before any summary or file is made.
 */
#include "tools/BatchBom.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/collate/CollateFindings.h"
#include "core/io/FileIO.h"
#include "core/io/JsonText.h"
#include "tools/BatchArguments.h"

namespace tallovar::batch {

namespace {

// A whole number (an optional sign, then digits) that fits T.
template <typename T>
T Whole(std::string_view text, const std::string& word) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    T value{};
    // T decides the range: "3000000000" fits std::int64_t but is out of range for int and refused.
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || end != last)
        throw UsageError(word + " needs a whole number, not '" + std::string(text) + "'");
    return value;
}

// "3,5" -> 3, 5.
std::vector<int> ColumnList(const std::string& text, const std::string& word) {
    std::vector<int> columns;
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = text.find(',', pos);
        const std::string_view piece =
            std::string_view(text).substr(pos, comma == std::string::npos ? comma : comma - pos);
        // An empty piece is refused, so "", "3,,5" and a trailing "3," all fail before any number
        // is read.
        if (piece.empty())
            throw UsageError(word + " needs column numbers like 3,5, not '" + text + "'");
        columns.push_back(Whole<int>(piece, word));
        if (comma == std::string::npos) return columns;
        pos = comma + 1;
    }
}

std::string OneOf(const std::string& text, const std::string& word, const char* a, const char* b) {
    // Exact comparison, case included; the text is returned unchanged so callers can compare it
    // with one choice.
    if (text != a && text != b)
        throw UsageError(word + " needs " + a + " or " + b + ", not '" + text + "'");
    return text;
}

// Lists in the summary stop after this many items.
constexpr std::size_t kSummaryItems = 20;

template <typename List, typename Item>
void AppendJsonArray(std::string& out, const List& list, Item&& item) {
    // The item callback appends its element's JSON to the same out; brackets and commas come from
    // here, so an empty list writes "[]".
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        item(list[i]);
    }
    out += ']';
}

}  // namespace

std::optional<BomSetting> ParseBomOption(
    const std::string& word, const std::function<const std::string&(const char*)>& next) {
    // Each branch reads and checks its value now, so a bad value is a usage error before any step
    // runs. It then returns a function that writes the value into BomSettings.
    if (word == "--key") {
        auto columns = ColumnList(next("column numbers"), word);
        return [columns](BomSettings& s) {
            s.options.keyColumns = columns;
            // keySet marks the key as chosen, so RunBom does not replace it with --sort's column.
            s.keySet = true;
        };
    }
    if (word == "--dnp-words") {
        auto words = ParseWordList(next("a list of words"));
        return [words](BomSettings& s) { s.options.doNotFit.words = words; };
    }
    if (word == "--dnp-columns") {
        const std::string& text = next("column numbers or any");
        // "any" sets anyColumn and leaves the column list as it was; a list of columns clears
        // anyColumn.
        if (text == "any") return [](BomSettings& s) { s.options.doNotFit.anyColumn = true; };
        auto columns = ColumnList(text, word);
        return [columns](BomSettings& s) {
            s.options.doNotFit.anyColumn = false;
            s.options.doNotFit.columns = columns;
        };
    }
    if (word == "--dnp") {
        const bool keep = OneOf(next("drop or keep"), word, "drop", "keep") == "keep";
        return [keep](BomSettings& s) {
            s.options.doNotFitHandling = keep ? DoNotFitHandling::Keep : DoNotFitHandling::Drop;
        };
    }
    if (word == "--qty-column") {
        const int column = Whole<int>(next("a number"), word);
        return [column](BomSettings& s) { s.options.quantityColumn = column; };
    }
    if (word == "--ref-order") {
        const bool natural = OneOf(next("input or natural"), word, "input", "natural") == "natural";
        return [natural](BomSettings& s) {
            s.options.referenceOrder = natural ? ReferenceOrder::Natural : ReferenceOrder::Input;
        };
    }
    if (word == "--ref-sep") {
        // Copied out of the returned reference so the function owns its own separator.
        std::string separator = next("a text");
        return [separator](BomSettings& s) { s.options.referenceSeparator = separator; };
    }
    // Takes no value; a value written onto it is refused by NoValueLeft in ParseArguments.
    if (word == "--ranges") return [](BomSettings& s) { s.options.ranges = true; };
    if (word == "--boards") {
        const auto boards = Whole<std::int64_t>(next("a number"), word);
        return [boards](BomSettings& s) { s.options.boards = boards; };
    }
    if (word == "--spares") {
        const std::string& text = next("a percentage or a number");
        // A trailing '%' marks a percentage: "10%" gives percent 10 and "5" a fixed 5. "%" alone
        // leaves an empty number, which Whole refuses.
        const bool percent = !text.empty() && text.back() == '%';
        const auto amount = Whole<std::int64_t>(
            std::string_view(text).substr(0, text.size() - (percent ? 1 : 0)), word);
        return [percent, amount](BomSettings& s) {
            // Both are cleared first, so the last --spares given wins, whichever kind it is.
            s.options.sparesPercent.reset();
            s.options.sparesFixed.reset();
            (percent ? s.options.sparesPercent : s.options.sparesFixed) = amount;
        };
    }
    if (word == "--show-conflicts") return [](BomSettings& s) { s.options.showConflicts = true; };
    if (word == "--merge-near-duplicates")
        return [](BomSettings& s) { s.options.mergeNearDuplicates = true; };
    if (word == "--group-by-ref-class") {
        const bool split = OneOf(next("yes or no"), word, "yes", "no") == "yes";
        return [split](BomSettings& s) { s.options.groupByReferenceClass = split; };
    }
    if (word == "--report-json") {
        std::string path = next("a file");
        return [path](BomSettings& s) { s.reportJson = path; };
    }
    // Any other word yields nothing, leaving it to the caller's other handlers.
    return std::nullopt;
}

const char* BomUsageText() {
    return "bom: collate with options (key is --sort's column and the reference column --ref's\n"
           "     unless told otherwise; do-not-fit needs --dnp-columns):\n"
           "  --key N[,N...]            key columns\n"
           "  --dnp-words \"W,W,...\"     do-not-fit words (default DNP, DNF, DNI, ... nofit)\n"
           "  --dnp-columns N[,N...]|any  where do-not-fit words are looked for\n"
           "  --dnp drop|keep           leave do-not-fit rows out, or keep them with quantity 0\n"
           "  --split-refs auto|yes|no  a reference cell holds several (C5, C6; R1-R4): auto,\n"
           "                            the default, when one of the list's cells does\n"
           "  --qty-column N            the count of each row\n"
           "  --ref-order input|natural --ref-sep TEXT --ranges\n"
           "  --boards N  --spares N%|N an Order Qty column\n"
           "  --show-conflicts          cells that differ within a group list every value\n"
           "  --merge-near-duplicates   merge keys such as 100n and 0.1uF\n"
           "  --group-by-ref-class yes|no  rows whose references start with another letter\n"
           "                            (C5, L1) form groups of their own (yes, the default)\n"
           "  --report-json FILE        the findings as JSON\n";
}

BomOutcome RunBom(CellTable& table, const ColumnOptions& columns, const BomSettings& settings) {
    CollateOptions options = settings.options;
    // Without --key the key is --sort's column. The reference column is always --ref's, replacing
    // whatever the options held.
    if (!settings.keySet) options.keyColumns = {columns.SortIndex};
    options.refColumn = columns.CompRefIndex;
    CollateReport report;
    BomOutcome outcome;
    // When the collate refuses, the outcome carries only the refusal; no summary is built and no
    // JSON written.
    outcome.refusal = CollateWithOptions(table, options, report);
    if (outcome.refusal) return outcome;
    outcome.summary = BomSummary(report);
    // The report file is written only when a path was given, and only after a collate that was not
    // refused.
    if (!settings.reportJson.empty()) WriteFileSafely(settings.reportJson, BomReportJson(report));
    return outcome;
}

std::string BomSummary(const CollateReport& report) {
    const CommandOutcome outcome = CollateOutcome(report);
    std::string out = "bom: " + outcome.summary;
    // One line a kind: its title, how many, the first of them.
    for (const FindingRun& run : FindingsByKind(outcome)) {
        out += '\n';
        out += run.kind;
        out += " (" + std::to_string(run.findings.size()) + "):";
        for (std::size_t i = 0; i < run.findings.size() && i < kSummaryItems; ++i)
            out += (i > 0 ? "; " : " ") + run.findings[i].text;
        if (run.findings.size() > kSummaryItems)
            out += " ... and " + std::to_string(run.findings.size() - kSummaryItems) + " more";
    }
    return out;
}

std::string BomReportJson(const CollateReport& report) {
    std::string out;
    // These helpers append JSON text to out through AppendJsonString and AppendJsonStrings.
    auto string = [&out](std::string_view text) { AppendJsonString(out, text); };
    auto strings = [&out](const std::vector<std::string>& list) { AppendJsonStrings(out, list); };
    // Keys are written in a fixed order, with counts as bare numbers.
    out += "{\"rowsIn\":" + std::to_string(report.rowsIn);
    out += ",\"groups\":" + std::to_string(report.groups);
    out += ",\"parts\":" + std::to_string(report.parts);
    out += ",\"doNotFit\":";
    strings(report.doNotFit);
    out += ",\"conflicts\":";
    AppendJsonArray(out, report.conflicts, [&](const Conflict& c) {
        out += "{\"key\":";
        string(c.key);
        out += ",\"columns\":";
        AppendJsonArray(out, c.columns, [&](const ConflictColumn& column) {
            out += "{\"column\":" + std::to_string(column.column) + ",\"values\":";
            AppendJsonArray(out, column.values, [&](const ConflictValue& v) {
                out += "{\"value\":";
                string(v.value);
                out += ",\"count\":" + std::to_string(v.count) + ",\"refs\":";
                strings(v.refs);
                out += '}';
            });
            out += '}';
        });
        out += '}';
    });
    out += ",\"nearDuplicateKeys\":";
    // nearDuplicateKeys is an array of string arrays; strings writes each inner list.
    AppendJsonArray(out, report.nearDuplicateKeys, strings);
    out += ",\"duplicateReferences\":";
    strings(report.duplicateReferences);
    out += ",\"rowsWithoutReference\":";
    // Row numbers go out as bare numbers, not strings.
    AppendJsonArray(out, report.rowsWithoutReference, [&](int row) { out += std::to_string(row); });
    out += ",\"rowsWithoutKeyOrReference\":";
    AppendJsonArray(out, report.rowsWithoutKeyOrReference,
                    [&](int row) { out += std::to_string(row); });
    out += ",\"rangesNotExpanded\":";
    strings(report.rangesNotExpanded);
    out += ",\"referenceClasses\":";
    AppendJsonArray(out, report.referenceClasses, [&](const ReferenceClasses& found) {
        out += "{\"key\":";
        string(found.key);
        out += ",\"classes\":";
        strings(found.classes);
        out += '}';
    });
    // The object ends with a line feed so the written file ends in a newline.
    out += "}\n";
    return out;
}

}  // namespace tallovar::batch
