#include "core/io/import/ImportPlan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/io/import/RowShapes.h"
#include "core/text/AlignedColumns.h"
#include "core/text/DelimitedRecordReader.h"
#include "core/text/Text.h"
#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

// How many non-blank records the table's usual line is judged on (and where
// the header is looked for), and how many rows below a row the kinds of the
// columns are.
constexpr std::size_t kPreambleSample = 1000;
constexpr std::size_t kHeaderSample = 100;
// Rows that read like column names are tested over the rows below them at
// most this many times: each test costs the rows below.
constexpr std::size_t kMostHeaderTests = 64;

[[nodiscard]] char ChosenSeparator(SeparatorChoice choice, std::string_view text, bool whole) {
    switch (choice) {
        case SeparatorChoice::Tab:
            return '\t';
        case SeparatorChoice::Comma:
            return ',';
        case SeparatorChoice::Semicolon:
            return ';';
        case SeparatorChoice::Auto:
        case SeparatorChoice::Aligned:
            break;
    }
    return DetectSeparator(text, whole);
}

// The sample's text as the plan reads it.
struct SampleText {
    std::string_view text;
    bool whole = true;
    char separator = '\t';
};

// The line breaks in text: CR LF, CR and LF each count one.
[[nodiscard]] std::size_t CountLineBreaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++breaks;
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++breaks;
    }
    return breaks;
}

// Reads records until fn returns false, handing each its first line (from
// 1) and whether it is blank.
template <typename Fn>
void ForEachRecord(const SampleText& sample, Fn&& fn) {
    DelimitedRecordReader reader(sample.text, sample.separator, sample.whole);
    std::vector<std::string_view> fields;
    std::size_t line = 1;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = reader.Consumed();
        line += CountLineBreaks(sample.text.substr(at, start - at));
        at = start;
        if (!reader.Next(fields)) return;
        if (!fn(std::span<const std::string_view>(fields), line, IsBlankRecord(fields))) return;
    }
}

// The non-blank records at the top of the sample, as the tests see them.
struct TopRecords {
    std::vector<RowLook> looks;
    std::vector<std::size_t> fields;  // each one's fields, empty ones at the end not counted
};

[[nodiscard]] TopRecords ReadTopRecords(const SampleText& sample) {
    TopRecords top;
    ForEachRecord(sample, [&](std::span<const std::string_view> fields, std::size_t, bool blank) {
        if (blank) return true;
        top.looks.push_back(LookOf(fields));
        top.fields.push_back(CountFieldsTrimmed(fields));
        return top.looks.size() < kPreambleSample + kHeaderSample + 1;
    });
    return top;
}

// The field count of the usual record (a tie goes to the wider record).
[[nodiscard]] std::size_t UsualWidth(const TopRecords& top) {
    std::map<std::size_t, std::size_t> frequency;
    for (std::size_t i = 0; i < std::min(top.fields.size(), kPreambleSample); ++i)
        ++frequency[top.fields[i]];
    std::size_t usual = 0;
    std::size_t best = 0;
    for (const auto& [count, times] : frequency) {
        if (times >= best) {
            usual = count;
            best = times;
        }
    }
    return usual;
}

// How many records at the top have fewer than half the fields of the usual
// record.
[[nodiscard]] std::size_t CountShortLines(const TopRecords& top, std::size_t usual) {
    const std::size_t judged = std::min(top.fields.size(), kPreambleSample);
    std::size_t start = 0;
    while (start < judged && top.fields[start] * 2 < usual)
        ++start;
    return start;
}

// The kinds of the columns below record `row`.
[[nodiscard]] ColumnKinds KindsBelow(const TopRecords& top, std::size_t row) {
    ColumnKinds below;
    for (std::size_t i = row + 1; i < top.looks.size() && i <= row + kHeaderSample; ++i)
        below.Add(top.looks[i]);
    return below;
}

