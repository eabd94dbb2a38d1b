#include "core/collate/References.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/table/Errors.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

[[nodiscard]] constexpr bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

[[nodiscard]] bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Numbers above this are not range bounds (they would not fit the counters).
constexpr std::size_t kMaxBoundDigits = 18;

[[nodiscard]] std::optional<std::uint64_t> BoundValue(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.size() > kMaxBoundDigits) return std::nullopt;
    std::uint64_t value = 0;
    for (const char ch : digits)
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    return value;
}

// "R12" -> ("R", "12"); the prefix has no digits, the number is the rest.
struct PrefixNumber {
    std::string_view prefix;
    std::string_view digits;
};

[[nodiscard]] std::optional<PrefixNumber> SplitPrefixNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !IsDigit(text[i]))
        ++i;
    if (i == 0 || !AllDigits(text.substr(i))) return std::nullopt;
    return PrefixNumber{text.substr(0, i), text.substr(i)};
}

[[nodiscard]] std::string NumberText(std::uint64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

struct Run {
    std::string_view text;
    bool digits = false;
};

// The next run of digits or of non-digits from pos.
[[nodiscard]] Run NextRun(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    const bool digits = IsDigit(text[pos]);
    while (pos < text.size() && IsDigit(text[pos]) == digits)
        ++pos;
    return Run{text.substr(start, pos - start), digits};
}

[[nodiscard]] int CompareNumbers(std::string_view a, std::string_view b) {
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

[[nodiscard]] int CompareWithoutCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

// The reference as a prefix and a number that a range can continue, or none.
[[nodiscard]] std::optional<std::pair<std::string_view, std::uint64_t>> RangeMember(
    std::string_view ref) {
    const auto parts = SplitPrefixNumber(ref);
    if (!parts || parts->prefix.find('-') != std::string_view::npos) return std::nullopt;
    if (parts->digits.size() > 1 && parts->digits.front() == '0') return std::nullopt;
    const auto value = BoundValue(parts->digits);
    if (!value) return std::nullopt;
    return std::make_pair(parts->prefix, *value);
}

}  // namespace

void ExpandedReferenceCount::Add(std::size_t count) {
    total_ += count;
    if (total_ > kMaxExpandedReferences)
        throw ETooLarge("The ranges write out more than " + std::to_string(kMaxExpandedReferences) +
                        " references");
}

namespace {

// A piece read as a range: PREFIX FIRST '-' [PREFIX] LAST.
struct ReferenceRange {
    std::string_view prefix;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::size_t width = 0;  // of FIRST when it has leading zeros, else 0
};

// The range a piece with a '-' at dash writes out, or none when it is kept
// whole.
[[nodiscard]] std::optional<ReferenceRange> ReadRange(std::string_view piece, std::size_t dash) {
    if (piece.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
    const auto first = SplitPrefixNumber(piece.substr(0, dash));
    if (!first) return std::nullopt;
    std::string_view lastText = piece.substr(dash + 1);
    if (!AllDigits(lastText)) {
        const auto last = SplitPrefixNumber(lastText);
        if (!last || CompareWithoutCase(last->prefix, first->prefix) != 0) return std::nullopt;
        lastText = last->digits;
    }
    const auto from = BoundValue(first->digits);
    const auto to = BoundValue(lastText);
    if (!from || !to || *from >= *to || *to - *from >= kMaxRangeLength) return std::nullopt;
    const std::size_t width =
        (first->digits.size() > 1 && first->digits.front() == '0') ? first->digits.size() : 0;
    return ReferenceRange{first->prefix, *from, *to, width};
}

// Whether a piece with a '-' at dash is written as a range, one we expand or
// not: a number before the dash and, after it, a number or the prefix again
// ("R1-R4", "R1-4", "R4-R1", "TP1-TPX"); or a dash at an end, the piece of a
// range written with blanks ("R1 -R4"). Other pieces ("BTN-RIGHT1", "SW-PWR",
// "U1-A") are references with a hyphen in their name.
[[nodiscard]] bool WrittenAsRange(std::string_view piece, std::size_t dash) {
    const std::string_view before = piece.substr(0, dash);
    const std::string_view after = piece.substr(dash + 1);
    if (before.empty() || after.empty()) return true;
    std::size_t prefix = 0;
    while (prefix < before.size() && !IsDigit(before[prefix]))
        ++prefix;
    if (prefix == before.size()) return false;
    if (IsDigit(after.front())) return true;
    return prefix > 0 && after.size() >= prefix &&
           CompareWithoutCase(after.substr(0, prefix), before.substr(0, prefix)) == 0;
}

}  // namespace

RangeKind ExpandReferencePiece(std::string_view piece, std::vector<std::string>& out) {
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos || !WrittenAsRange(piece, dash)) {
        out.emplace_back(piece);
        return RangeKind::NotARange;
    }
    const auto range = ReadRange(piece, dash);
    if (!range) {
        out.emplace_back(piece);
        return RangeKind::NotExpanded;
    }
    for (std::uint64_t n = range->from; n <= range->to; ++n) {
        std::string ref(range->prefix);
        ref += NumberText(n, range->width);
        out.push_back(std::move(ref));
    }
    return RangeKind::Expanded;
}

RangeKind ReferencePieceKind(std::string_view piece) {
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos || !WrittenAsRange(piece, dash)) return RangeKind::NotARange;
    return ReadRange(piece, dash) ? RangeKind::Expanded : RangeKind::NotExpanded;
}

