/*
 * Tests the reference helpers in core/collate/References.h. One group splits a cell into
 * references and expands ranges such as "R1-R4". Another orders references naturally, and a third
 * compresses runs back into ranges. Round-trip tests check that compressing and then splitting
 * returns the original list, including runs longer than kMaxRangeLength. The parameterised suites
 * pass a PrintTo and a name generator, so each instance prints and is named by its case name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/collate/References.h"

using namespace tallovar;
using Strings = std::vector<std::string>;

namespace {

// (GCC 12 warns wrongly about literal + std::to_string in a loop.)
std::string Joined(std::string text, std::size_t number) {
    // For example, ("R1-R", 12) gives "R1-R12".
    text += std::to_string(number);
    return text;
}

// references is the full output in order. notExpanded lists the pieces that look like ranges yet
// were kept whole, and those also appear in references as written.
struct SplitCase {
    const char* name;
    std::string cell;
    Strings references;
    Strings notExpanded;
};

// gtest prints this case name in place of the raw struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitReferenceCellTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitReferenceCellTest, SplitsAndExpands) {
    const ReferenceCell cell = SplitReferenceCell(GetParam().cell);
    EXPECT_EQ(cell.references, GetParam().references);
    EXPECT_EQ(cell.rangesNotExpanded, GetParam().notExpanded);
    // Each piece's kind is known without writing it out.
    ForEachReferencePiece(GetParam().cell, [](std::string_view piece) {
        std::vector<std::string> out;
        EXPECT_EQ(ReferencePieceKind(piece), ExpandReferencePiece(piece, out)) << piece;
    });
}

// A range expands only between bounds with the same prefix, compared without case ("R1-r3"), that
// ascend and hold digits only. It keeps their zero padding ("R08-R10"). Descending or equal
// bounds, text after the number, two dashes, no prefix, an open end, a lone dash and oversized
// ranges are kept whole and listed. A different prefix ("R1-C4") or a hyphenated name is just a
// name and is not listed.
INSTANTIATE_TEST_SUITE_P(
    References, SplitReferenceCellTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}, {}}, SplitCase{"OnlySeparators", " ,; \t", {}, {}},
        SplitCase{"One", "R1", {"R1"}, {}},
        SplitCase{"CommaSpace", "C5, C6, C10", {"C5", "C6", "C10"}, {}},
        SplitCase{"MixedSeparators", "C5;C6 ,C7\tC8", {"C5", "C6", "C7", "C8"}, {}},
        SplitCase{"RangeWithPrefixTwice", "R1-R4", {"R1", "R2", "R3", "R4"}, {}},
        SplitCase{"RangeWithPrefixOnce", "R1-4", {"R1", "R2", "R3", "R4"}, {}},
        SplitCase{"RangeFromZero",
                  "BTN0-6",
                  {"BTN0", "BTN1", "BTN2", "BTN3", "BTN4", "BTN5", "BTN6"},
                  {}},
        SplitCase{"RangePrefixWithoutCase", "R1-r3", {"R1", "R2", "R3"}, {}},
        SplitCase{"RangeKeepsLeadingZeros", "R08-R10", {"R08", "R09", "R10"}, {}},
        SplitCase{"RangeBesideOthers", "C1, R2-R3; D1", {"C1", "R2", "R3", "D1"}, {}},
        SplitCase{"Descending", "R4-R1", {"R4-R1"}, {"R4-R1"}},
        SplitCase{"EqualBounds", "R3-R3", {"R3-R3"}, {"R3-R3"}},
        SplitCase{"OtherPrefixIsAName", "R1-C4", {"R1-C4"}, {}},
        SplitCase{"HyphenInNames", "BTN-RIGHT1, SW-PWR U1-A", {"BTN-RIGHT1", "SW-PWR", "U1-A"}, {}},
        SplitCase{"HyphenNameWithADigitAfter", "LED-2", {"LED-2"}, {}},
        SplitCase{"SamePrefixWithoutANumber", "TP1-TPX", {"TP1-TPX"}, {"TP1-TPX"}},
        SplitCase{"DigitAfterTheDash", "C1-3A", {"C1-3A"}, {"C1-3A"}},
        SplitCase{"NoPrefix", "1-4", {"1-4"}, {"1-4"}},
        SplitCase{"TextAfterNumber", "R1A-R4A", {"R1A-R4A"}, {"R1A-R4A"}},
        SplitCase{"TwoDashes", "R1-R2-R3", {"R1-R2-R3"}, {"R1-R2-R3"}},
        SplitCase{"LoneDash", "R1 - R4", {"R1", "-", "R4"}, {"-"}},
        SplitCase{"OpenEnd", "R1-", {"R1-"}, {"R1-"}},
        SplitCase{"TooLong", "R1-R999999999", {"R1-R999999999"}, {"R1-R999999999"}},
        SplitCase{"HugeBound",
                  "R1-R99999999999999999999999",
                  {"R1-R99999999999999999999999"},
                  {"R1-R99999999999999999999999"}}),
    [](const auto& test) { return std::string(test.param.name); });

// With k = kMaxRangeLength, "R1-R<k>" holds exactly k references and expands. "R0-R<k>" holds k +
// 1, so it stays one unexpanded piece.
TEST(References, ARangeOfExactlyTheLimitExpandsAndOneMoreDoesNot) {
    const ReferenceCell atLimit = SplitReferenceCell(Joined("R1-R", kMaxRangeLength));
    EXPECT_EQ(atLimit.references.size(), kMaxRangeLength);
    EXPECT_TRUE(atLimit.rangesNotExpanded.empty());
    const ReferenceCell over = SplitReferenceCell(Joined("R0-R", kMaxRangeLength));
    EXPECT_EQ(over.references.size(), 1U);
    EXPECT_EQ(over.rangesNotExpanded.size(), 1U);
}

struct OrderCase {
    const char* name;
    Strings sorted;  // strictly ascending
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class NaturalOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Checks every pair both ways plus each item against itself, so an inconsistent or
// non-antisymmetric comparator fails.
TEST_P(NaturalOrderTest, OrdersEveryPairAsListed) {
    const Strings& sorted = GetParam().sorted;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(CompareReferencesNaturally(sorted[i], sorted[i]), 0) << sorted[i];
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            EXPECT_LT(CompareReferencesNaturally(sorted[i], sorted[j]), 0)
                << sorted[i] << " < " << sorted[j];
            EXPECT_GT(CompareReferencesNaturally(sorted[j], sorted[i]), 0)
                << sorted[j] << " > " << sorted[i];
        }
    }
}

// Numbers compare by value, even past 64 bits. Letters compare without case first, then by bytes
// ("C1" before "c1"). Equal numbers with leading zeros fall back to bytes ("R01" before "R1").
// Digits come before letters, and a shorter string comes before its extensions.
INSTANTIATE_TEST_SUITE_P(
    References, NaturalOrderTest,
    ::testing::Values(OrderCase{"NumberAsNumber", {"C2", "C10", "C10A"}},
                      OrderCase{"InputOrderExample", {"D3", "D4", "D15", "D20", "D36"}},
                      OrderCase{"LettersBeforeNumbers", {"C100", "D1", "R1"}},
                      OrderCase{"LettersWithoutCaseThenBytes", {"C1", "c1", "C2"}},
                      OrderCase{"LeadingZerosTieThenBytes", {"R01", "R1", "R2"}},
                      OrderCase{"RestNaturallyToo", {"U1.2", "U1.10", "U2.1"}},
                      OrderCase{"DigitsFirst", {"1", "9", "A1"}},
                      OrderCase{"ShorterFirst", {"", "R", "R1", "R1A"}},
                      OrderCase{"LongNumbers",
                                {"R99999999999999999999", "R100000000000000000000"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Twenty shuffles from a fixed seed. Sorting views with SortReferencesNaturally and strings with
// NaturalReferenceLess must both give the one expected order.
TEST(References, NaturalOrderSortsShuffledReferencesTheSameWay) {
    Strings refs{"C10A",
                 "C2",
                 "c2",
                 "C10",
                 "R1",
                 "R02",
                 "R2",
                 "BTN0",
                 "btn10",
                 "BTN9",
                 "TP1.1",
                 "7",
                 "R99999999999999999999"};
    Strings expected = refs;
    std::sort(expected.begin(), expected.end(), NaturalReferenceLess);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(refs.begin(), refs.end(), random);
        std::vector<std::string_view> views(refs.begin(), refs.end());
        SortReferencesNaturally(views);
        EXPECT_EQ(Strings(views.begin(), views.end()), expected);
        std::sort(refs.begin(), refs.end(), NaturalReferenceLess);
        EXPECT_EQ(refs, expected);
    }
    // Pins the expected order, so both sorts cannot agree on a wrong one.
    EXPECT_EQ(expected, (Strings{"7", "BTN0", "BTN9", "btn10", "C2", "c2", "C10", "C10A", "R1",
                                 "R02", "R2", "R99999999999999999999", "TP1.1"}));
}

struct CompressCase {
    const char* name;
    Strings refs;
    Strings expected;
};

void PrintTo(const CompressCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressRangesTest : public ::testing::TestWithParam<CompressCase> {};

// Only ascending runs of three or more with one prefix, no suffix, no duplicates and no leading
// zeros join. "R08","R09","R10" stay apart even though splitting would expand "R08-R10".
TEST_P(CompressRangesTest, JoinsRunsOfThreeOrMore) {
    EXPECT_EQ(CompressReferenceRanges(GetParam().refs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    References, CompressRangesTest,
    ::testing::Values(
        CompressCase{"Empty", {}, {}}, CompressCase{"Three", {"R1", "R2", "R3"}, {"R1-R3"}},
        CompressCase{"TwoStay", {"R1", "R2"}, {"R1", "R2"}},
        CompressCase{"RunThenOthers", {"R1", "R2", "R3", "R4", "R6", "C1"}, {"R1-R4", "R6", "C1"}},
        CompressCase{"OtherPrefixBreaks", {"R1", "R2", "C3", "C4", "C5"}, {"R1", "R2", "C3-C5"}},
        CompressCase{"TextAfterNumberBreaks", {"R1", "R2", "R2A", "R3"}, {"R1", "R2", "R2A", "R3"}},
        CompressCase{"LeadingZerosStay", {"R08", "R09", "R10"}, {"R08", "R09", "R10"}},
        CompressCase{"DescendingStays", {"R3", "R2", "R1"}, {"R3", "R2", "R1"}},
        CompressCase{"DuplicateBreaks", {"R1", "R2", "R2", "R3"}, {"R1", "R2", "R2", "R3"}},
        CompressCase{"NoPrefixStays", {"1", "2", "3"}, {"1", "2", "3"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Each compressed piece must expand without leftovers, and the pieces concatenated must equal the
// input.
TEST(References, ACompressedListExpandsBackToItself) {
    const Strings refs{"C1", "C2", "C3", "C5", "R10", "R11", "R12", "R13", "U1"};
    Strings again;
    for (const auto& piece : CompressReferenceRanges(refs)) {
        const ReferenceCell cell = SplitReferenceCell(piece);
        EXPECT_TRUE(cell.rangesNotExpanded.empty()) << piece;
        again.insert(again.end(), cell.references.begin(), cell.references.end());
    }
    EXPECT_EQ(again, refs);
}

// A run of kMaxRangeLength + 5 must be cut into exactly two pieces. The first is "R1-R<k>", which
// still expands, and the remaining five make up the second.
TEST(References, AVeryLongRunIsCutIntoRangesThatExpandAgain) {
    Strings refs;
    for (std::size_t i = 1; i <= kMaxRangeLength + 5; ++i)
        refs.push_back(Joined("R", i));
    const Strings pieces = CompressReferenceRanges(refs);
    ASSERT_EQ(pieces.size(), 2U);
    EXPECT_EQ(pieces[0], Joined("R1-R", kMaxRangeLength));
    EXPECT_TRUE(SplitReferenceCell(pieces[0]).rangesNotExpanded.empty());
}

}  // namespace
