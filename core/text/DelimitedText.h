#pragma once
// Delimited text as spreadsheets and BOM exports write it: tab, comma or
// semicolon separated, quoted the usual way, in UTF-8, UTF-16 or
// Windows-1252, perhaps with a few preamble lines and a header row before the
// table. The reader works on file bytes and on clipboard text alike, says in a
// summary what it found and what it changed, and never fails on odd input: it
// reads what is there, in time linear in the text's length.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellTable.h"

namespace tallovar {

enum class SeparatorChoice { Auto, Tab, Comma, Semicolon };
enum class EncodingChoice { Auto, Utf8, Utf16, Windows1252 };
enum class HeaderChoice { Auto, Yes, No };
enum class PreambleChoice { Auto, Keep };

// What the text turned out to be encoded in.
enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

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

struct DelimitedTextSummary {
    char separator = '\t';  // '\t', ',' or ';'
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;      // the text started with one (never kept)
    bool headerRow = false;          // row 1 holds the column names
    std::size_t preambleLines = 0;   // lines before the table, left out
    std::size_t joinedCells = 0;     // cells whose tab, CR or LF became a space
    std::size_t unclosedQuotes = 0;  // quoted fields ended at the end of their line
    std::size_t nulsReplaced = 0;    // NUL characters that became spaces
    std::size_t rows = 0;            // rows read, the header row included
    std::size_t columns = 0;         // the most cells on a row
};

// The one summary line, e.g. "Imported 143 rows and 34 columns (comma, UTF-8,
// header row, 5 preamble lines left out, 1 cell with a tab or line break
// joined)". Counts that are zero are not mentioned.
[[nodiscard]] std::string FormatImportSummary(const DelimitedTextSummary& summary);

// "tab", "comma", "semicolon"; "UTF-8", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
[[nodiscard]] const char* SeparatorName(char separator);
[[nodiscard]] const char* EncodingName(TextEncoding encoding);

// ---- Step 1: bytes to UTF-8 text -------------------------------------------

struct DecodedText {
    std::string text;  // UTF-8, without the byte-order mark, NULs made spaces
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    std::size_t nulsReplaced = 0;
};

// With Auto: a byte-order mark decides (UTF-8, UTF-16 LE or BE); without one,
// text whose first kilobyte has a NUL in every other byte is UTF-16 (the NULs'
// side tells LE from BE); then valid UTF-8 stays UTF-8 and anything else is
// read as Windows-1252. A chosen encoding still drops its own byte-order mark.
// A last odd byte of UTF-16 and unpaired surrogates become U+FFFD. Takes the
// bytes by value so that UTF-8 text is cleaned in place, without a copy.
[[nodiscard]] DecodedText DecodeText(std::string bytes,
                                     EncodingChoice choice = EncodingChoice::Auto);

// Decodes bytes that arrive in blocks as DecodeText decodes them whole, for
// reading a large file without holding its bytes.
class TextDecoder {
  public:
    explicit TextDecoder(EncodingChoice choice) : choice_(choice) {}

    // Appends the UTF-8 text of the block (and of bytes earlier blocks left
    // pending) to out. Returns false when, with Auto, the bytes turn out not
    // to be UTF-8: they are Windows-1252 then, and must be decoded again from
    // the start with that choice.
    [[nodiscard]] bool Feed(std::string_view block, std::string& out);
    // The bytes ended: appends what was pending. Returns false as Feed does.
    [[nodiscard]] bool Finish(std::string& out);

    [[nodiscard]] TextEncoding Encoding() const { return encoding_; }
    [[nodiscard]] bool ByteOrderMark() const { return byteOrderMark_; }
    [[nodiscard]] std::size_t NulsReplaced() const { return nulsReplaced_; }

  private:
    bool Decode(std::string_view bytes, bool last, std::string& out);

    EncodingChoice choice_;
    bool decided_ = false;
    bool repair_ = false;  // UTF-8 that was chosen or marked: bad bytes become U+FFFD
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool byteOrderMark_ = false;
    std::size_t nulsReplaced_ = 0;
    std::string pending_;  // bytes not decoded yet: the start, or a split character
};

// ---- Step 2: separator and fields ------------------------------------------

// The separator that gives the most lines with the same field count above one
// over the start of the text (quotes respected); tab when none does.
[[nodiscard]] char DetectSeparator(std::string_view text);

// Cuts UTF-8 text into records at the separator (any byte but '"', CR and
// LF; tab, comma or semicolon in practice), quotes respected: a field that
// starts with '"' runs to its closing quote, "" inside it is one quote, and
// separators and line breaks inside it belong to the field. A tab, CR, LF or CR LF inside a
// field becomes one space (a cell cannot carry them); a quote that is never
// closed before the end of the text ends its field at the end of its line.
// Blank lines give a record with no field. Runs in linear time overall.
class DelimitedRecordReader {
  public:
    // A text that is not whole is the start of a longer one: Next then stops
    // before a record that may go on past its end, and Resume goes on with
    // more text.
    DelimitedRecordReader(std::string_view text, char separator, bool textIsWhole = true);

