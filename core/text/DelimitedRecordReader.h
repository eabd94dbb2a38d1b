#pragma once
// Delimited text cut into records: tab, comma or semicolon separated, quoted
// the usual way, as spreadsheets and BOM exports write it. The reader works
// on UTF-8 text, whole or arriving in pieces, never fails on odd input and
// runs in time linear in the text's length.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

// "tab", "comma", "semicolon".
[[nodiscard]] const char* SeparatorName(char separator);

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
    // Of a text that is not whole: the text to come starts a line, so a CR at
    // the end of this one is a whole line break, until the next Resume. A
    // record that ends at the end of the text then ends there as it would in
    // the whole text.
    void EndsAtLineStart() { endsAtLineStart_ = true; }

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
    bool endsAtLineStart_ = false;
    ByteSet plainStops_;
    std::size_t pos_ = 0;
    std::size_t joinedCells_ = 0;
    std::size_t unclosedQuotes_ = 0;
    std::string scratch_;
    std::vector<Piece> pieces_;
};

// The number of fields of a record without the empty ones at its end.
[[nodiscard]] std::size_t CountFieldsTrimmed(std::span<const std::string_view> fields);

// Whether every field of the record is blank (a blank line is such a record).
[[nodiscard]] bool IsBlankRecord(std::span<const std::string_view> fields);

// The separator that gives the most lines with the same field count above one
// over the first lines of the text (quotes respected); tab when none does. A
// text that is not whole is the start of a longer one: its last record, which
// may go on, is not judged.
[[nodiscard]] char DetectSeparator(std::string_view text, bool textIsWhole = true);

}  // namespace tallovar