// At least half of the (up to) three rows after `row` are at least half as
// wide as it: a header stands over rows, a title over more titles.
[[nodiscard]] bool FollowedByItsShape(const TopRecords& top, std::size_t row) {
    std::size_t seen = 0;
    std::size_t wide = 0;
    for (std::size_t i = row + 1; i < top.looks.size() && seen < 3; ++i, ++seen)
        wide += top.looks[i].width * 2 >= top.looks[row].width ? 1 : 0;
    return seen > 0 && wide * 2 >= seen;
}

// The first record that reads like a header over the rows below it, before
// any that looks like a part.
[[nodiscard]] std::optional<std::size_t> FindHeaderRecord(const TopRecords& top,
                                                          std::size_t usual) {
    ColumnKinds all;
    for (const RowLook& look : top.looks)
        all.Add(look);
    std::size_t tests = 0;
    for (std::size_t i = 0; i < std::min(top.looks.size(), kPreambleSample); ++i) {
        const RowLook& look = top.looks[i];
        if (LooksLikePart(look, all)) return std::nullopt;
        if (!ReadsLikeHeader(look, usual)) continue;
        if (IsHeaderOver(look, KindsBelow(top, i)) && FollowedByItsShape(top, i)) return i;
        if (++tests >= kMostHeaderTests) return std::nullopt;
    }
    return std::nullopt;
}

// The rule before rows that look like parts were kept: a row without a number
// over a column of numbers, or of column names. Where it says header and
// IsHeaderOver does not, the guess was close and the summary says so.
[[nodiscard]] bool WasHeaderByCountsAlone(const RowLook& first, const ColumnKinds& below) {
    if (first.hasNumber || first.filled == 0) return false;
    for (std::size_t c = 0; c < below.Columns(); ++c)
        if (below.MostlyNumbers(c)) return true;
    return first.names > 0 && first.names * 2 >= first.filled;
}

// Whether record `row` is a header over the rows below it.
[[nodiscard]] bool IsHeaderAt(const TopRecords& top, std::size_t row) {
    return row < top.looks.size() && IsHeaderOver(top.looks[row], KindsBelow(top, row));
}

// How many of the short lines at the top are a preamble: none unless a header
// row follows them (or one was chosen), and only those before the first that
// looks like a part or differs from the rows below by missing values only.
[[nodiscard]] std::size_t PreambleOf(const TopRecords& top, std::size_t shortLines,
                                     bool headerChosen) {
    if (!headerChosen && !IsHeaderAt(top, shortLines)) return 0;
    const ColumnKinds below = KindsBelow(top, shortLines);
    std::size_t preamble = 0;
    while (preamble < shortLines && !LooksLikePart(top.looks[preamble], below) &&
           !SameShape(top.looks[preamble], below))
        ++preamble;
    return preamble;
}

// The index among the non-blank records of the first one on or after line
// `line`; nothing when the sample ends before.
[[nodiscard]] std::optional<std::size_t> RecordOnLine(const SampleText& sample, std::size_t line) {
    std::optional<std::size_t> found;
    std::size_t index = 0;
    ForEachRecord(sample, [&](std::span<const std::string_view>, std::size_t at, bool blank) {
        if (blank) return true;
        if (at >= line) {
            found = index;
            return false;
        }
        ++index;
        return true;
    });
    return found;
}

// ---- Aligned columns -------------------------------------------------------

// The non-blank lines at the top of the sample, each with its number (from
// 1); of a sample that is not whole, the last line, which may go on, is left
// out.
struct TopLines {
    std::vector<std::string_view> text;
    std::vector<std::size_t> number;
};

[[nodiscard]] TopLines ReadTopLines(std::string_view text, bool whole) {
    TopLines top;
    std::size_t pos = 0;
    std::size_t number = 1;
    while (pos < text.size() && top.text.size() < kPreambleSample + kHeaderSample) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            if (!whole) break;
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        if (!IsBlank(line)) {
            top.text.push_back(line);
            top.number.push_back(number);
        }
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++number;
    }
    return top;
}

// The fields a line gives with the separator, empty ones at the end not
// counted.
[[nodiscard]] std::size_t FieldsOfLine(std::string_view line, char separator) {
    DelimitedRecordReader reader(line, separator);
    std::vector<std::string_view> fields;
    return reader.Next(fields) ? CountFieldsTrimmed(fields) : 0;
}

