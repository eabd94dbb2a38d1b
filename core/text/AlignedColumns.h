#pragma once
// Space-aligned text: a header line whose words start the columns, and the
// lines below cut under them, as EDA tools write part lists and placement
// reports for the eye. Positions count characters (UTF-8 code points) from
// a line's start, as the columns line up on screen; a tab counts as one
// blank. The parts-list import and the placement reader both go by these
// rules.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

// A run of non-blank bytes of a line (blanks: space, tab and the other
// control bytes). begin and end are character positions in the line.
struct AlignedWord {
    std::string_view text;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The words of a line, in order.
void SplitWords(std::string_view line, std::vector<AlignedWord>& words);

// A column: the span of its name in the header line.
struct AlignedColumn {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const AlignedColumn&) const = default;
};

// The columns of a header, held in place (up to kMost; names past the last
// join it) so that a plan holding them stays a plain value.
struct AlignedColumnSet {
    static constexpr std::size_t kMost = 256;
    std::array<AlignedColumn, kMost> columns{};
    std::size_t size = 0;

    [[nodiscard]] static AlignedColumnSet Of(std::span<const AlignedColumn> from);
    [[nodiscard]] std::span<const AlignedColumn> View() const { return {columns.data(), size}; }
    bool operator==(const AlignedColumnSet&) const = default;
};

// The column a word lies under: the one whose name starts where it does;
// else the one whose name it overlaps most (a right-aligned number under its
// name; the first of equals); when it overlaps none, the one it starts in (the last that begins at
// or before it; the first for a word before every column). Columns are in line order, so only those
// from the last that begins at or before the word to the first that begins after its end are looked
// at: a line costs its length, not its words times the columns.
[[nodiscard]] std::size_t ColumnUnder(const AlignedWord& word,
                                      std::span<const AlignedColumn> columns);

// Cuts a line into one cell per column: a cell runs from the first to the
// last of the words under its column, the blanks between them kept; empty
// where no word lies. Words past the last column join the last cell.
void CutAtColumns(std::string_view line, std::span<const AlignedColumn> columns,
                  std::vector<AlignedWord>& words, std::vector<std::string_view>& cells);

// A header over the lines below it.
struct AlignedHeader {
    std::size_t line = 0;  // its index among the lines searched
    std::vector<AlignedColumn> columns;
};

// The columns a header line's words name, over the lines below it: a word
// that starts no cell below (no line has a word starting at it) or that the
// words below cross (more than one line in ten) is part of the name before it
// ("Part Number"). Nothing unless two columns remain, and half the words,
// and the lines below
// respect them: at least two lines, four in five of them with every cell
// starting exactly at its column, half of them with two cells or more.
[[nodiscard]] std::optional<std::vector<AlignedColumn>> ColumnsOver(
    std::string_view header, std::span<const std::string_view> below);

// The first of the lines (non-blank lines, in order) that is a header of
// words holding a letter each, over the lines that follow it (see
// ColumnsOver). Looks at the first kAlignedHeaderSearch lines, each over the
// next kAlignedLinesJudged (their first 64 KiB), and gives up after 16 MiB of
// text judged.
inline constexpr std::size_t kAlignedHeaderSearch = 64;
inline constexpr std::size_t kAlignedLinesJudged = 100;
[[nodiscard]] std::optional<AlignedHeader> FindAlignedHeader(
    std::span<const std::string_view> lines);

// The columns of a line's words, as they are: for a header the user named.
[[nodiscard]] std::vector<AlignedColumn> ColumnsOfWords(std::string_view line);

// Cuts text into lines (CR LF, CR and LF each end one) and every line into
// cells at the columns, as DelimitedRecordReader cuts records: a blank line
// gives no field, a text that is not whole stops before its last line, which
// may go on. A tab inside a cell becomes a space (a cell cannot carry it).
class AlignedLineReader {
  public:
    AlignedLineReader(std::string_view text, std::span<const AlignedColumn> columns,
                      bool textIsWhole = true);

    bool Next(std::vector<std::string_view>& fields);
    [[nodiscard]] std::size_t Consumed() const { return pos_; }
    void Resume(std::string_view text, bool textIsWhole);
    // Cells whose tab became a space.
    [[nodiscard]] std::size_t JoinedCells() const { return joinedCells_; }

  private:
    std::string_view text_;
    std::vector<AlignedColumn> columns_;
    bool whole_;
    std::size_t pos_ = 0;
    std::size_t joinedCells_ = 0;
    std::vector<AlignedWord> words_;
    std::vector<std::string> rewritten_;
};

}  // namespace tallovar