    // The next record's fields, views valid until the next call; false at the
    // end of the text (or, in a text that is not whole, before a record that
    // may go on past its end). A record holds at least one field unless its
    // line is empty.
    bool Next(std::vector<std::string_view>& fields);

    // The bytes of the text the records read so far took.
    [[nodiscard]] std::size_t Consumed() const { return pos_; }
    // Goes on with text that starts where Consumed() ended in the previous
    // one. For the linear time, the text should have grown (doubled, say)
    // when Next stopped before a record that went on.
    void Resume(std::string_view text, bool textIsWhole);

    // Bytes that stop a scan: the separator, tab, CR, LF.
    using ByteSet = std::array<bool, 256>;

    [[nodiscard]] std::size_t JoinedCells() const { return joinedCells_; }
    [[nodiscard]] std::size_t UnclosedQuotes() const { return unclosedQuotes_; }

  private:
    // Where a field's text lies: in the text, or rewritten into scratch_.
    struct Piece {
        std::size_t begin = 0;
        std::size_t length = 0;
        bool inScratch = false;
    };
    [[nodiscard]] std::size_t ReadQuoted(std::size_t at);
    [[nodiscard]] std::size_t ReadPlain(std::size_t at);
    // Copies text_[begin, end) to scratch_, every tab, CR, LF or CR LF made one
    // space, "" made " when unquoting; returns the piece.
    Piece Rewrite(std::size_t begin, std::size_t end, bool unquote);

    std::string_view text_;
    char separator_;
    bool whole_;
    ByteSet plainStops_;
    std::size_t pos_ = 0;
    std::size_t joinedCells_ = 0;
    std::size_t unclosedQuotes_ = 0;
    std::string scratch_;
    std::vector<Piece> pieces_;
};

// The number of fields of a record without the empty ones at its end.
[[nodiscard]] std::size_t CountFieldsTrimmed(std::span<const std::string_view> fields);

// ---- The whole reader -------------------------------------------------------

struct DelimitedTextResult {
    std::vector<std::vector<std::string>> rows;  // UTF-8 cells, uneven rows kept
    DelimitedTextSummary summary;
    bool complete = true;  // false when rowLimit stopped the read early
};

// Decodes, detects, skips preamble and blank lines, and returns the rows. With
// a rowLimit only that many rows are kept (for a preview); the summary then
// counts those rows only.
[[nodiscard]] DelimitedTextResult ReadDelimitedText(std::string bytes,
                                                    const DelimitedTextOptions& options,
                                                    std::size_t rowLimit = SIZE_MAX);

// As ReadDelimitedText on already decoded text (the summary's encoding fields
// stay as given in decoded), handing every row to onRow instead of keeping it.
// For the large reads that build their own storage.
[[nodiscard]] DelimitedTextSummary ForEachDelimitedRow(
    const DecodedText& decoded, const DelimitedTextOptions& options,
    const std::function<void(std::span<const std::string_view>)>& onRow);

// ---- Into the table ----------------------------------------------------------

// Replaces the table with the rows read from bytes as Paste does: ClearGrid,
// ColCount grows to the widest row, LastCol becomes its cell count, data row 1
// on holds the rows, and the header flag is set from what was found (or as
// chosen). Returns "No rows to import" when the text holds no row; a refused
// or failed import (ETooLarge, std::bad_alloc) changes nothing. The summary is
// filled in whenever it returns.
[[nodiscard]] std::optional<std::string> ImportDelimitedText(CellTable& table, std::string bytes,
                                                             const DelimitedTextOptions& options,
                                                             DelimitedTextSummary& summary);

// As ImportDelimitedText on the file's bytes, read in blocks so that a large
// file's bytes are never all held at once (peak memory about the table's).
// Throws EFOpenError when the file cannot be read.
[[nodiscard]] std::optional<std::string> ImportDelimitedFile(CellTable& table,
                                                             const std::string& path,
                                                             const DelimitedTextOptions& options,
                                                             DelimitedTextSummary& summary);

// Files are read whole for ReadDelimitedText with ReadWholeFileBytes
// (core/io/FileIO.h).

}  // namespace tallovar