// The separator gives the header line two fields or more, and two or more
// to four in five of the lines below it (rows may end early or run past the
// names).
[[nodiscard]] bool SeparatorExplains(const TopLines& top, std::size_t header, char separator) {
    if (FieldsOfLine(top.text[header], separator) < 2) return false;
    std::size_t lines = 0;
    std::size_t split = 0;
    for (std::size_t i = header + 1; i < top.text.size() && lines < kAlignedLinesJudged; ++i) {
        ++lines;
        split += FieldsOfLine(top.text[i], separator) >= 2 ? 1 : 0;
    }
    return split * 5 >= lines * 4;
}

// Every word of the line holds a letter: it may name columns.
[[nodiscard]] bool WordsHoldLetters(std::string_view line) {
    std::vector<AlignedWord> words;
    SplitWords(line, words);
    return !words.empty() && std::all_of(words.begin(), words.end(), [](const AlignedWord& w) {
        return std::any_of(w.text.begin(), w.text.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                   static_cast<unsigned char>(ch) >= 0x80;
        });
    });
}

// The plan of aligned columns under the header found (or named, or, when
// the user chose aligned columns and none is found, the first line of two
// words or more).
[[nodiscard]] ImportPlan AlignedPlan(ImportPlan plan, const TopLines& top,
                                     const std::optional<AlignedHeader>& found,
                                     const DelimitedTextOptions& options) {
    plan.aligned = true;
    std::optional<std::size_t> header;
    if (options.headerLine > 0) {
        for (std::size_t i = 0; i < top.text.size() && !header; ++i)
            if (top.number[i] >= static_cast<std::size_t>(options.headerLine)) header = i;
        plan.headerLineMissing = !header;
    } else if (found) {
        header = found->line;
    } else {
        for (std::size_t i = 0; i < top.text.size() && !header; ++i)
            if (ColumnsOfWords(top.text[i]).size() >= 2) header = i;
    }
    const std::size_t at = header.value_or(0);
    if (found && header == found->line)
        plan.alignedColumns = AlignedColumnSet::Of(found->columns);
    else if (at < top.text.size()) {
        const auto below = std::span(top.text).subspan(
            at + 1, std::min(kAlignedLinesJudged, top.text.size() - at - 1));
        plan.alignedColumns = AlignedColumnSet::Of(
            ColumnsOver(top.text[at], below).value_or(ColumnsOfWords(top.text[at])));
    }
    if (options.headerLine > 0) {
        plan.preambleLines = at;
        plan.headerRow = header.has_value();
        return plan;
    }
    if (options.preamble == PreambleChoice::Auto) plan.preambleLines = at;
    if (options.header == HeaderChoice::Auto)
        plan.headerRow = header && plan.preambleLines == at && at < top.text.size() &&
                         WordsHoldLetters(top.text[at]);
    else
        plan.headerRow = options.header == HeaderChoice::Yes;
    return plan;
}

// A word of letters only, perhaps with a mark of punctuation after it: the
// stuff of sentences, not of part lists.
[[nodiscard]] bool IsPlainWord(std::string_view word) {
    while (!word.empty() &&
           std::string_view(".,;:!?\"')").find(word.back()) != std::string_view::npos)
        word.remove_suffix(1);
    while (!word.empty() && (word.front() == '"' || word.front() == '('))
        word.remove_prefix(1);
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '\'' || ch == '-' ||
               static_cast<unsigned char>(ch) >= 0x80;
    });
}

