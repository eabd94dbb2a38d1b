/*
 * These tests cover the byte-level text helpers: splitting a line into tab-separated fields,
 * splitting text into lines, trimming and blank tests that treat every byte up to 32 as space,
 * cutting at the first NUL, and an ASCII-only caseless compare. The two split helpers are tested
 * through parameterised suites, with one struct of cases each. Their PrintTo overloads and name
 * lambdas make gtest show a failing case by its name. The remaining helpers are checked with
 * direct assertions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Text.h"

using namespace tallovar;
using Strings = std::vector<std::string>;

namespace {

struct SplitCase {
    const char* name;
    std::string text;
    Strings expected;
};

// gtest calls this overload to print a parameter in failure messages. Without it, gtest would
// print the struct as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitFieldsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTest, GivesThePiecesBetweenTabsWithoutAnEmptyLastOne) {
    // Seeding the output with "stale" shows that SplitFieldViews empties its output before filling
    // it rather than appending to it.
    std::vector<std::string_view> views{"stale"};
    SplitFieldViews(GetParam().text, views);
    EXPECT_EQ(Strings(views.begin(), views.end()), GetParam().expected);
}

// One trailing tab adds no empty last field, but a leading tab adds an empty first one: "\t" gives
// one empty field and "\t\t\t" gives three. A blank last piece such as " " stays. The NUL case
// builds its strings with explicit lengths (6 and 2) so the NUL is kept inside a field.
INSTANTIATE_TEST_SUITE_P(
    Text, SplitFieldsTest,
    ::testing::Values(SplitCase{"Four", "R1\t10k\t\t0805", {"R1", "10k", "", "0805"}},
                      SplitCase{"TrailingTab", "R1\t", {"R1"}}, SplitCase{"OneTab", "\t", {""}},
                      SplitCase{"ThreeTabs", "\t\t\t", {"", "", ""}}, SplitCase{"Empty", "", {}},
                      SplitCase{"LeadingTab", "\tR1", {"", "R1"}},
                      SplitCase{"BlankLastPieceStays", "R1\t ", {"R1", " "}},
                      SplitCase{"NoTab", "R1 10k", {"R1 10k"}},
                      SplitCase{"HighBytesAndNul",
                                std::string("\xe9\t\x00x\t\xff", 6),
                                {"\xe9", std::string("\x00x", 2), "\xff"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct LinesCase {
    const char* name;
    std::string text;
    Strings expected;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitLinesTest : public ::testing::TestWithParam<LinesCase> {};

// Each result line is converted to std::string, so the comparison is by content whatever type
// SplitLines returns.
TEST_P(SplitLinesTest, BreaksAtCrLfOrThePair) {
    const auto lines = SplitLines(GetParam().text);
    EXPECT_EQ(Strings(lines.begin(), lines.end()), GetParam().expected);
}

// A CR LF pair is one break, while LF followed by CR counts as two breaks. A final break adds no
// empty line, so "a\n\n" gives "a" and one empty line, not two.
INSTANTIATE_TEST_SUITE_P(
    Text, SplitLinesTest,
    ::testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"OnlyABreak", "\r\n", {""}},
                      LinesCase{"NoFinalBreak", "a\r\nb", {"a", "b"}},
                      LinesCase{"FinalBreakMakesNoLine", "a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      LinesCase{"LoneLf", "a\nb\n", {"a", "b"}},
                      LinesCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      LinesCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                      LinesCase{"TwoFinalBreaks", "a\n\n", {"a", ""}},
                      LinesCase{"TabsStay", "\ta\t\n", {"\ta\t"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

// Every byte from 0 to 32 is trimmed from both ends, but DEL (127) and 0xA0 stay. A NUL inside the
// text is kept. TrimRight leaves the leading spaces alone.
TEST(Text, TrimRemovesBytesUpTo32AtBothEnds) {
    EXPECT_EQ(Trim("\x01\t \r\n10k \x1f\x20"), "10k");
    EXPECT_EQ(Trim(std::string(" a\0b ", 5)), std::string("a\0b", 3));
    EXPECT_EQ(Trim("\x7f"), "\x7f");  // DEL is above 32
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(Trim(std::string("\0\0", 2)), "");
}

// 0x80 counts as content: only bytes from 0 to 32, NUL included, make a text blank.
TEST(Text, BlankMeansNothingAbove32) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(std::string(" \t\r\n\0", 5)));
    EXPECT_FALSE(IsBlank(" . "));
    EXPECT_FALSE(IsBlank("\x80"));
}

TEST(Text, UpToFirstNul) {
    EXPECT_EQ(UpToFirstNul(std::string("A\0B", 3)), "A");
    EXPECT_EQ(UpToFirstNul(std::string("\0B", 2)), "");
    EXPECT_EQ(UpToFirstNul("AB"), "AB");
}

// Only the letters A to Z and a to z fold. Other pairs that differ by 32, such as the Latin-1
// accented letters or "[" and "{", stay different, and a length difference alone makes texts
// unequal.
TEST(Text, SameTextAsciiFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(SameTextAscii("10k", "10K"));
    EXPECT_TRUE(SameTextAscii("Nf", "nF"));
    EXPECT_FALSE(SameTextAscii("\xe9", "\xc9"));  // é and É in Latin-1
    EXPECT_FALSE(SameTextAscii("[", "{"));        // 0x5b and 0x7b differ by 32 too
    EXPECT_FALSE(SameTextAscii("10k", "10k "));
}
