#include "core/io/ImportPlan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/collate/References.h"
#include "core/text/DelimitedRecordReader.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// How many non-blank records the table's usual line is judged on, and how
// many rows below the first one the kinds of the columns are.
constexpr std::size_t kPreambleSample = 1000;
constexpr std::size_t kHeaderSample = 100;
// Columns past this many are not judged: a line of a million fields must not
// cost a million counters.
constexpr std::size_t kJudgedColumns = 1024;

// A plain decimal number: sign, digits with one decimal point or comma, and an
// exponent; spaces around it allowed.
[[nodiscard]] bool IsNumber(std::string_view cell) {
    const std::string_view text = Trim(cell);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t count = digits();
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        count += digits();
    }
    if (count == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// The column names parts lists and placement files commonly use, lower case,
// without spaces and punctuation.
// clang-format off
constexpr std::string_view kColumnNames[] = {
    "ref", "refs", "reference", "references", "refdes", "designator", "designators", "part",
    "parts", "partnumber", "qty", "qnty", "quantity", "count", "amount", "value", "val", "values",
    "footprint", "package", "pattern", "case", "description", "desc", "comment", "comments",
    "manufacturer", "mfr", "mfg", "mpn", "manufacturerpartnumber", "manufacturerpart", "supplier",
    "supplierpartnumber", "vendor", "lcsc", "digikey", "mouser", "datasheet", "id", "item", "no",
    "dnp", "dnf", "populate", "fitted", "posx", "posy", "midx", "midy", "rot", "rotation", "side",
    "layer", "name", "type", "price", "unitprice", "component", "library", "libref", "symbol",
    "tolerance", "voltage", "power", "note", "notes", "link", "url",
};
// clang-format on

[[nodiscard]] bool IsColumnName(std::string_view cell) {
    std::string key;
    for (const char ch : Trim(cell)) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) key.push_back(ch);
        if (ch >= 'A' && ch <= 'Z') key.push_back(AsciiLower(ch));
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
        if (key.size() > 32) return false;
    }
    return std::find(std::begin(kColumnNames), std::end(kColumnNames), key) !=
           std::end(kColumnNames);
}

// Reads records, leaving out blank ones, until fn returns false.
template <typename Fn>
void ForEachNonBlankRecord(DelimitedRecordReader& reader, Fn&& fn) {
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        if (IsBlankRecord(fields)) continue;
        if (!fn(std::span<const std::string_view>(fields))) return;
    }
}

[[nodiscard]] char ChosenSeparator(SeparatorChoice choice, std::string_view text, bool whole) {
    switch (choice) {
        case SeparatorChoice::Tab:
            return '\t';
        case SeparatorChoice::Comma:
            return ',';
        case SeparatorChoice::Semicolon:
            return ';';
        case SeparatorChoice::Auto:
            break;
    }
    return DetectSeparator(text, whole);
}

// ---- What a cell holds ---------------------------------------------------------

// What a cell holds, as the plan compares a row with the columns below it.
enum class CellKind : unsigned char { Empty, Number, Designators, Text };

[[nodiscard]] constexpr bool IsAsciiLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
[[nodiscard]] constexpr bool IsAsciiDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// One to eight ASCII letters, then one to six digits: R1, AE1, FID3, BTN10.
[[nodiscard]] bool IsDesignator(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    const std::size_t letters = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    const std::size_t digits = i - letters;
    return i == text.size() && letters >= 1 && letters <= 8 && digits >= 1 && digits <= 6;
}

// A designator, or a range of them (R1-R4, R1-4).
[[nodiscard]] bool IsDesignatorPiece(std::string_view piece) {
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos) return IsDesignator(piece);
    const std::string_view last = piece.substr(dash + 1);
    const bool number = !last.empty() && std::all_of(last.begin(), last.end(), IsAsciiDigit);
    return IsDesignator(piece.substr(0, dash)) && (number || IsDesignator(last));
}

// One designator or several, as a grouped list writes them (C2,C5,C6).
[[nodiscard]] bool ReadsAsDesignators(std::string_view cell) {
    bool any = false;
    bool all = true;
    ForEachReferencePiece(cell, [&](std::string_view piece) {
        any = true;
        all = all && IsDesignatorPiece(piece);
    });
    return any && all;
}

[[nodiscard]] CellKind KindOf(std::string_view cell) {
    if (IsBlank(cell)) return CellKind::Empty;
    if (IsNumber(cell)) return CellKind::Number;
    if (ReadsAsDesignators(cell)) return CellKind::Designators;
    return CellKind::Text;
}

