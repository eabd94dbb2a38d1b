#include "settings/ImportChoices.h"

#include <array>
#include <string>
#include <string_view>

namespace tallovar {

namespace {

constexpr std::string_view kSection = "Parts List Import";

template <typename Choice, std::size_t N>
Choice Fetch(const TCustomIniFile& store, std::string_view key,
             const std::array<ChoiceWord<Choice>, N>& words) {
    return ChoiceNamed(words, store.FetchValue(kSection, key, ""));
}

template <typename Choice, std::size_t N>
void Store(TCustomIniFile& store, std::string_view key, Choice choice,
           const std::array<ChoiceWord<Choice>, N>& words) {
    store.StoreValue(kSection, key, WordOf(words, choice));
}

}  // namespace

DelimitedTextOptions LoadImportChoices(const TCustomIniFile& store) {
    return {.separator = Fetch(store, "Separator", kSeparatorWords),
            .encoding = Fetch(store, "Encoding", kEncodingWords),
            .header = Fetch(store, "Header", kHeaderWords),
            .preamble = Fetch(store, "Preamble", kPreambleWords)};
}

void StoreImportChoices(TCustomIniFile& store, const DelimitedTextOptions& choices) {
    Store(store, "Separator", choices.separator, kSeparatorWords);
    Store(store, "Encoding", choices.encoding, kEncodingWords);
    Store(store, "Header", choices.header, kHeaderWords);
    Store(store, "Preamble", choices.preamble, kPreambleWords);
}

}  // namespace tallovar
