#include "core/text/DelimitedText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>

#include "core/io/FileIO.h"
#include "core/table/Errors.h"
#include "core/table/RowArena.h"
#include "core/text/Text.h"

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

// Byte classes for the scanning loops: one table look-up a byte instead of
// four comparisons.
[[nodiscard]] constexpr DelimitedRecordReader::ByteSet MakeByteSet(
    std::initializer_list<char> bytes) {
    DelimitedRecordReader::ByteSet set{};
    for (const char ch : bytes)
        set[static_cast<unsigned char>(ch)] = true;
    return set;
}

// What stops a quoted field's scan, and an unquoted field's for each separator.
constexpr DelimitedRecordReader::ByteSet kQuotedStops = MakeByteSet({'"', '\t', '\r', '\n'});

[[nodiscard]] constexpr bool In(const DelimitedRecordReader::ByteSet& set, char ch) {
    return set[static_cast<unsigned char>(ch)];
}

// The first byte at or after i that is in stops, or the text's size. Every
// stop must be the byte special or a byte below 0x0E (tab, LF, CR): eight
// bytes at a time are skipped while none of them can be one. On the quoted
// 1,000,000-line list this took the import's CPU time from about 0.4 s to
// 0.16 s (bench/README.md).
[[nodiscard]] std::size_t FindStop(std::string_view text, std::size_t i,
                                   const DelimitedRecordReader::ByteSet& stops, char special) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t specials = kOnes * static_cast<unsigned char>(special);
    const std::size_t n = text.size();
    for (;;) {
        while (i + 8 <= n) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            const std::uint64_t below = (word - kOnes * 0x0E) & ~word & kHigh;
            const std::uint64_t same = word ^ specials;
            const std::uint64_t equal = (same - kOnes) & ~same & kHigh;
            if ((below | equal) != 0) break;
            i += 8;
        }
        const std::size_t limit = std::min(n, i + 8);
        for (; i < limit; ++i) {
            if (In(stops, text[i])) return i;
        }
        if (i >= n) return n;
    }
}

// Past the line break at text[i] (CR LF counts as one).
[[nodiscard]] std::size_t SkipLineBreak(std::string_view text, std::size_t i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
    return i + 1;
}

[[nodiscard]] std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

[[nodiscard]] bool IsBlankRecord(std::span<const std::string_view> fields) {
    return std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return IsBlank(f); });
}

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

// How many non-blank records come before the table: those before the first
// with at least half the fields of the usual record (empty ones at the end not
// counted).
[[nodiscard]] std::size_t CountPreamble(std::string_view text, bool whole, char separator) {
    std::vector<std::size_t> counts;
    DelimitedRecordReader reader(text, separator, whole);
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

// The table's first row is a header when it holds no number while a column
// below it mostly does, or when at least half of its cells are common column
// names.
[[nodiscard]] bool LooksLikeHeader(std::string_view text, bool whole, char separator,
                                   std::size_t preamble) {
    std::size_t seen = 0;
    bool firstHasNumber = false;
    std::size_t names = 0;
    std::size_t filled = 0;
    std::vector<std::size_t> numbers;  // per column, in the rows below
    std::vector<std::size_t> nonEmpty;
    DelimitedRecordReader reader(text, separator, whole);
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
        if (fields.size() > numbers.size()) {
            numbers.resize(fields.size());
            nonEmpty.resize(fields.size());
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (IsBlank(fields[c])) continue;
            ++nonEmpty[c];
            numbers[c] += IsNumber(fields[c]) ? 1 : 0;
        }
        return index - preamble < kHeaderSample;
    });
    if (firstHasNumber || filled == 0) return false;
    for (std::size_t c = 0; c < numbers.size(); ++c) {
        if (numbers[c] * 2 > nonEmpty[c]) return true;
    }
    return names > 0 && names * 2 >= filled;
}

