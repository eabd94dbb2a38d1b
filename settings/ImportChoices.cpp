/*
 * Maps the import dialog's DelimitedTextOptions to and from the "Parts List Import" section. The
 * five choices go through their word tables by way of ChoiceNamed and WordOf, and the header line
 * goes through decimal text.
 */
#include "settings/ImportChoices.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace tallovar {

namespace {

constexpr std::string_view kSection = "Parts List Import";

template <typename Choice, std::size_t N>
Choice Fetch(const TCustomIniFile& store, std::string_view key,
             const std::array<ChoiceWord<Choice>, N>& words) {
    // A missing key reaches ChoiceNamed as the empty text, the same as a key that was stored
    // empty.
    return ChoiceNamed(words, store.FetchValue(kSection, key, ""));
}

template <typename Choice, std::size_t N>
void Store(TCustomIniFile& store, std::string_view key, Choice choice,
           const std::array<ChoiceWord<Choice>, N>& words) {
    store.StoreValue(kSection, key, WordOf(words, choice));
}

// A line number from 1 up to a million; 0 (found) for anything else.
int FetchLine(const TCustomIniFile& store, std::string_view key) {
    const std::string text = store.FetchValue(kSection, key, "");
    int line = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), line);
    // from_chars takes no leading space or "+", so " 5", "+5", "5 " and "1000001" all read as 0,
    // as does a stored 0.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || line < 0 ||
        line > kMostHeaderLine)
        return 0;
    return line;
}

}  // namespace

DelimitedTextOptions LoadImportChoices(const TCustomIniFile& store) {
    return {.separator = Fetch(store, "Separator", kSeparatorWords),
            .encoding = Fetch(store, "Encoding", kEncodingWords),
            .header = Fetch(store, "Header", kHeaderWords),
            .preamble = Fetch(store, "Preamble", kPreambleWords),
            .trailer = Fetch(store, "Trailer", kTrailerWords),
            .headerLine = FetchLine(store, "HeaderLine")};
}

void StoreImportChoices(TCustomIniFile& store, const DelimitedTextOptions& choices) {
    Store(store, "Separator", choices.separator, kSeparatorWords);
    Store(store, "Encoding", choices.encoding, kEncodingWords);
    Store(store, "Header", choices.header, kHeaderWords);
    Store(store, "Preamble", choices.preamble, kPreambleWords);
    Store(store, "Trailer", choices.trailer, kTrailerWords);
    // The header line is written as plain decimal, 0 included, so a found header line is kept as
    // 0.
    store.StoreValue(kSection, "HeaderLine", std::to_string(choices.headerLine));
}

}  // namespace tallovar
