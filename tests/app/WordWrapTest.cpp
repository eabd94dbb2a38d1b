// Word wrapping of the reference column, measured with one unit per character.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "app/grid/WordWrap.h"

using namespace tallovar;

namespace {

// Measures each piece by its UTF-16 length, so one unit is one character. The returned spans are
// then turned back into text, and a case compares plain strings.
QStringList Wrap(const QString& text, int width) {
    const auto lines =
        WrapWords(text, width, [](QStringView piece) { return static_cast<int>(piece.size()); });
    QStringList result;
    // Each WrappedLine is an offset and a length into the original text, so spaces dropped at a
    // break and line-break characters lie outside every span.
    for (const WrappedLine& line : lines)
        result << text.sliced(line.Start, line.Length);
    return result;
}

// lines is the expected wrap, compared as a whole, so both the count and the order of lines
// matter.
struct WrapCase {
    std::string name;
    QString text;
    int width;
    QStringList lines;
};

class WrapWordsTable : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapWordsTable, BreaksBetweenWords) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(Wrap(c.text, c.width), c.lines);
}

// Each instance is named by its case, so names must be unique. For example, "R1 R2 R3 R4" at width
// 8 keeps "R1 R2 R3" (exactly 8 units) on one line and wraps "R4".
INSTANTIATE_TEST_SUITE_P(
    WordWrap, WrapWordsTable,
    testing::Values(
        WrapCase{"FitsOnOneLine", "R1 R2", 5, {"R1 R2"}},
        WrapCase{"FillsTheWidthExactly", "R1 R2 R3 R4", 8, {"R1 R2 R3", "R4"}},
        WrapCase{
            "EightReferences", "R1 R2 R3 R4 R5 R6 R7 R8", 7, {"R1 R2", "R3 R4", "R5 R6", "R7 R8"}},
        WrapCase{"WideWordKeepsItsOwnLine", "R1 VERYLONGWORD R2", 5, {"R1", "VERYLONGWORD", "R2"}},
        WrapCase{"AmpersandIsOrdinary", "A&B C&D", 3, {"A&B", "C&D"}},
        WrapCase{"SpacesAtABreakAreDropped", "AB   CD", 3, {"AB", "CD"}},
        WrapCase{"LeadingSpacesStay", "  AB CD", 5, {"  AB", "CD"}},
        WrapCase{"LineBreaksEndLines", "A\r\nB\nC\rD", 10, {"A", "B", "C", "D"}},
        WrapCase{"EmptyLineBetweenBreaks", "A\n\nB", 10, {"A", "", "B"}},
        WrapCase{"FinalBreakMakesNoLine", "A\r\n", 10, {"A"}},
        WrapCase{"OnlySpaces", "   ", 1, {"   "}},
        WrapCase{"ZeroWidthGivesAWordPerLine", "A B C", 0, {"A", "B", "C"}},
        WrapCase{"EmptyTextHasNoLine", "", 10, {}}),
    [](const testing::TestParamInfo<WrapCase>& param) { return param.param.name; });

}  // namespace
