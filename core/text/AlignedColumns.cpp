/*
 * Finds, near the top of a plain text, a header line whose words mark where columns begin, and
 * cuts the lines below into cells at those places. Places are counted in characters: one per blank
 * byte and one per UTF-8 lead byte. FindAlignedHeader tries candidate headers. ColumnsOver keeps
 * the header words the lines below respect and checks that those lines line up under them.
 * AlignedLineReader then cuts each line with CutAtColumns. The search is bounded in bytes.
 */
#include "core/text/AlignedColumns.h"

#include <algorithm>

#include "core/text/Text.h"

namespace tallovar {

namespace {

[[nodiscard]] bool StartsCharacter(char ch) {
    // Continuation bytes of UTF-8 have the form 10xxxxxx; every other byte starts a character.
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
}

[[nodiscard]] bool HoldsLetter(std::string_view word) {
    return std::any_of(word.begin(), word.end(), [](char ch) {
        // Any byte from 0x80 up counts as a letter, so words in other scripts qualify.
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
               static_cast<unsigned char>(ch) >= 0x80;
    });
}

// The first column that begins after `at`.
[[nodiscard]] std::span<const AlignedColumn>::iterator FirstAfter(
    std::span<const AlignedColumn> columns, std::size_t at) {
    return std::upper_bound(columns.begin(), columns.end(), at,
                            [](std::size_t pos, const AlignedColumn& c) { return pos < c.begin; });
}

// A header line longer than this names no columns, and the lines below are
// judged on their start only: the search stays cheap on any text.
constexpr std::size_t kMostHeaderBytes = 4096;
constexpr std::size_t kMostJudgedBytes = std::size_t{64} << 10;
// The search as a whole stops after judging this much text.
constexpr std::size_t kSearchBudgetBytes = std::size_t{16} << 20;

}  // namespace

AlignedColumnSet AlignedColumnSet::Of(std::span<const AlignedColumn> from) {
    AlignedColumnSet set;
    for (const AlignedColumn& column : from) {
        // Columns past kMost are folded into the last kept one, whose end stretches to theirs.
        if (set.size < kMost)
            set.columns[set.size++] = column;
        else
            set.columns[kMost - 1].end = column.end;
    }
    return set;
}

void SplitWords(std::string_view line, std::vector<AlignedWord>& words) {
    words.clear();
    std::size_t pos = 0;
    std::size_t column = 0;
    while (pos < line.size()) {
        while (pos < line.size() && IsBlankChar(line[pos])) {
            ++pos;
            ++column;
        }
        const std::size_t start = pos;
        const std::size_t startColumn = column;
        while (pos < line.size() && !IsBlankChar(line[pos])) {
            // A word takes a character at least, whatever bytes it starts
            // with (text that is not UTF-8).
            if (pos == start || StartsCharacter(line[pos])) ++column;
            ++pos;
        }
        // begin and end are character places, end exclusive: "ab  cd" gives ab from 0 to 2 and cd
        // from 4 to 6.
        if (pos > start) words.push_back({line.substr(start, pos - start), startColumn, column});
    }
}

std::size_t ColumnUnder(const AlignedWord& word, std::span<const AlignedColumn> columns) {
    const auto after = FirstAfter(columns, word.begin);
    const std::size_t startsIn =
        after == columns.begin() ? 0 : static_cast<std::size_t>(after - columns.begin()) - 1;
    // A word that starts where a name does is that column's, however far it
    // reaches into the next.
    if (after != columns.begin() && columns[startsIn].begin == word.begin) return startsIn;
    std::size_t best = startsIn;
    std::size_t bestOverlap = 0;
    // Otherwise the column sharing most places with the word wins, the earlier one on a tie. With
    // columns 0 to 4 and 6 to 10, a word from 3 to 8 overlaps them by 1 and 2 and goes to the
    // second.
    for (std::size_t c = startsIn; c < columns.size() && columns[c].begin < word.end; ++c) {
        const std::size_t lo = std::max(word.begin, columns[c].begin);
        const std::size_t hi = std::min(word.end, columns[c].end);
        if (hi > lo && hi - lo > bestOverlap) {
            bestOverlap = hi - lo;
            best = c;
        }
    }
    // A word overlapping no column goes to the one it starts in.
    return best;
}

void CutAtColumns(std::string_view line, std::span<const AlignedColumn> columns,
                  std::vector<AlignedWord>& words, std::vector<std::string_view>& cells) {
    // There is always at least one cell, so without columns every word lands in cell 0; a column
    // that no word falls under keeps an empty cell.
    cells.assign(std::max<std::size_t>(columns.size(), 1), std::string_view{});
    SplitWords(line, words);
    for (const AlignedWord& word : words) {
        // The cell then spans from its first word to the end of its last, blanks between included,
        // as a view into the line itself.
        std::string_view& cell = cells[columns.empty() ? 0 : ColumnUnder(word, columns)];
        // Words come in line order and so do their columns: a cell grows to
        // its last word.
        if (cell.empty())
            cell = word.text;
        else
            cell = std::string_view(
                cell.data(),
                static_cast<std::size_t>(word.text.data() + word.text.size() - cell.data()));
    }
}

std::vector<AlignedColumn> ColumnsOfWords(std::string_view line) {
    std::vector<AlignedWord> words;
    SplitWords(line, words);
    std::vector<AlignedColumn> columns;
    columns.reserve(words.size());
    for (const AlignedWord& word : words)
        columns.push_back({word.begin, word.end});
    return columns;
}

std::optional<std::vector<AlignedColumn>> ColumnsOver(std::string_view header,
                                                      std::span<const std::string_view> below) {
    if (below.size() < 2) return std::nullopt;
    const std::vector<AlignedColumn> named = ColumnsOfWords(header);
    if (named.size() < 2) return std::nullopt;

    // How many words below start at each name, and how many lines cross it.
    std::vector<std::size_t> starts(named.size(), 0);
    std::vector<std::size_t> crossings(named.size(), 0);
    std::vector<std::size_t> crossedOn(named.size(), SIZE_MAX);
    std::vector<AlignedWord> words;
    for (std::size_t l = 0; l < below.size(); ++l) {
        SplitWords(below[l], words);
        for (const AlignedWord& word : words) {
            auto it = std::lower_bound(
                named.begin(), named.end(), word.begin,
                [](const AlignedColumn& c, std::size_t at) { return c.begin < at; });
            // A name at exactly the word's start counts as a start; names strictly inside the word
            // count as crossed.
            if (it != named.end() && it->begin == word.begin) {
                ++starts[static_cast<std::size_t>(it - named.begin())];
                ++it;
            }
            for (; it != named.end() && it->begin < word.end; ++it) {
                const auto c = static_cast<std::size_t>(it - named.begin());
                // crossedOn holds the last line that crossed each name, so a line counts once
                // however many of its words cross it.
                if (crossedOn[c] != l) ++crossings[c];
                crossedOn[c] = l;
            }
        }
    }
    // The first name is always a column, and each dropped name widens the column before it.
    std::vector<AlignedColumn> columns{named.front()};
    for (std::size_t c = 1; c < named.size(); ++c) {
        // A name stays only when some word starts under it and at most a tenth of the lines cross
        // it: with 20 lines, 2 crossings keep it and 3 merge it. A 7-word header that keeps 3
        // columns then fails the half test, since 6 < 7.
        if (starts[c] > 0 && crossings[c] * 10 <= below.size())
            columns.push_back(named[c]);
        else
            columns.back().end = named[c].end;
    }
    // A sentence over others keeps few of its words as columns.
    if (columns.size() < 2 || columns.size() * 2 < named.size()) return std::nullopt;

    // Every cell but the first starts at its column; the first may be
    // right-aligned or indented.
    std::size_t aligned = 0;
    std::size_t wide = 0;
    std::vector<bool> filled;
    for (const std::string_view line : below) {
        SplitWords(line, words);
        filled.assign(columns.size(), false);
        bool fits = true;
        std::size_t cells = 0;
        for (const AlignedWord& word : words) {
            const std::size_t c = ColumnUnder(word, columns);
            // Only the first word under each column is checked; later words in that cell may start
            // anywhere.
            if (filled[c]) continue;
            filled[c] = true;
            ++cells;
            if (c > 0 && word.begin != columns[c].begin) fits = false;
        }
        aligned += fits ? 1 : 0;
        // A blank line counts as aligned but not as wide.
        wide += cells >= 2 ? 1 : 0;
    }
    // With 10 lines below, at least 8 must be aligned and at least 5 must hold two cells or more.
    if (aligned * 5 < below.size() * 4 || wide * 2 < below.size()) return std::nullopt;
    return columns;
}

std::optional<AlignedHeader> FindAlignedHeader(std::span<const std::string_view> lines) {
    std::vector<std::string_view> below;
    std::vector<AlignedWord> words;
    std::size_t judged = 0;
    // The first candidate among the first kAlignedHeaderSearch lines that passes is the one
    // returned.
    for (std::size_t h = 0; h < std::min(lines.size(), kAlignedHeaderSearch); ++h) {
        if (lines[h].size() > kMostHeaderBytes) continue;
        SplitWords(lines[h], words);
        // A header has at least two words, each holding a letter, so a line of bare numbers is
        // never taken.
        if (words.size() < 2 || !std::all_of(words.begin(), words.end(), [](const AlignedWord& w) {
                return HoldsLetter(w.text);
            }))
            continue;
        below.clear();
        // Up to kAlignedLinesJudged lines below are judged, each cut to its first 64 KiB.
        for (std::size_t l = h + 1; l < lines.size() && below.size() < kAlignedLinesJudged; ++l) {
            below.push_back(lines[l].substr(0, kMostJudgedBytes));
            judged += below.back().size();
        }
        // judged is never reset, so the 16 MiB budget covers all candidate headers together.
        if (judged > kSearchBudgetBytes) return std::nullopt;
        if (auto columns = ColumnsOver(lines[h], below))
            return AlignedHeader{h, std::move(*columns)};
    }
    return std::nullopt;
}

// ---- AlignedLineReader -------------------------------------------------------

AlignedLineReader::AlignedLineReader(std::string_view text, std::span<const AlignedColumn> columns,
                                     bool textIsWhole)
    : text_(text), columns_(columns.begin(), columns.end()), whole_(textIsWhole) {}

void AlignedLineReader::Resume(std::string_view text, bool textIsWhole) {
    text_ = text;
    whole_ = textIsWhole;
    // pos_ returns to 0, so the new text must start where the unfinished line began, because Next
    // leaves that line unread.
    pos_ = 0;
}

bool AlignedLineReader::Next(std::vector<std::string_view>& fields) {
    fields.clear();
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find_first_of("\r\n", pos_);
    std::size_t next = end + 1;
    if (end == std::string_view::npos) {
        // A last line without a break is read only when the text is whole; otherwise Next returns
        // false and leaves pos_ on it.
        if (!whole_) return false;
        end = next = text_.size();
    } else if (text_[end] == '\r') {
        // A CR at the end of a text that goes on may be the start of CR LF.
        if (end + 1 >= text_.size() && !whole_) return false;
        // CR LF counts as one break; a lone CR ends a line too.
        if (end + 1 < text_.size() && text_[end + 1] == '\n') next = end + 2;
    }
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = next;
    // A blank line yields true with no fields.
    if (IsBlank(line)) return true;
    CutAtColumns(line, columns_, words_, fields);
    rewritten_.resize(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
        // A cell holding tabs gets a copy with spaces instead, kept in rewritten_, which the next
        // call may overwrite; joinedCells_ counts such cells.
        if (fields[c].find('\t') == std::string_view::npos) continue;
        rewritten_[c].assign(fields[c]);
        std::replace(rewritten_[c].begin(), rewritten_[c].end(), '\t', ' ');
        fields[c] = rewritten_[c];
        ++joinedCells_;
    }
    return true;
}

}  // namespace tallovar