namespace {

void SplitCell(std::string_view text, ReferenceCell& cell, ExpandedReferenceCount* count) {
    ForEachReferencePiece(text, [&](std::string_view piece) {
        const std::size_t before = cell.references.size();
        const RangeKind kind = ExpandReferencePiece(piece, cell.references);
        if (kind == RangeKind::NotExpanded) cell.rangesNotExpanded.emplace_back(piece);
        if (kind == RangeKind::Expanded && count) count->Add(cell.references.size() - before);
    });
}

}  // namespace

bool HoldsSeveralReferences(std::string_view cell) {
    std::size_t pieces = 0;
    bool range = false;
    ForEachReferencePiece(cell, [&](std::string_view piece) {
        if (++pieces == 1) range = ReferencePieceKind(piece) == RangeKind::Expanded;
    });
    return pieces > 1 || range;
}

void SplitReferenceCell(std::string_view text, ReferenceCell& cell) {
    SplitCell(text, cell, nullptr);
}

void SplitReferenceCell(std::string_view text, ReferenceCell& cell, ExpandedReferenceCount& count) {
    SplitCell(text, cell, &count);
}

ReferenceCell SplitReferenceCell(std::string_view text) {
    ReferenceCell cell;
    SplitReferenceCell(text, cell);
    return cell;
}

int CompareReferencesNaturally(std::string_view a, std::string_view b) {
    std::size_t pa = 0;
    std::size_t pb = 0;
    while (pa < a.size() && pb < b.size()) {
        const Run ra = NextRun(a, pa);
        const Run rb = NextRun(b, pb);
        if (ra.digits != rb.digits) return ra.digits ? -1 : 1;
        const int c =
            ra.digits ? CompareNumbers(ra.text, rb.text) : CompareWithoutCase(ra.text, rb.text);
        if (c != 0) return c;
    }
    if (pa < a.size()) return 1;
    if (pb < b.size()) return -1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SortReferencesNaturally(std::span<std::string_view> refs) {
    // A reference made of a prefix of up to 8 bytes without digits or NULs
    // and a number of up to 18 digits compares, under the natural rule, as
    // (prefix without case, number, bytes). The lowered prefix packed
    // first-byte-highest into a number compares as the prefix does, shorter
    // first. Other references take the general comparison.
    struct Entry {
        std::string_view ref;
        std::uint64_t prefix = 0;
        std::uint64_t number = 0;
        bool simple = false;
    };
    std::vector<Entry> entries;
    entries.reserve(refs.size());
    for (const std::string_view ref : refs) {
        Entry entry{ref, 0, 0, false};
        std::size_t i = 0;
        std::uint64_t packed = 0;
        bool nul = false;
        while (i < ref.size() && !IsDigit(ref[i])) {
            if (i < 8)
                packed |= std::uint64_t{static_cast<unsigned char>(AsciiLower(ref[i]))}
                          << (56 - 8 * i);
            nul = nul || ref[i] == '\0';
            ++i;
        }
        const std::string_view digits = ref.substr(i);
        if (i <= 8 && !nul && !digits.empty() && digits.size() <= kMaxBoundDigits &&
            AllDigits(digits)) {
            entry.prefix = packed;
            entry.number = *BoundValue(digits);
            entry.simple = true;
        }
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (!a.simple || !b.simple) return CompareReferencesNaturally(a.ref, b.ref) < 0;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (a.number != b.number) return a.number < b.number;
        return a.ref < b.ref;
    });
    for (std::size_t i = 0; i < refs.size(); ++i)
        refs[i] = entries[i].ref;
}

std::vector<std::string> CompressReferenceRanges(const std::vector<std::string>& refs) {
    const std::vector<std::string_view> views(refs.begin(), refs.end());
    return CompressReferenceRanges(views);
}

std::vector<std::string> CompressReferenceRanges(std::span<const std::string_view> refs) {
    std::vector<std::string> out;
    out.reserve(refs.size());
    std::size_t i = 0;
    while (i < refs.size()) {
        const auto head = RangeMember(refs[i]);
        std::size_t end = i + 1;
        if (head) {
            std::uint64_t next = head->second + 1;
            // A run no longer than a range may be, so that the text expands again.
            while (end < refs.size() && end - i < kMaxRangeLength) {
                const auto member = RangeMember(refs[end]);
                if (!member || member->first != head->first || member->second != next) break;
                ++next;
                ++end;
            }
        }
        if (end - i >= 3) {
            std::string range(refs[i]);
            range += '-';
            range += refs[end - 1];
            out.push_back(std::move(range));
        } else {
            for (std::size_t k = i; k < end; ++k)
                out.emplace_back(refs[k]);
        }
        i = end;
    }
    return out;
}

}  // namespace tallovar