[[nodiscard]] char SeparatorIn(std::string_view text, bool whole) {
    char best = '\t';
    std::size_t bestLines = 0;
    for (const char separator : {'\t', ',', ';'}) {
        std::map<std::size_t, std::size_t> frequency;
        DelimitedRecordReader reader(text, separator, whole);
        std::vector<std::string_view> fields;
        for (std::size_t n = 0; n < kSeparatorSample && reader.Next(fields); ++n) {
            if (fields.size() > 1) ++frequency[fields.size()];
        }
        for (const auto& [count, lines] : frequency) {
            if (lines > bestLines) {
                best = separator;
                bestLines = lines;
            }
        }
    }
    return best;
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
    return SeparatorIn(text, whole);
}

// The separator, preamble and header are judged on the text's start, so that
// a text read in pieces gives the same result as the text read whole.
constexpr std::size_t kSampleBytes = std::size_t{4} << 20;
// How much text a file's reader gathers before it cuts records from it.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Reads the rows of a text that arrives in pieces (or whole), leaving out
// blank lines and the preamble, and hands every row to onRow until it returns
// false.
class RowPump {
  public:
    using OnRow = std::function<bool(std::span<const std::string_view>)>;
    RowPump(const DelimitedTextOptions& options, OnRow onRow)
        : options_(options), onRow_(std::move(onRow)) {}

    // text: what a previous call did not take, followed by the text that has
    // arrived since. Returns how many bytes of it were taken (to be dropped
    // before the next call); nothing while it waits for more text.
    std::size_t Pump(std::string_view text, bool whole) {
        if (stopped_) return text.size();
        if (!whole && text.size() < wanted_) return 0;
        if (!reader_) {
            Plan(text.substr(0, kSampleBytes), whole && text.size() <= kSampleBytes);
            reader_.emplace(text, summary_.separator, whole);
        } else {
            reader_->Resume(text, whole);
        }
        while (reader_->Next(fields_)) {
            if (IsBlankRecord(fields_)) continue;
            if (seen_++ < summary_.preambleLines) continue;
            ++summary_.rows;
            summary_.columns = std::max(summary_.columns, fields_.size());
            if (!onRow_(fields_)) {
                stopped_ = true;
                break;
            }
        }
        const std::size_t used = reader_->Consumed();
        // A record that goes on past the text is read again from its start
        // next time: with twice the text by then, the rereading stays linear.
        wanted_ = std::max(kChunkBytes, 2 * (text.size() - used));
        return used;
    }

    [[nodiscard]] DelimitedTextSummary Summary() const {
        DelimitedTextSummary summary = summary_;
        if (reader_) {
            summary.joinedCells = reader_->JoinedCells();
            summary.unclosedQuotes = reader_->UnclosedQuotes();
        }
        if (summary.rows == 0) summary.headerRow = false;
        return summary;
    }

  private:
    void Plan(std::string_view sample, bool whole) {
        summary_.separator = ChosenSeparator(options_.separator, sample, whole);
        if (options_.preamble == PreambleChoice::Auto)
            summary_.preambleLines = CountPreamble(sample, whole, summary_.separator);
        summary_.headerRow =
            options_.header == HeaderChoice::Yes ||
            (options_.header == HeaderChoice::Auto &&
             LooksLikeHeader(sample, whole, summary_.separator, summary_.preambleLines));
    }

    DelimitedTextOptions options_;
    OnRow onRow_;
    DelimitedTextSummary summary_;
    std::optional<DelimitedRecordReader> reader_;
    std::vector<std::string_view> fields_;
    std::size_t wanted_ = kSampleBytes;
    std::size_t seen_ = 0;  // non-blank records, the preamble included
    bool stopped_ = false;
};

DelimitedTextSummary ReadRows(const DecodedText& decoded, const DelimitedTextOptions& options,
                              RowPump::OnRow onRow) {
    RowPump pump(options, std::move(onRow));
    (void)pump.Pump(decoded.text, true);
    DelimitedTextSummary summary = pump.Summary();
    summary.encoding = decoded.encoding;
    summary.byteOrderMark = decoded.byteOrderMark;
    summary.nulsReplaced = decoded.nulsReplaced;
    return summary;
}

constexpr std::size_t kMostRows = static_cast<std::size_t>(INT_MAX) - 1;

// Rows for the table, built beside it.
struct TableRows {
    RowList rows;
    RowArena::Hold arena = RowArena::Create();

