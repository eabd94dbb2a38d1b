/*
 * Turns raw bytes of tab, comma or semicolon separated text into rows of cells: the bytes are
 * decoded, the separator is fixed or detected, the leading non-blank records that are too narrow
 * to belong to the table are counted as preamble, and the first table row is judged as a header or
 * not. Each of these judgements runs its own DelimitedRecordReader over the same decoded text, and
 * ReadRows then makes the final pass that hands every non-blank record past the preamble to a
 * callback. The reader yields one record per Next call, with fields that are views into the text
 * or into its scratch buffer, valid only until the next call. ReadDelimitedText collects rows up
 * to a limit. ImportDelimitedText builds every row in an arena before it changes the table.
 */
#include "core/DelimitedText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>

#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/RowArena.h"
#include "core/Text.h"

namespace tallovar {

namespace {

// How many lines the separator is judged on, and how many non-blank records
// the table's usual line and its header are judged on.
constexpr std::size_t kSeparatorSample = 100;
constexpr std::size_t kPreambleSample = 1000;
constexpr std::size_t kHeaderSample = 100;

[[nodiscard]] constexpr bool IsLineBreak(char ch) {
    return ch == '\r' || ch == '\n';
}

// Past the line break at text[i] (CR LF counts as one).
[[nodiscard]] std::size_t SkipLineBreak(std::string_view text, std::size_t i) {
    // The caller must pass an index below the text's size; for "a\r\nb" and i = 1 the result is 3,
    // the start of the next line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
    return i + 1;
}

// Plural(1, "row", "rows") gives "1 row", and a count of 0 takes the plural, as in "0 rows".
[[nodiscard]] std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A record with no fields at all, as an empty line yields, counts as blank as well.
[[nodiscard]] bool IsBlankRecord(std::span<const std::string_view> fields) {
    return std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return IsBlank(f); });
}

// A plain decimal number: sign, digits with one decimal point or comma, and an
// exponent; spaces around it allowed.
[[nodiscard]] bool IsNumber(std::string_view cell) {
    // Digits before and after the point are counted together, so "5." and ".5" pass but "." does
    // not; "-1,5e3" passes, while "1e" and "1.2.3" fail because not all of the text is used.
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
    // At least one digit in the mantissa; a sign on its own is rejected here.
    if (count == 0) return false;
    // An exponent marker must be followed by at least one digit, an optional sign between them.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// The column names parts lists and placement files commonly use, lower case,
// without spaces and punctuation.
[[nodiscard]] bool IsColumnName(std::string_view cell) {
    static const std::set<std::string, std::less<>> kNames = {"ref",
                                                              "refs",
                                                              "reference",
                                                              "references",
                                                              "refdes",
                                                              "designator",
                                                              "designators",
                                                              "part",
                                                              "parts",
                                                              "partnumber",
                                                              "qty",
                                                              "qnty",
                                                              "quantity",
                                                              "count",
                                                              "amount",
                                                              "value",
                                                              "val",
                                                              "values",
                                                              "footprint",
                                                              "package",
                                                              "pattern",
                                                              "case",
                                                              "description",
                                                              "desc",
                                                              "comment",
                                                              "comments",
                                                              "manufacturer",
                                                              "mfr",
                                                              "mfg",
                                                              "mpn",
                                                              "manufacturerpartnumber",
                                                              "manufacturerpart",
                                                              "supplier",
                                                              "supplierpartnumber",
                                                              "vendor",
                                                              "lcsc",
                                                              "digikey",
                                                              "mouser",
                                                              "datasheet",
                                                              "id",
                                                              "item",
                                                              "no",
                                                              "dnp",
                                                              "dnf",
                                                              "populate",
                                                              "fitted",
                                                              "posx",
                                                              "posy",
                                                              "midx",
                                                              "midy",
                                                              "rot",
                                                              "rotation",
                                                              "side",
                                                              "layer",
                                                              "name",
                                                              "type",
                                                              "price",
                                                              "unitprice",
                                                              "component",
                                                              "library",
                                                              "libref",
                                                              "symbol",
                                                              "tolerance",
                                                              "voltage",
                                                              "power",
                                                              "note",
                                                              "notes",
                                                              "link",
                                                              "url"};
    // The key keeps only ASCII letters, folded to lower case, and digits, so "Part Number" becomes
    // "partnumber" and "Qty." becomes "qty"; any byte of 0x80 or above rejects the cell.
    std::string key;
    for (const char ch : Trim(cell)) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) key.push_back(ch);
        if (ch >= 'A' && ch <= 'Z') key.push_back(AsciiLower(ch));
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
        // No name in the set has more than 32 characters, so a longer key stops the walk early and
        // cannot match.
        if (key.size() > 32) return false;
    }
    return kNames.contains(key);
}

