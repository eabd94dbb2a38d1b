#include "core/text/DelimitedRecordReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>

#include "core/text/Text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallovar {

namespace {

// How many lines the separator is judged on.
constexpr std::size_t kSeparatorSample = 100;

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

// The first byte at or after i that is in stops, or the text's size. The
// stops must be the byte special, tab, CR and LF: a block of bytes is
// skipped at once while none of them can be one. Eight bytes at a time took
// the quoted 1,000,000-line list's import from about 0.4 s of CPU time to
// 0.16 s; sixteen at a time (SSE2, which every x86-64 processor has) took
// about a tenth more off it (bench/README.md).
[[nodiscard]] std::size_t FindStop(std::string_view text, std::size_t i,
                                   const DelimitedRecordReader::ByteSet& stops, char special) {
    const std::size_t n = text.size();
#if defined(__SSE2__)
    // The stops are exactly special, tab, CR and LF: the first of them in a
    // block is its first match.
    const __m128i specials = _mm_set1_epi8(special);
    const __m128i tabs = _mm_set1_epi8('\t');
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, specials), _mm_cmpeq_epi8(bytes, tabs)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, crs), _mm_cmpeq_epi8(bytes, lfs)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(mask));
        i += 16;
    }
    for (; i < n; ++i) {
        if (In(stops, text[i])) return i;
    }
    return n;
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t specials = kOnes * static_cast<unsigned char>(special);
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
#endif
}

// Past the line break at text[i] (CR LF counts as one).
[[nodiscard]] std::size_t SkipLineBreak(std::string_view text, std::size_t i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
    return i + 1;
}

}  // namespace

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

bool IsBlankRecord(std::span<const std::string_view> fields) {
    return std::all_of(fields.begin(), fields.end(), [](std::string_view f) { return IsBlank(f); });
}

char DetectSeparator(std::string_view text, bool textIsWhole) {
    char best = '\t';
    std::size_t bestLines = 0;
    for (const char separator : {'\t', ',', ';'}) {
        std::map<std::size_t, std::size_t> frequency;
        DelimitedRecordReader reader(text, separator, textIsWhole);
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

// ---- Separator and fields ---------------------------------------------------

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
    endsAtLineStart_ = false;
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
    // CR may be the first half of CR LF, unless a line starts after it).
    if (!whole_ && (i >= n || (text_[i] == '\r' && i + 1 >= n && !endsAtLineStart_))) {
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

}  // namespace tallovar
