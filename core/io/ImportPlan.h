#pragma once
// The plan of a delimited-text import: how the bytes are read (encoding), the
// separator, the preamble lines left out and whether row 1 holds the column
// names. One function makes it, on the start of the text, for the import
// dialog's preview and for the import alike, so the two never disagree.

#include <array>
#include <cstddef>
#include <string_view>

#include "core/text/TextDecoding.h"

namespace tallovar {

enum class SeparatorChoice { Auto, Tab, Comma, Semicolon };
enum class HeaderChoice { Auto, Yes, No };
enum class PreambleChoice { Auto, Keep };

// The word that names each choice, in the batch program's options and in the
// settings file alike. The first word of each list is the default.
template <typename Choice>
struct ChoiceWord {
    Choice choice;
    std::string_view word;
};
inline constexpr std::array kSeparatorWords{
    ChoiceWord<SeparatorChoice>{SeparatorChoice::Auto, "auto"},
    ChoiceWord<SeparatorChoice>{SeparatorChoice::Tab, "tab"},
    ChoiceWord<SeparatorChoice>{SeparatorChoice::Comma, "comma"},
    ChoiceWord<SeparatorChoice>{SeparatorChoice::Semicolon, "semicolon"}};
inline constexpr std::array kEncodingWords{
    ChoiceWord<EncodingChoice>{EncodingChoice::Auto, "auto"},
    ChoiceWord<EncodingChoice>{EncodingChoice::Utf8, "utf-8"},
    ChoiceWord<EncodingChoice>{EncodingChoice::Utf16, "utf-16"},
    ChoiceWord<EncodingChoice>{EncodingChoice::Windows1252, "windows-1252"}};
inline constexpr std::array kHeaderWords{ChoiceWord<HeaderChoice>{HeaderChoice::Auto, "auto"},
                                         ChoiceWord<HeaderChoice>{HeaderChoice::Yes, "yes"},
                                         ChoiceWord<HeaderChoice>{HeaderChoice::No, "no"}};
inline constexpr std::array kPreambleWords{
    ChoiceWord<PreambleChoice>{PreambleChoice::Auto, "auto"},
    ChoiceWord<PreambleChoice>{PreambleChoice::Keep, "keep"}};

// The choice a word names; the default (the first) for any other word.
template <typename Choice, std::size_t N>
Choice ChoiceNamed(const std::array<ChoiceWord<Choice>, N>& words, std::string_view text) {
    for (const ChoiceWord<Choice>& word : words)
        if (word.word == text) return word.choice;
    return words.front().choice;
}

// The word that names a choice.
template <typename Choice, std::size_t N>
std::string_view WordOf(const std::array<ChoiceWord<Choice>, N>& words, Choice choice) {
    for (const ChoiceWord<Choice>& word : words)
        if (word.choice == choice) return word.word;
    return words.front().word;
}

struct DelimitedTextOptions {
    SeparatorChoice separator = SeparatorChoice::Auto;
    EncodingChoice encoding = EncodingChoice::Auto;
    HeaderChoice header = HeaderChoice::Auto;
    PreambleChoice preamble = PreambleChoice::Auto;
};

// The plan is made on this much of the text's start: the whole text when it
// is no longer. Enough for the thousand lines the preamble is judged on, even
// when they are long.
inline constexpr std::size_t kPlanSampleBytes = std::size_t{4} << 20;

struct ImportPlan {
    TextReading reading;
    char separator = '\t';          // '\t', ',' or ';'
    std::size_t preambleLines = 0;  // non-blank lines before the table, left out
    bool headerRow = false;         // row 1 holds the column names
    // What the automatic choices kept as data although they were close to
    // leaving it out: short lines at the top that are not a preamble (before
    // a row that is no header, or looking like parts), and a first row that
    // looks like a part rather than column names.
    std::size_t shortLinesKept = 0;
    bool firstRowLooksLikePart = false;

    bool operator==(const ImportPlan&) const = default;
};

// The plan for a text whose first bytes are sample (all of them when whole).
// The preamble is made of the short lines at the top (fewer than half the
// fields of the usual line) before a header row, up to the first that looks
// like a part: one whose cell in a column of designators reads as a
// designator (letters then digits: R1, AE1, "C2,C5"), or whose filled cells
// are of the kinds of their columns below (it differs from a row of the
// table by missing values only). Row 1 is a header when it holds no number
// and no designator where the rows below hold them, and either its cell in a
// column of numbers below is text or half of its cells are common column
// names.
[[nodiscard]] ImportPlan MakeImportPlan(std::string_view sample, bool whole,
                                        const DelimitedTextOptions& options);

}  // namespace tallovar