// Reads records, leaving out blank ones, until fn returns false.
template <typename Fn>
void ForEachNonBlankRecord(DelimitedRecordReader& reader, Fn&& fn) {
    // The vector is reused for every record, so the span given to fn lasts only for that call.
    std::vector<std::string_view> fields;
    while (reader.Next(fields)) {
        if (IsBlankRecord(fields)) continue;
        if (!fn(std::span<const std::string_view>(fields))) return;
    }
}

// How many non-blank records come before the table: those before the first
// with at least half the fields of the usual record (empty ones at the end not
// counted).
[[nodiscard]] std::size_t CountPreamble(std::string_view text, char separator) {
    // Only the first kPreambleSample non-blank records are sampled, each by its count with empty
    // trailing fields left off.
    std::vector<std::size_t> counts;
    DelimitedRecordReader reader(text, separator);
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
        // The map is walked in ascending order and ties replace the best, so the larger count
        // wins: counts 2, 2, 5, 5 give a usual count of 5.
        if (times >= best) {  // a tie goes to the wider record
            usual = count;
            best = times;
        }
    }
    std::size_t start = 0;
    // With counts 1, 1, 5, 5, 5, 4 the usual count is 5; both 1-field records have 1 * 2 < 5, so 2
    // records are preamble. A record of the usual count always ends the loop, so some sampled
    // record stays outside the preamble.
    while (start < counts.size() && counts[start] * 2 < usual)
        ++start;
    return start;
}

// The table's first row is a header when it holds no number while a column
// below it mostly does, or when at least half of its cells are common column
// names.
[[nodiscard]] bool LooksLikeHeader(std::string_view text, char separator, std::size_t preamble) {
    // seen counts non-blank records in the same order as CountPreamble, so index == preamble is
    // the first table row.
    std::size_t seen = 0;
    bool firstHasNumber = false;
    std::size_t names = 0;
    std::size_t filled = 0;
    std::vector<std::size_t> numbers;  // per column, in the rows below
    std::vector<std::size_t> nonEmpty;
    DelimitedRecordReader reader(text, separator);
    ForEachNonBlankRecord(reader, [&](std::span<const std::string_view> fields) {
        const std::size_t index = seen++;
        if (index < preamble) return true;
        if (index == preamble) {
            for (const std::string_view cell : fields) {
                if (IsBlank(cell)) continue;
                ++filled;
                firstHasNumber = firstHasNumber || IsNumber(cell);
                names += IsColumnName(cell) ? 1 : 0;
            }
            return true;
        }
        // Rows wider than those before them grow the per-column tallies, so columns beyond the
        // first row's width are judged too.
        if (fields.size() > numbers.size()) {
            numbers.resize(fields.size());
            nonEmpty.resize(fields.size());
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (IsBlank(fields[c])) continue;
            ++nonEmpty[c];
            numbers[c] += IsNumber(fields[c]) ? 1 : 0;
        }
        // Continues until 100 rows below the candidate have been tallied.
        return index - preamble < kHeaderSample;
    });
    // A first row holding any number, or with only blank cells, is never a header.
    if (firstHasNumber || filled == 0) return false;
    for (std::size_t c = 0; c < numbers.size(); ++c) {
        // For "Ref, Value, Qty" over rows like "R1, 10k, 2", the third column is all numbers and
        // the first row has none, so it is a header.
        if (numbers[c] * 2 > nonEmpty[c]) return true;
    }
    // Otherwise names decide: 2 known names among 4 filled cells is enough, 1 among 3 is not.
    return names > 0 && names * 2 >= filled;
}

[[nodiscard]] char ChosenSeparator(SeparatorChoice choice, std::string_view text) {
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
    // Auto, and any value not listed above, falls through to detection.
    return DetectSeparator(text);
}