using RowKinds = std::vector<CellKind>;

[[nodiscard]] RowKinds KindsOf(std::span<const std::string_view> fields) {
    RowKinds kinds(std::min(fields.size(), kJudgedColumns));
    for (std::size_t c = 0; c < kinds.size(); ++c)
        kinds[c] = KindOf(fields[c]);
    return kinds;
}

[[nodiscard]] CellKind KindAt(const RowKinds& row, std::size_t column) {
    return column < row.size() ? row[column] : CellKind::Empty;
}

// What the filled cells of each column hold, over the rows below the first.
class ColumnKinds {
  public:
    void Add(const RowKinds& row) {
        if (row.size() > counts_.size()) counts_.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            switch (row[c]) {
                case CellKind::Number:
                    ++counts_[c].numbers;
                    break;
                case CellKind::Designators:
                    ++counts_[c].designators;
                    break;
                case CellKind::Text:
                    ++counts_[c].text;
                    break;
                case CellKind::Empty:
                    break;
            }
        }
    }

    [[nodiscard]] std::size_t Columns() const { return counts_.size(); }

    // More than half of the column's filled cells are numbers.
    [[nodiscard]] bool MostlyNumbers(std::size_t column) const {
        const Counts& counts = counts_[column];
        return counts.numbers * 2 > counts.numbers + counts.designators + counts.text;
    }

    // The kind most of the column's filled cells have (a tie goes to
    // designators, then numbers); Empty for a column without any.
    [[nodiscard]] CellKind Usual(std::size_t column) const {
        if (column >= counts_.size()) return CellKind::Empty;
        const Counts& counts = counts_[column];
        if (counts.designators + counts.numbers + counts.text == 0) return CellKind::Empty;
        if (counts.designators >= counts.numbers && counts.designators >= counts.text)
            return CellKind::Designators;
        return counts.numbers >= counts.text ? CellKind::Number : CellKind::Text;
    }

  private:
    struct Counts {
        std::size_t numbers = 0;
        std::size_t designators = 0;
        std::size_t text = 0;
    };
    std::vector<Counts> counts_;
};

// A row looks like a part when a cell of it reads as designators in a column
// of designators.
[[nodiscard]] bool LooksLikePart(const RowKinds& row, const ColumnKinds& below) {
    for (std::size_t c = 0; c < row.size(); ++c)
        if (row[c] == CellKind::Designators && below.Usual(c) == CellKind::Designators) return true;
    return false;
}

// A row differs from the rows below by missing values only when each of its
// filled cells is of its column's usual kind.
[[nodiscard]] bool SameShape(const RowKinds& row, const ColumnKinds& below) {
    bool filled = false;
    for (std::size_t c = 0; c < row.size(); ++c) {
        if (row[c] == CellKind::Empty) continue;
        if (row[c] != below.Usual(c)) return false;
        filled = true;
    }
    return filled;
}

// ---- The rows at the top ------------------------------------------------------

// The sample's text as the plan reads it.
struct SampleText {
    std::string_view text;
    bool whole = true;
    char separator = '\t';
};

// How many non-blank records at the top have fewer than half the fields of
// the usual record (empty ones at the end not counted).
[[nodiscard]] std::size_t CountShortLines(const SampleText& sample) {
    std::vector<std::size_t> counts;
    DelimitedRecordReader reader(sample.text, sample.separator, sample.whole);
    ForEachNonBlankRecord(reader, [&](std::span<const std::string_view> fields) {
        counts.push_back(CountFieldsTrimmed(fields));
        return counts.size() < kPreambleSample;
    });
    std::map<std::size_t, std::size_t> frequency;
    for (const std::size_t count : counts)
        ++frequency[count];
    std::size_t usual = 0;
    std::size_t best = 0;
    for (const auto& [count, times] : frequency) {
        if (times >= best) {  // a tie goes to the wider record
            usual = count;
            best = times;
        }
    }
    std::size_t start = 0;
    while (start < counts.size() && counts[start] * 2 < usual)
        ++start;
    return start;
}

// The first row of the table (after the lines left out) as the header test
// sees it.
struct FirstRow {
    RowKinds kinds;
    std::size_t filled = 0;
    std::size_t names = 0;  // cells that are common column names
    bool hasNumber = false;
};

