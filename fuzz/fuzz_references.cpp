// The reference splitter, range expansion, natural order and compression:
// every reference is a non-empty piece without separators, a range never
// writes out more than the limit, natural order is a strict total order that
// only ties identical texts, and a compressed list expands back to itself.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/collate/References.h"
#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

// A piece is written as a range (expanded or kept and reported) when its
// first '-' has a number somewhere before it and, after it, a digit or the
// letters before that number again; a '-' at either end is a range written
// with blanks. Otherwise the '-' is part of a name ("SW-PWR").
[[nodiscard]] bool WrittenAsRangeRule(std::string_view piece) {
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view before = piece.substr(0, dash);
    const std::string_view after = piece.substr(dash + 1);
    if (before.empty() || after.empty()) return true;
    const std::size_t digit = before.find_first_of("0123456789");
    if (digit == std::string_view::npos) return false;
    if (after.front() >= '0' && after.front() <= '9') return true;
    const std::string letters = AsciiLowerCopy(before.substr(0, digit));
    return !letters.empty() && AsciiLowerCopy(after.substr(0, letters.size())) == letters;
}

void CheckPieces(std::string_view text, const ReferenceCell& cell) {
    std::vector<std::string> again;
    std::size_t notExpanded = 0;
    ForEachReferencePiece(text, [&](std::string_view piece) {
        FUZZ_CHECK(!piece.empty(), "an empty piece of " + Quote(text));
        std::vector<std::string> out;
        const RangeKind kind = ExpandReferencePiece(piece, out);
        FUZZ_CHECK(ReferencePieceKind(piece) == kind, "kind without writing out " + Quote(piece));
        if (kind == RangeKind::Expanded) {
            FUZZ_CHECK(WrittenAsRangeRule(piece),
                       "expanded, not written as a range: " + Quote(piece));
            FUZZ_CHECK(out.size() >= 2 && out.size() <= kMaxRangeLength,
                       "range " + Quote(piece) + " gave " + std::to_string(out.size()));
            for (const std::string& ref : out)
                FUZZ_CHECK(ref.find('-') == std::string::npos, "a '-' in " + Quote(ref));
        } else {
            FUZZ_CHECK(out.size() == 1 && out[0] == piece, "piece " + Quote(piece) + " changed");
            FUZZ_CHECK((kind == RangeKind::NotExpanded) == WrittenAsRangeRule(piece),
                       "kind of " + Quote(piece));
            if (kind == RangeKind::NotExpanded) ++notExpanded;
        }
        again.insert(again.end(), out.begin(), out.end());
    });
    FUZZ_CHECK(again == cell.references, "SplitReferenceCell of " + Quote(text));
    FUZZ_CHECK(notExpanded == cell.rangesNotExpanded.size(), "ranges reported for " + Quote(text));
    for (const std::string& ref : cell.references)
        for (const char ch : ref)
            FUZZ_CHECK(!IsReferenceSeparator(ch), "a separator in " + Quote(ref));
}

void CheckOrder(const std::vector<std::string>& refs) {
    const std::size_t n = std::min<std::size_t>(refs.size(), 12);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& a = refs[i];
        FUZZ_CHECK(CompareReferencesNaturally(a, a) == 0, "irreflexive " + Quote(a));
        for (std::size_t j = 0; j < n; ++j) {
            const std::string& b = refs[j];
            const int ab = CompareReferencesNaturally(a, b);
            FUZZ_CHECK(ab == -CompareReferencesNaturally(b, a), Quote(a) + " vs " + Quote(b));
            FUZZ_CHECK((ab == 0) == (a == b), "tie of " + Quote(a) + " and " + Quote(b));
            for (std::size_t k = 0; k < n && ab < 0; ++k) {
                const std::string& c = refs[k];
                if (CompareReferencesNaturally(b, c) < 0)
                    FUZZ_CHECK(CompareReferencesNaturally(a, c) < 0,
                               "transitive " + Quote(a) + " " + Quote(b) + " " + Quote(c));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReferenceCell cell = SplitReferenceCell(text);
    CheckPieces(text, cell);
    CheckOrder(cell.references);

    // Sorting and compressing millions of written-out references would only
    // slow the search down; the first ones show the same properties.
    std::vector<std::string> sorted(
        cell.references.begin(),
        cell.references.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                      cell.references.size(), 2 * kMaxRangeLength)));
    const std::vector<std::string> listed = sorted;
    std::sort(sorted.begin(), sorted.end(), NaturalReferenceLess);
    for (std::size_t i = 1; i < sorted.size(); ++i)
        FUZZ_CHECK(!NaturalReferenceLess(sorted[i], sorted[i - 1]), "sort order");
    std::vector<std::string_view> views(listed.begin(), listed.end());
    SortReferencesNaturally(views);
    FUZZ_CHECK(std::equal(views.begin(), views.end(), sorted.begin(), sorted.end()),
               "SortReferencesNaturally differs on " + Quote(text));
    const std::vector<std::string>* const lists[] = {&listed, &sorted};
    for (const std::vector<std::string>* list : lists) {
        std::vector<std::string> again;
        for (const std::string& piece : CompressReferenceRanges(*list)) {
            const ReferenceCell back = SplitReferenceCell(piece);
            again.insert(again.end(), back.references.begin(), back.references.end());
        }
        FUZZ_CHECK(again == *list, "compressed list of " + Quote(text) + " expands otherwise");
    }
    return 0;
}
