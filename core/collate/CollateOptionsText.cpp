/*
 * Turns CollateOptions into named texts and back again. Writing uses small joiners: numbers are
 * joined by bare commas and words by a comma and a space. Reading goes through Number and Numbers,
 * which accept a piece only when all of it, trimmed, is a whole number. Reading starts from
 * default options and overrides one option for each name that lookup finds, so names can be
 * missing or come in any order.
 */
#include "core/collate/CollateOptionsText.h"

#include <charconv>

#include "core/text/Text.h"

namespace tallovar {

namespace {

// Bare commas, so the text reads back through Numbers: {1, 12} gives "1,12".
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += ", ";
        text += words[i];
    }
    return text;
}

// Trimming first lets " 7 " read as 7. from_chars must then use up the whole rest, so "7x", "+7"
// and a value out of T's range all give nothing.
template <typename T>
std::optional<T> Number(std::string_view text) {
    text = Trim(text);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Every comma-separated piece must read as a number or the whole list fails: "1, 2" gives 1 and 2,
// while "", "1,,2" and "1,2," give nothing.
std::optional<std::vector<int>> Numbers(std::string_view text) {
    std::vector<int> numbers;
    std::size_t pos = 0;
    while (true) {
        const std::size_t comma = text.find(',', pos);
        const auto number =
            Number<int>(text.substr(pos, comma == std::string_view::npos ? comma : comma - pos));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos) return numbers;
        pos = comma + 1;
    }
}

// An unset count is written as the empty text, which Number reads back as unset.
std::string Optional(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : std::string();
}

}  // namespace

std::string DoNotFitWordsText(const DoNotFitRule& rule) {
    return JoinWords(rule.words);
}

std::string DoNotFitColumnsText(const DoNotFitRule& rule) {
    return rule.anyColumn ? "any" : JoinNumbers(rule.columns);
}

bool ReadDoNotFitColumns(std::string_view text, DoNotFitRule& rule) {
    text = Trim(text);
    // Only the exact word "any", after trimming, selects every column; the comparison is
    // case-sensitive.
    if (text == "any") {
        rule.anyColumn = true;
        rule.columns.clear();
        return true;
    }
    if (text.empty()) {
        rule.anyColumn = false;
        rule.columns.clear();
        return true;
    }
    // The list is read into a local first, so a text that fails returns before rule changes.
    auto numbers = Numbers(text);
    if (!numbers) return false;
    rule.anyColumn = false;
    rule.columns = std::move(*numbers);
    return true;
}

std::vector<NamedValue> CollateOptionsToText(const CollateOptions& o) {
    // If both kinds of spares are set, the fixed count is assigned last and is the one written.
    std::string spares;
    if (o.sparesPercent) spares = std::to_string(*o.sparesPercent) + "%";
    if (o.sparesFixed) spares = std::to_string(*o.sparesFixed);
    return {
        {"KeyColumns", JoinNumbers(o.keyColumns)},
        {"RefColumn", std::to_string(o.refColumn)},
        {"DoNotFitWords", DoNotFitWordsText(o.doNotFit)},
        {"DoNotFitColumns", DoNotFitColumnsText(o.doNotFit)},
        {"DoNotFit", o.doNotFitHandling == DoNotFitHandling::Keep ? "keep" : "drop"},
        {"SplitRefs", std::string(WordOf(kReferenceSplitWords, o.splitReferences))},
        {"QtyColumn", o.quantityColumn ? std::to_string(*o.quantityColumn) : ""},
        {"RefOrder", o.referenceOrder == ReferenceOrder::Natural ? "natural" : "input"},
        {"RefSeparator", "\"" + o.referenceSeparator + "\""},
        {"Ranges", o.ranges ? "1" : "0"},
        {"Boards", Optional(o.boards)},
        {"Spares", spares},
        {"ShowConflicts", o.showConflicts ? "1" : "0"},
        {"MergeNearDuplicates", o.mergeNearDuplicates ? "1" : "0"},
        {"GroupByRefClass", o.groupByReferenceClass ? "1" : "0"},
    };
}

CollateOptions CollateOptionsFromText(
    const std::function<std::optional<std::string>(std::string_view name)>& lookup) {
    CollateOptions o;
    // Only a text that trims to "1" sets a flag. Any other text that is found clears it, and a
    // missing name leaves the default.
    auto flag = [&](std::string_view name, bool& out) {
        if (const auto text = lookup(name)) out = Trim(*text) == "1";
    };
    // A key list that fails to read leaves the default keys, never a partial list.
    if (const auto text = lookup("KeyColumns"))
        if (auto numbers = Numbers(*text)) o.keyColumns = std::move(*numbers);
    if (const auto text = lookup("RefColumn"))
        if (const auto number = Number<int>(*text)) o.refColumn = *number;
    if (const auto text = lookup("DoNotFitWords")) o.doNotFit.words = ParseWordList(*text);
    // The result is discarded, so a column list that fails to read leaves the default columns.
    if (const auto text = lookup("DoNotFitColumns")) (void)ReadDoNotFitColumns(*text, o.doNotFit);
    // Any text other than "keep", including a misspelling, selects Drop; RefOrder likewise falls
    // to Input for anything but "natural".
    if (const auto text = lookup("DoNotFit"))
        o.doNotFitHandling =
            Trim(*text) == "keep" ? DoNotFitHandling::Keep : DoNotFitHandling::Drop;
    // "1" and "0" are the words of the versions before auto: "0" was the box
    // left unticked, which auto reads the same on a list of single references.
    if (const auto text = lookup("SplitRefs"))
        o.splitReferences = Trim(*text) == "1" ? ReferenceSplit::Yes
                                               : ChoiceNamed(kReferenceSplitWords, Trim(*text));
    // Unlike the key columns, a text that is found here always replaces the option: an empty or
    // unreadable one makes it unset. Boards below works the same way.
    if (const auto text = lookup("QtyColumn")) o.quantityColumn = Number<int>(*text);
    if (const auto text = lookup("RefOrder"))
        o.referenceOrder =
            Trim(*text) == "natural" ? ReferenceOrder::Natural : ReferenceOrder::Input;
    // The text is not trimmed, so it needs quotes at both ends, with nothing outside them, or the
    // default stays. The stored text " - " (quotes included) gives a separator of space, dash,
    // space.
    if (const auto text = lookup("RefSeparator"))
        if (text->size() >= 2 && text->front() == '"' && text->back() == '"')
            o.referenceSeparator = text->substr(1, text->size() - 2);
    flag("Ranges", o.ranges);
    if (const auto text = lookup("Boards")) o.boards = Number<std::int64_t>(*text);
    if (const auto text = lookup("Spares")) {
        const std::string_view spares = Trim(*text);
        // A trailing % picks the percentage: "10%" sets sparesPercent to 10 and "2" sets
        // sparesFixed to 2. Only that one is assigned; the other keeps its default.
        if (!spares.empty() && spares.back() == '%')
            o.sparesPercent = Number<std::int64_t>(spares.substr(0, spares.size() - 1));
        else
            o.sparesFixed = Number<std::int64_t>(spares);
    }
    flag("ShowConflicts", o.showConflicts);
    flag("MergeNearDuplicates", o.mergeNearDuplicates);
    flag("GroupByRefClass", o.groupByReferenceClass);
    return o;
}

}  // namespace tallovar