// The records at the top of the sample: those before the table's first row,
// that row, and the kinds of the columns below it.
struct TopRows {
    std::vector<RowKinds> before;
    std::optional<FirstRow> first;
    ColumnKinds below;
};

[[nodiscard]] TopRows ReadTopRows(const SampleText& sample, std::size_t before) {
    TopRows top;
    std::size_t seen = 0;
    DelimitedRecordReader reader(sample.text, sample.separator, sample.whole);
    ForEachNonBlankRecord(reader, [&](std::span<const std::string_view> fields) {
        const std::size_t index = seen++;
        if (index < before) {
            top.before.push_back(KindsOf(fields));
        } else if (index == before) {
            FirstRow first{.kinds = KindsOf(fields)};
            for (const std::string_view cell : fields) {
                if (IsBlank(cell)) continue;
                ++first.filled;
                first.hasNumber = first.hasNumber || IsNumber(cell);
                first.names += IsColumnName(cell) ? 1 : 0;
            }
            top.first = std::move(first);
        } else {
            top.below.Add(KindsOf(fields));
        }
        return index < before || index - before < kHeaderSample;
    });
    return top;
}

// The first row is a header when it holds no number and looks like no part,
// and either some column below mostly holds numbers where it holds text, or
// half of its cells are common column names. A cell left empty where the
// rows below hold numbers is a missing value, not a column name.
[[nodiscard]] bool IsHeader(const TopRows& top) {
    if (!top.first) return false;
    const FirstRow& first = *top.first;
    if (first.hasNumber || first.filled == 0 || LooksLikePart(first.kinds, top.below)) return false;
    for (std::size_t c = 0; c < top.below.Columns(); ++c)
        if (top.below.MostlyNumbers(c) && KindAt(first.kinds, c) != CellKind::Empty) return true;
    return first.names > 0 && first.names * 2 >= first.filled;
}

// The rule before rows that look like parts were kept: a row without a number
// over a column of numbers, or of column names. Where it says header and
// IsHeader does not, the guess was close and the summary says so.
[[nodiscard]] bool WasHeaderByCountsAlone(const TopRows& top) {
    if (!top.first) return false;
    const FirstRow& first = *top.first;
    if (first.hasNumber || first.filled == 0) return false;
    for (std::size_t c = 0; c < top.below.Columns(); ++c)
        if (top.below.MostlyNumbers(c)) return true;
    return first.names > 0 && first.names * 2 >= first.filled;
}

// How many of the short lines at the top are a preamble: none unless a header
// row follows them (or one was chosen), and only those before the first that
// looks like a part or differs from the rows below by missing values only.
[[nodiscard]] std::size_t PreambleOf(const TopRows& top, bool headerChosen) {
    if (!headerChosen && !IsHeader(top)) return 0;
    std::size_t preamble = 0;
    while (preamble < top.before.size() && !LooksLikePart(top.before[preamble], top.below) &&
           !SameShape(top.before[preamble], top.below))
        ++preamble;
    return preamble;
}

}  // namespace

ImportPlan MakeImportPlan(std::string_view sample, bool whole,
                          const DelimitedTextOptions& options) {
    ImportPlan plan;
    plan.reading = DecideTextReading(sample, whole, options.encoding);
    std::string text;
    TextDecoder decoder(plan.reading);
    decoder.Feed(sample, text);
    if (whole) decoder.Finish(text);
    const SampleText sampleText{
        .text = text,
        .whole = whole || decoder.Ended(),
        .separator = ChosenSeparator(options.separator, text, whole || decoder.Ended())};
    plan.separator = sampleText.separator;

    std::size_t shortLines = 0;
    if (options.preamble == PreambleChoice::Auto) {
        shortLines = CountShortLines(sampleText);
        plan.preambleLines =
            PreambleOf(ReadTopRows(sampleText, shortLines), options.header == HeaderChoice::Yes);
        plan.shortLinesKept = shortLines - plan.preambleLines;
    }
    if (options.header == HeaderChoice::Auto) {
        const TopRows top = ReadTopRows(sampleText, plan.preambleLines);
        plan.headerRow = IsHeader(top);
        // Short lines kept at the top are said so already.
        plan.firstRowLooksLikePart =
            !plan.headerRow && plan.shortLinesKept == 0 && WasHeaderByCountsAlone(top);
    } else {
        plan.headerRow = options.header == HeaderChoice::Yes;
    }
    return plan;
}

}  // namespace tallovar