// No separator gives half the lines one count of two fields or more, the
// lines do not share one count of words, nine in ten words are plain words
// of letters, and the middle line has six words or more: free text. A single
// column of values (few words a line, numbers and designators) is no such
// text.
[[nodiscard]] bool ReadsAsProse(const TopLines& top) {
    const std::size_t judged = std::min(top.text.size(), kHeaderSample);
    if (judged < 3) return false;
    for (const char separator : {'\t', ',', ';'}) {
        std::map<std::size_t, std::size_t> fields;
        for (std::size_t i = 0; i < judged; ++i)
            if (const std::size_t count = FieldsOfLine(top.text[i], separator); count >= 2)
                if (++fields[count] * 2 >= judged) return false;
    }
    std::vector<std::size_t> counts;
    std::vector<AlignedWord> words;
    std::size_t allWords = 0;
    std::size_t plainWords = 0;
    for (std::size_t i = 0; i < judged; ++i) {
        SplitWords(top.text[i], words);
        counts.push_back(words.size());
        allWords += words.size();
        for (const AlignedWord& word : words)
            plainWords += IsPlainWord(word.text) ? 1 : 0;
    }
    // Position files, reports and lists hold numbers, designators and marks.
    if (plainWords * 10 < allWords * 9) return false;
    std::map<std::size_t, std::size_t> frequency;
    std::size_t usual = 0;
    for (const std::size_t count : counts)
        usual = std::max(usual, ++frequency[count]);
    std::nth_element(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(judged / 2),
                     counts.end());
    return usual * 2 < judged && counts[judged / 2] >= 6;
}

}  // namespace

ImportPlan MakeImportPlan(std::string_view sample, bool whole,
                          const DelimitedTextOptions& options) {
    ImportPlan plan;
    plan.reading = DecideTextReading(sample, whole, options.encoding);
    std::string decoded;
    std::string_view text;
    TextDecoder decoder(plan.reading);
    if (plan.reading.encoding == TextEncoding::Utf8 && IsValidUtf8(sample) &&
        sample.find('\0') == std::string_view::npos) {
        // It decodes to itself past its mark: a big file's sample is read
        // where it lies, without a copy into fresh memory.
        text = sample.substr(std::min(ByteOrderMarkLength(plan.reading), sample.size()));
    } else {
        decoder.Feed(sample, decoded);
        if (whole) decoder.Finish(decoded);
        text = decoded;
    }
    const SampleText sampleText{
        .text = text,
        .whole = whole || decoder.Ended(),
        .separator = ChosenSeparator(options.separator, text, whole || decoder.Ended())};
    plan.separator = sampleText.separator;

    if (options.separator == SeparatorChoice::Auto ||
        options.separator == SeparatorChoice::Aligned) {
        const TopLines lines = ReadTopLines(text, sampleText.whole);
        const std::optional<AlignedHeader> found = FindAlignedHeader(lines.text);
        if (options.separator == SeparatorChoice::Aligned ||
            (found && !SeparatorExplains(lines, found->line, plan.separator)))
            return AlignedPlan(plan, lines, found, options);
        plan.noColumns = !found && ReadsAsProse(lines);
    }

    if (options.headerLine > 0) {
        const std::optional<std::size_t> header =
            RecordOnLine(sampleText, static_cast<std::size_t>(options.headerLine));
        plan.headerLineMissing = !header;
        plan.preambleLines = header.value_or(0);
        plan.headerRow = header.has_value();
        return plan;
    }

    const TopRecords top = ReadTopRecords(sampleText);
    const std::size_t usual = UsualWidth(top);
    const std::optional<std::size_t> header = FindHeaderRecord(top, usual);
    if (options.preamble == PreambleChoice::Auto) {
        const std::size_t shortLines = CountShortLines(top, usual);
        plan.preambleLines =
            header ? *header : PreambleOf(top, shortLines, options.header == HeaderChoice::Yes);
        plan.shortLinesKept = shortLines > plan.preambleLines ? shortLines - plan.preambleLines : 0;
    }
    if (options.header == HeaderChoice::Auto) {
        const std::size_t first = plan.preambleLines;
        plan.headerRow = header == first || IsHeaderAt(top, first);
        // Short lines kept at the top are said so already.
        plan.firstRowLooksLikePart =
            !plan.headerRow && plan.shortLinesKept == 0 && first < top.looks.size() &&
            WasHeaderByCountsAlone(top.looks[first], KindsBelow(top, first));
    } else {
        plan.headerRow = options.header == HeaderChoice::Yes;
    }
    return plan;
}

const char* PlanFormatName(const ImportPlan& plan) {
    return plan.aligned ? "aligned columns" : SeparatorName(plan.separator);
}

}  // namespace tallovar