// The reader's whole run over decoded text; onRow returns false to stop.
template <typename Fn>
DelimitedTextSummary ReadRows(const DecodedText& decoded, const DelimitedTextOptions& options,
                              Fn&& onRow) {
    DelimitedTextSummary summary;
    summary.encoding = decoded.encoding;
    summary.byteOrderMark = decoded.byteOrderMark;
    summary.nulsReplaced = decoded.nulsReplaced;
    const std::string_view text = decoded.text;
    // The separator comes first because the preamble count and the header check both split records
    // with it.
    summary.separator = ChosenSeparator(options.separator, text);
    // With Keep no records are skipped, yet the header is still judged on the very first record.
    const std::size_t preamble =
        options.preamble == PreambleChoice::Keep ? 0 : CountPreamble(text, summary.separator);
    summary.preambleLines = preamble;
    summary.headerRow =
        options.header == HeaderChoice::Yes || (options.header == HeaderChoice::Auto &&
                                                LooksLikeHeader(text, summary.separator, preamble));

    DelimitedRecordReader reader(text, summary.separator);
    std::size_t seen = 0;
    ForEachNonBlankRecord(reader, [&](std::span<const std::string_view> fields) {
        // Skips exactly as many non-blank records as CountPreamble counted, since both walks leave
        // blank records out the same way.
        if (seen++ < preamble) return true;
        ++summary.rows;
        summary.columns = std::max(summary.columns, fields.size());
        // When onRow returns false the reading stops, and the rows count already includes the row
        // that stopped it.
        return onRow(fields);
    });
    // A header cannot be claimed for a table with no rows, even when the options asked for one.
    if (summary.rows == 0) summary.headerRow = false;
    // These counts come only from this final reader, so the earlier sampling passes do not add to
    // them.
    summary.joinedCells = reader.JoinedCells();
    summary.unclosedQuotes = reader.UnclosedQuotes();
    return summary;
}

}  // namespace

// ---- Summary --------------------------------------------------------------

const char* SeparatorName(char separator) {
    // Any other character, a tab included, is named as tab.
    switch (separator) {
        case ',':
            return "comma";
        case ';':
            return "semicolon";
        default:
            return "tab";
    }
}

std::string FormatImportSummary(const DelimitedTextSummary& summary) {
    std::string line = "Imported " + Plural(summary.rows, "row", "rows") + " and " +
                       Plural(summary.columns, "column", "columns") + " (" +
                       SeparatorName(summary.separator) + ", " + EncodingName(summary.encoding) +
                       ", " + (summary.headerRow ? "header row" : "no header row");
    // Each of the following notes is added only when its count is above zero.
    if (summary.preambleLines > 0)
        line +=
            ", " + Plural(summary.preambleLines, "preamble line", "preamble lines") + " left out";
    if (summary.joinedCells > 0)
        line += ", " + Plural(summary.joinedCells, "cell with a tab or line break joined",
                              "cells with a tab or line break joined");
    if (summary.unclosedQuotes > 0)
        line += ", " + Plural(summary.unclosedQuotes, "unclosed quote ended at its line's end",
                              "unclosed quotes ended at their line's end");
    if (summary.nulsReplaced > 0)
        line += ", " +
                Plural(summary.nulsReplaced, "NUL replaced by a space", "NULs replaced by spaces");
    return line + ")";
}

// ---- Separator and fields ---------------------------------------------------

char DetectSeparator(std::string_view text) {
    // A text where no line splits into more than one field keeps the tab default.
    char best = '\t';
    std::size_t bestLines = 0;
    for (const char separator : {'\t', ',', ';'}) {
        std::map<std::size_t, std::size_t> frequency;
        DelimitedRecordReader reader(text, separator);
        std::vector<std::string_view> fields;
        // Blank lines are counted among the sampled records here, and a quoted field spanning
        // lines makes one record.
        for (std::size_t n = 0; n < kSeparatorSample && reader.Next(fields); ++n) {
            if (fields.size() > 1) ++frequency[fields.size()];
        }
        for (const auto& [count, lines] : frequency) {
            // A separator wins with the largest number of lines sharing one field count; ten lines
            // of three comma-separated fields beat semicolon, which gives one field each and is
            // never tallied. The strict comparison gives a tie to the earlier of tab, comma,
            // semicolon.
            if (lines > bestLines) {
                best = separator;
                bestLines = lines;
            }
        }
    }
    return best;
}

DelimitedRecordReader::DelimitedRecordReader(std::string_view text, char separator)
    : text_(text), separator_(separator) {}

