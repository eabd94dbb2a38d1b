#pragma once
// The plan of a delimited-text import: how the bytes are read (encoding), the
// separator, the preamble lines left out and whether row 1 holds the column
// names. One function makes it, on the start of the text, for the import
// dialog's preview and for the import alike, so the two never disagree.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text/AlignedColumns.h"
#include "core/text/TextDecoding.h"

namespace tallovar {

// Aligned: columns of blanks under a header line's words, not a separator.
enum class SeparatorChoice { Auto, Tab, Comma, Semicolon, Aligned };
enum class HeaderChoice { Auto, Yes, No };
enum class PreambleChoice { Auto, Keep };
enum class TrailerChoice { Auto, Keep };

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
    ChoiceWord<SeparatorChoice>{SeparatorChoice::Semicolon, "semicolon"},
    ChoiceWord<SeparatorChoice>{SeparatorChoice::Aligned, "aligned"}};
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
inline constexpr std::array kTrailerWords{ChoiceWord<TrailerChoice>{TrailerChoice::Auto, "auto"},
                                          ChoiceWord<TrailerChoice>{TrailerChoice::Keep, "keep"}};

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

// A worksheet named by the user: a sheet's name, or its number from 1; empty
// for the first. Held in place (sheet names have at most 31 characters), so
// that the options stay plain values.
struct SheetChoice {
    static constexpr std::size_t kMostBytes = 127;
    std::array<char, kMostBytes> bytes{};
    std::size_t size = 0;

    // The choice of that name; the first sheet for a name too long to be one.
    [[nodiscard]] static SheetChoice Named(std::string_view name) {
        SheetChoice choice;
        if (name.size() > kMostBytes) return choice;
        std::copy(name.begin(), name.end(), choice.bytes.begin());
        choice.size = name.size();
        return choice;
    }
    [[nodiscard]] std::string_view Name() const { return {bytes.data(), size}; }
    bool operator==(const SheetChoice&) const = default;
};

struct DelimitedTextOptions {
    SeparatorChoice separator = SeparatorChoice::Auto;
    EncodingChoice encoding = EncodingChoice::Auto;
    HeaderChoice header = HeaderChoice::Auto;
    PreambleChoice preamble = PreambleChoice::Auto;
    // The rows after the last blank line that are no parts (a statistics
    // block) are left out unless kept.
    TrailerChoice trailer = TrailerChoice::Auto;
    // Of a text that holds two tables (parts one per line, then a titled
    // grouped table), the one imported: 1 or 2.
    int table = 1;
    // The line (from 1, as an editor numbers them) that holds the column
    // names: the lines before it are left out. 0: found as the header is.
    int headerLine = 0;
    // The worksheet of a workbook: its name or its number (from 1); empty
    // for the first.
    SheetChoice sheet{};

    bool operator==(const DelimitedTextOptions&) const = default;
};

// The plan is made on this much of the text's start: the whole text when it
// is no longer. Enough for the thousand lines the preamble is judged on, even
// when they are long.
inline constexpr std::size_t kPlanSampleBytes = std::size_t{4} << 20;

struct ImportPlan {
    TextReading reading;
    char separator = '\t';  // '\t', ',' or ';'
    // The lines are cut under the columns of a header line's words instead
    // (space-aligned text, such as EAGLE's part list).
    bool aligned = false;
    AlignedColumnSet alignedColumns{};
    std::size_t preambleLines = 0;  // non-blank lines before the table, left out
    bool headerRow = false;         // row 1 holds the column names
    // What the automatic choices kept as data although they were close to
    // leaving it out: short lines at the top that are not a preamble (before
    // a row that is no header, or looking like parts), and a first row that
    // looks like a part rather than column names.
    std::size_t shortLinesKept = 0;
    bool firstRowLooksLikePart = false;
    // A header line was named and the sample holds no such line.
    bool headerLineMissing = false;
    // Chosen automatically, no separator gives most lines two fields or more,
    // no aligned header is found, and the lines are runs of words of every
    // length: prose, not a table. The import refuses it.
    bool noColumns = false;

    bool operator==(const ImportPlan&) const = default;
};

// The plan for a text whose first bytes are sample (all of them when whole).
// The header is the first line that reads like one: words, not numbers or
// designators, nearly all distinct, naming most of the usual line's fields,
// over rows at least half as wide that it names (a column of numbers below
// its text, or common column names); the lines before it are the preamble.
// No line after one that looks like a part (a designator, letters then
// digits such as R1, AE1 or "C2,C5", in a column of designators) is taken.
// Without such a line, the preamble is made of the short lines at the top
// (fewer than half the fields of the usual line) before a header row, up to
// the first that looks like a part or whose filled cells are of the kinds of
// their columns below (it differs from a row of the table by missing values
// only). Row 1 is then a header when it holds no number and no designator
// where the rows below hold them, and either its cell in a column of numbers
// below is text or half of its cells are common column names. A named header
// line decides both.
// A text whose lines line up under a header line's words (see
// FindAlignedHeader) is read as aligned columns when the separator found
// does not give the header's field count (two or more) to four in five of the
// lines below; the lines above the header are the preamble.
[[nodiscard]] ImportPlan MakeImportPlan(std::string_view sample, bool whole,
                                        const DelimitedTextOptions& options);

// "aligned columns", or the separator's name ("comma").
[[nodiscard]] const char* PlanFormatName(const ImportPlan& plan);

}  // namespace tallovar
