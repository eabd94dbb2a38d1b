#include "settings/ImportChoices.h"

#include <array>
#include <string>
#include <string_view>

namespace tallovar {

namespace {

constexpr std::string_view kSection = "Parts List Import";

template <typename Choice>
struct Word {
    Choice ChoiceValue;
    std::string_view Text;
};

// The first word of each list is the default.
constexpr std::array kSeparators{Word<SeparatorChoice>{SeparatorChoice::Auto, "auto"},
                                 Word<SeparatorChoice>{SeparatorChoice::Tab, "tab"},
                                 Word<SeparatorChoice>{SeparatorChoice::Comma, "comma"},
                                 Word<SeparatorChoice>{SeparatorChoice::Semicolon, "semicolon"}};
constexpr std::array kEncodings{Word<EncodingChoice>{EncodingChoice::Auto, "auto"},
                                Word<EncodingChoice>{EncodingChoice::Utf8, "utf-8"},
                                Word<EncodingChoice>{EncodingChoice::Utf16, "utf-16"},
                                Word<EncodingChoice>{EncodingChoice::Windows1252, "windows-1252"}};
constexpr std::array kHeaders{Word<HeaderChoice>{HeaderChoice::Auto, "auto"},
                              Word<HeaderChoice>{HeaderChoice::Yes, "yes"},
                              Word<HeaderChoice>{HeaderChoice::No, "no"}};
constexpr std::array kPreambles{Word<PreambleChoice>{PreambleChoice::Auto, "auto"},
                                Word<PreambleChoice>{PreambleChoice::Keep, "keep"}};

template <typename Choice, std::size_t N>
Choice Fetch(const TCustomIniFile& store, std::string_view key,
             const std::array<Word<Choice>, N>& words) {
    const std::string text = store.FetchValue(kSection, key, "");
    for (const Word<Choice>& word : words)
        if (word.Text == text) return word.ChoiceValue;
    return words.front().ChoiceValue;
}

template <typename Choice, std::size_t N>
void Store(TCustomIniFile& store, std::string_view key, Choice choice,
           const std::array<Word<Choice>, N>& words) {
    for (const Word<Choice>& word : words)
        if (word.ChoiceValue == choice) store.StoreValue(kSection, key, word.Text);
}

}  // namespace

DelimitedTextOptions LoadImportChoices(const TCustomIniFile& store) {
    return {.separator = Fetch(store, "Separator", kSeparators),
            .encoding = Fetch(store, "Encoding", kEncodings),
            .header = Fetch(store, "Header", kHeaders),
            .preamble = Fetch(store, "Preamble", kPreambles)};
}

void StoreImportChoices(TCustomIniFile& store, const DelimitedTextOptions& choices) {
    Store(store, "Separator", choices.separator, kSeparators);
    Store(store, "Encoding", choices.encoding, kEncodings);
    Store(store, "Header", choices.header, kHeaders);
    Store(store, "Preamble", choices.preamble, kPreambles);
}

}  // namespace tallovar