DelimitedRecordReader::Piece DelimitedRecordReader::Rewrite(std::size_t begin, std::size_t end,
                                                            bool unquote) {
    // The piece records an offset rather than a view because scratch_ may reallocate while later
    // fields are appended; Next turns pieces into views only once the record is complete.
    const std::size_t start = scratch_.size();
    for (std::size_t i = begin; i < end; ++i) {
        const char ch = text_[i];
        // Tab, LF, CR and a CR LF pair each become one space, so the cell stays on one line of one
        // column.
        if (ch == '\t' || ch == '\n') {
            scratch_.push_back(' ');
        } else if (ch == '\r') {
            scratch_.push_back(' ');
            if (i + 1 < end && text_[i + 1] == '\n') ++i;
        } else {
            scratch_.push_back(ch);
            // Inside a closed quoted field a lone quote would have ended it, so every quote here
            // is the first of a pair and its partner is dropped.
            if (unquote && ch == '"') ++i;  // the second of ""
        }
    }
    return Piece{.begin = start, .length = scratch_.size() - start, .inScratch = true};
}

std::size_t DelimitedRecordReader::ReadPlain(std::size_t at) {
    const std::size_t n = text_.size();
    std::size_t i = at;
    bool hasTab = false;
    for (; i < n; ++i) {
        const char ch = text_[i];
        // With a tab separator the loop stops at the tab, so a tab inside a plain field is
        // possible only with comma or semicolon.
        if (ch == separator_ || IsLineBreak(ch)) break;
        hasTab = hasTab || ch == '\t';
    }
    if (hasTab) {
        ++joinedCells_;
        pieces_.push_back(Rewrite(at, i, false));
    } else {
        pieces_.push_back(Piece{.begin = at, .length = i - at});
    }
    return i;
}

std::size_t DelimitedRecordReader::ReadQuoted(std::size_t at) {
    const std::size_t n = text_.size();
    std::size_t i = at + 1;
    bool doubled = false;
    bool joined = false;
    std::size_t breaks = 0;
    for (;; ++i) {
        // Scans ahead to the next quote, tab or line break; the characters in between need no
        // rewriting.
        while (i < n && text_[i] != '"' && text_[i] != '\t' && !IsLineBreak(text_[i]))
            ++i;
        if (i >= n) break;
        const char ch = text_[i];
        if (ch == '"') {
            // A doubled quote is kept as data and forces the rewrite below.
            if (i + 1 < n && text_[i + 1] == '"') {
                doubled = true;
                ++i;
                continue;
            }
            break;
        }
        joined = true;
        if (ch == '\t') continue;
        // Line breaks inside the quotes are counted, CR LF once, so lines_ can follow physical
        // lines.
        ++breaks;
        if (ch == '\r' && i + 1 < n && text_[i + 1] == '\n') ++i;
    }

    if (i >= n) {
        // No quote closes it before the end of the text: the field is the
        // rest of its line as written, and the next line starts a new record.
        ++unclosedQuotes_;
        // The field runs from after the opening quote to its line's end, separators and quotes
        // included, and its embedded line breaks are not added to lines_.
        std::size_t end = at + 1;
        bool hasTab = false;
        while (end < n && !IsLineBreak(text_[end])) {
            hasTab = hasTab || text_[end] == '\t';
            ++end;
        }
        if (hasTab) {
            ++joinedCells_;
            pieces_.push_back(Rewrite(at + 1, end, false));
        } else {
            pieces_.push_back(Piece{.begin = at + 1, .length = end - at - 1});
        }
        return end;
    }

    // Only a closed field adds its inner line breaks, since the record then really ends on a later
    // line.
    lines_ += breaks;
    const std::size_t close = i;
    // Text after the closing quote, up to the separator, is kept as written.
    std::size_t end = close + 1;
    while (end < n && text_[end] != separator_ && !IsLineBreak(text_[end])) {
        joined = joined || text_[end] == '\t';
        ++end;
    }
    if (joined) ++joinedCells_;
    // Fast path: nothing to unquote, join or append, so the field is a view between the quotes.
    if (!doubled && !joined && end == close + 1) {
        pieces_.push_back(Piece{.begin = at + 1, .length = close - at - 1});
        return end;
    }
    // For "ab""c"d the quoted part gives ab"c and the tail gives d; the two Rewrite calls fill
    // scratch_ back to back, so adding the lengths gives one piece reading ab"cd.
    Piece piece = Rewrite(at + 1, close, true);
    piece.length += Rewrite(close + 1, end, false).length;
    pieces_.push_back(piece);
    return end;
}

