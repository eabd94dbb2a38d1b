#pragma once
// Reference designators as people write them in a grouped parts list: several
// in one cell ("C5, C6; C10"), ranges ("R1-R4", "R1-4", "BTN0-6"), and the
// natural order a reader expects ("C2 C10 C10A").

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

// A range longer than this stays one reference and is reported: a typing slip
// such as "R1-R999999999" must not turn into a billion rows.
inline constexpr std::size_t kMaxRangeLength = 10000;

// Ranges written out may add no more references than this in one command: a
// few thousand cells full of "R1-R10000" must not fill the memory.
inline constexpr std::size_t kMaxExpandedReferences = 1'000'000;

// The references one command has written out of ranges so far.
class ExpandedReferenceCount {
  public:
    // Adds count; throws ETooLarge once the total passes kMaxExpandedReferences.
    void Add(std::size_t count);

  private:
    std::size_t total_ = 0;
};

// Spaces, tabs and other blanks, commas and semicolons separate references.
[[nodiscard]] constexpr bool IsReferenceSeparator(char ch) {
    return static_cast<unsigned char>(ch) <= 32 || ch == ',' || ch == ';';
}

// Calls fn(piece) for each non-empty piece between separators, in order.
template <typename Fn>
void ForEachReferencePiece(std::string_view cell, Fn&& fn) {
    std::size_t pos = 0;
    const std::size_t n = cell.size();
    while (pos < n) {
        while (pos < n && IsReferenceSeparator(cell[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < n && !IsReferenceSeparator(cell[end]))
            ++end;
        if (end > pos) fn(cell.substr(pos, end - pos));
        pos = end;
    }
}

enum class RangeKind {
    NotARange,    // an ordinary reference: no '-', or one inside a name ("BTN-RIGHT1")
    Expanded,     // a range written out into its references
    NotExpanded,  // written as a range but no range we expand ("R4-R1"): kept as one reference
};

// Expands one piece. A piece is written as a range when a number comes before
// its first '-' and, after it, a number or the same prefix ("R1-R4", "R1-4",
// "R4-R1", "TP1-TPX"), or when the '-' is at either end ("R1-", "-R4": a range
// written with blanks); "BTN-RIGHT1", "SW-PWR" and "U1-A" are references.
// A range expands when it is PREFIX FIRST '-' [PREFIX] LAST with exactly one
// '-', where PREFIX is the same non-empty text without digits on both sides (compared without ASCII
// case), FIRST < LAST, and at most kMaxRangeLength references. The numbers keep
// the width of FIRST when it has leading zeros ("R08-R10": R08 R09 R10).
// Appends the references (or the piece itself unless Expanded) to out.
RangeKind ExpandReferencePiece(std::string_view piece, std::vector<std::string>& out);

// What ExpandReferencePiece would answer, without writing anything out: an
// Expanded piece always stands for two references or more.
[[nodiscard]] RangeKind ReferencePieceKind(std::string_view piece);

// Whether a reference cell stands for more than one reference: several
// pieces, or one range that writes out several (a range too long to write out
// stays one reference).
[[nodiscard]] bool HoldsSeveralReferences(std::string_view cell);

struct ReferenceCell {
    std::vector<std::string> references;
    std::vector<std::string> rangesNotExpanded;  // pieces kept whole, in order
};

// Splits a reference cell on separators and expands its ranges. Pieces
// written as ranges that do not expand stay one reference each and are listed
// as not expanded. Appends to cell's lists. With a count, the references written out
// of ranges are added to it, a range at a time (so a cell full of ranges
// stops at the command's limit).
void SplitReferenceCell(std::string_view text, ReferenceCell& cell);
void SplitReferenceCell(std::string_view text, ReferenceCell& cell, ExpandedReferenceCount& count);
[[nodiscard]] ReferenceCell SplitReferenceCell(std::string_view text);

// Natural order: the text is read as runs of non-digits and runs of digits;
// non-digit runs compare without ASCII case, digit runs as numbers (any
// length, leading zeros ignored), a digit run before a non-digit run. Texts
// equal under that rule are ordered by their bytes, so the order is total and
// only identical texts compare equal.
[[nodiscard]] int CompareReferencesNaturally(std::string_view a, std::string_view b);
[[nodiscard]] inline bool NaturalReferenceLess(std::string_view a, std::string_view b) {
    return CompareReferencesNaturally(a, b) < 0;
}

// Sorts references in natural order; faster than std::sort with
// NaturalReferenceLess on the usual references (a prefix and a number), which
// it reads once rather than at every comparison.
void SortReferencesNaturally(std::span<std::string_view> refs);

// Writes runs of three or more consecutive references ("R1 R2 R3") as one
// range ("R1-R3"). Consecutive means: the same prefix (without digits or
// '-'), a number without leading zeros and nothing after it, the numbers one
// apart in the order given. Other references and shorter runs stay as they are.
[[nodiscard]] std::vector<std::string> CompressReferenceRanges(
    std::span<const std::string_view> refs);
[[nodiscard]] std::vector<std::string> CompressReferenceRanges(
    const std::vector<std::string>& refs);

}  // namespace tallovar