    bool Add(std::span<const std::string_view> fields) {
        if (rows.size() >= kMostRows) throw ETooLarge("The text has too many rows for the table");
        rows.emplace_back().AssignInArena(fields, fields.size(), *arena);
        return true;
    }
};

// Puts the rows in place of the table's, as Paste does.
std::optional<std::string> Install(CellTable& table, TableRows loaded,
                                   const DelimitedTextSummary& summary) {
    if (loaded.rows.empty()) return "No rows to import";
    if (summary.columns > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("A row of the text has too many cells for the table");
    ClearGrid(table);
    const int widest = static_cast<int>(summary.columns);
    if (widest > table.ColCount()) table.SetColCount(widest);
    table.ReplaceDataRows(std::move(loaded.rows));
    table.SetLastCol(widest);
    table.SetFirstRowIsHeader(summary.headerRow);
    return std::nullopt;
}

}  // namespace

// ---- Summary --------------------------------------------------------------

const char* SeparatorName(char separator) {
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
    return SeparatorIn(text, true);
}

DelimitedRecordReader::DelimitedRecordReader(std::string_view text, char separator,
                                             bool textIsWhole)
    : text_(text),
      separator_(separator),
      whole_(textIsWhole),
      plainStops_(MakeByteSet({separator, '\t', '\r', '\n'})) {}

DelimitedRecordReader::Piece DelimitedRecordReader::Rewrite(std::size_t begin, std::size_t end,
                                                            bool unquote) {
    const std::size_t start = scratch_.size();
    for (std::size_t i = begin; i < end; ++i) {
        const char ch = text_[i];
        if (ch == '\t' || ch == '\n') {
            scratch_.push_back(' ');
        } else if (ch == '\r') {
            scratch_.push_back(' ');
            if (i + 1 < end && text_[i + 1] == '\n') ++i;
        } else {
            scratch_.push_back(ch);
            if (unquote && ch == '"') ++i;  // the second of ""
        }
    }
    return Piece{.begin = start, .length = scratch_.size() - start, .inScratch = true};
}