bool DelimitedRecordReader::Next(std::vector<std::string_view>& fields) {
    fields.clear();
    pieces_.clear();
    scratch_.clear();
    const std::size_t n = text_.size();
    // A text that ends in a line break yields no extra empty record after it.
    if (pos_ >= n) return false;
    ++lines_;
    std::size_t i = pos_;
    // A line that starts with a line break is a record with no fields.
    if (!IsLineBreak(text_[i])) {
        for (;;) {
            i = text_[i] == '"' ? ReadQuoted(i) : ReadPlain(i);
            // For "a,\n" the loop continues after the comma and ReadPlain reads an empty field up
            // to the line break, so a trailing empty field is kept there as well.
            if (i < n && text_[i] == separator_) {
                ++i;
                if (i < n) continue;
                pieces_.push_back(Piece{.begin = i, .length = 0});  // "a," ends with an empty field
            }
            break;
        }
    }
    // A CR LF pair is passed as one break, so it never makes an empty record between its two
    // characters.
    pos_ = i < n ? SkipLineBreak(text_, i) : n;
    fields.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
        const std::string_view source = piece.inScratch ? std::string_view(scratch_) : text_;
        fields.push_back(source.substr(piece.begin, piece.length));
    }
    return true;
}

std::size_t CountFieldsTrimmed(std::span<const std::string_view> fields) {
    std::size_t count = fields.size();
    // {"a", "", "b", "", ""} counts as 3; a field holding only spaces is not empty and still
    // counts.
    while (count > 0 && fields[count - 1].empty())
        --count;
    return count;
}

// ---- The whole reader -------------------------------------------------------

DelimitedTextResult ReadDelimitedText(std::string bytes, const DelimitedTextOptions& options,
                                      std::size_t rowLimit) {
    const DecodedText decoded = DecodeText(std::move(bytes), options.encoding);
    DelimitedTextResult result;
    // A zero limit returns an empty result with a default summary, and no reading pass is made.
    if (rowLimit == 0) return result;
    result.summary = ReadRows(decoded, options, [&](std::span<const std::string_view> fields) {
        result.rows.emplace_back(fields.begin(), fields.end());
        // Reading stops once the limit is reached, and the result is then marked incomplete.
        if (result.rows.size() < rowLimit) return true;
        result.complete = false;
        return false;
    });
    return result;
}

DelimitedTextSummary ForEachDelimitedRow(
    const DecodedText& decoded, const DelimitedTextOptions& options,
    const std::function<void(std::span<const std::string_view>)>& onRow) {
    // Every row is given to onRow, as this callback never asks to stop; each span lasts only for
    // its call.
    return ReadRows(decoded, options, [&](std::span<const std::string_view> fields) {
        onRow(fields);
        return true;
    });
}

// ---- Into the table -----------------------------------------------------------

std::optional<std::string> ImportDelimitedText(CellTable& table, int& lastCol, std::string bytes,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    // The rows are built beside the table and put in at the end, so an import
    // that cannot be held leaves the table as it was.
    constexpr std::size_t kMostRows = static_cast<std::size_t>(INT_MAX) - 1;
    // The rows go into the arena during the read, so the decoded text can go at the end of the
    // inner block, before the table is touched.
    RowList rows;
    RowArena::Hold arena = RowArena::Create();
    {
        const DecodedText decoded = DecodeText(std::move(bytes), options.encoding);
        summary = ReadRows(decoded, options, [&](std::span<const std::string_view> fields) {
            // The table's row count is an int that includes row 0, so one row below INT_MAX is the
            // most data rows it can take.
            if (rows.size() >= kMostRows)
                throw ETooLarge("The text has too many rows for the table");
            rows.emplace_back().AssignInArena(fields, fields.size(), *arena);
            return true;
        });
    }
    // Returns before ClearGrid, so a text with no non-blank rows leaves the table unchanged.
    if (rows.empty()) return "No rows to import";
    // Checked before clearing too, so that this failure also leaves the table as it was.
    if (summary.columns > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("A row of the text has too many cells for the table");

    ClearGrid(table, lastCol);
    const int widest = static_cast<int>(summary.columns);
    // The column count only grows here; a table already wider keeps its extra columns.
    if (widest > table.ColCount()) table.SetColCount(widest);
    table.ReplaceDataRows(std::move(rows));
    lastCol = widest;
    table.SetFirstRowIsHeader(summary.headerRow);
    return std::nullopt;
}

}  // namespace tallovar