std::size_t DelimitedRecordReader::ReadPlain(std::size_t at) {
    const std::size_t n = text_.size();
    const ByteSet& stops = plainStops_;
    std::size_t i = at;
    bool hasTab = false;
    for (;; ++i) {
        i = FindStop(text_, i, stops, separator_);
        if (i >= n || text_[i] != '\t' || separator_ == '\t') break;
        hasTab = true;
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
    for (;; ++i) {
        i = FindStop(text_, i, kQuotedStops, '"');
        if (i >= n) break;
        const char ch = text_[i];
        if (ch == '"') {
            if (i + 1 < n && text_[i + 1] == '"') {
                doubled = true;
                ++i;
                continue;
            }
            break;
        }
        joined = true;  // a tab or a line break, each to become a space
    }

    if (i >= n && !whole_) return n;  // the closing quote may be in the text to come
    if (i >= n) {
        // No quote closes it before the end of the text: the field is the
        // rest of its line as written, and the next line starts a new record.
        ++unclosedQuotes_;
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

    const std::size_t close = i;
    // Text after the closing quote, up to the separator, is kept as written.
    std::size_t end = close + 1;
    while (end < n && text_[end] != separator_ && !IsLineBreak(text_[end])) {
        joined = joined || text_[end] == '\t';
        ++end;
    }
    if (joined) ++joinedCells_;
    if (!doubled && !joined && end == close + 1) {
        pieces_.push_back(Piece{.begin = at + 1, .length = close - at - 1});
        return end;
    }
    Piece piece = Rewrite(at + 1, close, true);
    piece.length += Rewrite(close + 1, end, false).length;
    pieces_.push_back(piece);
    return end;
}

void DelimitedRecordReader::Resume(std::string_view text, bool textIsWhole) {
    text_ = text;
    whole_ = textIsWhole;
    pos_ = 0;
}

bool DelimitedRecordReader::Next(std::vector<std::string_view>& fields) {
    fields.clear();
    pieces_.clear();
    scratch_.clear();
    const std::size_t n = text_.size();
    if (pos_ >= n) return false;
    // Counts taken back when the record turns out to go on past the text.
    const std::size_t joined = joinedCells_;
    const std::size_t unclosed = unclosedQuotes_;
    std::size_t i = pos_;
    if (!IsLineBreak(text_[i])) {
        for (;;) {
            i = text_[i] == '"' ? ReadQuoted(i) : ReadPlain(i);
            if (i < n && text_[i] == separator_) {
                ++i;
                if (i < n) continue;
                pieces_.push_back(Piece{.begin = i, .length = 0});  // "a," ends with an empty field
            }
            break;
        }
    }
    // Only a line break seen whole ends a record in a text that goes on (a
    // CR may be the first half of CR LF).
    if (!whole_ && (i >= n || (text_[i] == '\r' && i + 1 >= n))) {
        joinedCells_ = joined;
        unclosedQuotes_ = unclosed;
        pieces_.clear();
        return false;
    }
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
    while (count > 0 && fields[count - 1].empty())
        --count;
    return count;
}

// ---- The whole reader -------------------------------------------------------

DelimitedTextResult ReadDelimitedText(std::string bytes, const DelimitedTextOptions& options,
                                      std::size_t rowLimit) {
    const DecodedText decoded = DecodeText(std::move(bytes), options.encoding);
    DelimitedTextResult result;
    result.summary = ReadRows(decoded, options, [&](std::span<const std::string_view> fields) {
        if (result.rows.size() >= rowLimit) {
            result.complete = false;
            return false;
        }
        result.rows.emplace_back(fields.begin(), fields.end());
        return true;
    });
    // The row that found the limit full was counted but not kept.
    if (!result.complete) {
        result.summary.rows = result.rows.size();
        result.summary.columns = 0;
        for (const auto& row : result.rows)
            result.summary.columns = std::max(result.summary.columns, row.size());
    }
    return result;
}

DelimitedTextSummary ForEachDelimitedRow(
    const DecodedText& decoded, const DelimitedTextOptions& options,
    const std::function<void(std::span<const std::string_view>)>& onRow) {
    return ReadRows(decoded, options, [&](std::span<const std::string_view> fields) {
        onRow(fields);
        return true;
    });
}

// ---- Into the table -----------------------------------------------------------

std::optional<std::string> ImportDelimitedText(CellTable& table, std::string bytes,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    TableRows loaded;
    {
        const DecodedText decoded = DecodeText(std::move(bytes), options.encoding);
        summary = ReadRows(decoded, options, [&](std::span<const std::string_view> fields) {
            return loaded.Add(fields);
        });
    }
    return Install(table, std::move(loaded), summary);
}

std::optional<std::string> ImportDelimitedFile(CellTable& table, const std::string& path,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    const InputFile file(path);
    // Only a regular file can be read a second time, should its bytes turn
    // out not to be UTF-8 part-way; anything else is read whole first.
    if (!file.RegularSize()) {
        std::string bytes;
        file.ReadBlocks(0, InputFile::kToTheEnd, [&](std::string_view block) {
            bytes.append(block);
            return true;
        });
        return ImportDelimitedText(table, std::move(bytes), options, summary);
    }

    EncodingChoice choice = options.encoding;
    for (;;) {
        TextDecoder decoder(choice);
        TableRows loaded;
        RowPump pump(options,
                     [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
        std::string text;
        bool decoded = true;
        file.ReadBlocks(0, InputFile::kToTheEnd, [&](std::string_view block) {
            decoded = decoder.Feed(block, text);
            if (decoded) text.erase(0, pump.Pump(text, false));
            return decoded;
        });
        decoded = decoded && decoder.Finish(text);
        if (!decoded) {
            // Not UTF-8 after all (only Auto finds that): the bytes are
            // Windows-1252, read again from the start.
            choice = EncodingChoice::Windows1252;
            continue;
        }
        (void)pump.Pump(text, true);
        text = std::string();
        summary = pump.Summary();
        summary.encoding = decoder.Encoding();
        summary.byteOrderMark = decoder.ByteOrderMark();
        summary.nulsReplaced = decoder.NulsReplaced();
        return Install(table, std::move(loaded), summary);
    }
}

}  // namespace tallovar
