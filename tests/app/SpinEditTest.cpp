// The spin boxes of the toolbar: the rules on their own, then the widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <limits>
#include <string>

#include "app/window/SpinEdit.h"

namespace tallovar {
namespace {

// Bounds of {0, 0} act as no bounds in these cases: -300 stays on focus loss, and stepping down
// from 0 gives -1.
constexpr spin::Bounds kNone{0, 0};
constexpr spin::Bounds kSortIndex{0, 29};

struct ReadCase {
    const char* name;
    const char* text;
    spin::Bounds bounds;
    int value;
};

// Leading spaces are skipped but trailing ones are not. $ and 0x read as hex. Anything unreadable
// or beyond 32 bits reads as the lower bound, so 0 under kNone and 3 under {3, 9}. A readable
// value outside the bounds is returned unclamped, as 40 is.
TEST(SpinRules, TextReadsAsWholeNumberOrLowerBound) {
    const ReadCase cases[] = {
        {"plain", "12", kNone, 12},
        {"negative", "-7", kNone, -7},
        {"plus sign", "+7", kNone, 7},
        {"leading spaces", "  12", kNone, 12},
        {"hexadecimal", "$1F", kNone, 31},
        {"hex with 0x", "0x10", kNone, 16},
        {"32-bit minimum", "-2147483648", kNone, std::numeric_limits<int>::min()},
        {"empty", "", kNone, 0},
        {"lone minus", "-", kNone, 0},
        {"lone plus", "+", kSortIndex, 0},
        {"decimal number", "1.5", kNone, 0},
        {"trailing space", "12 ", kNone, 0},
        {"beyond 32 bits", "2147483648", kNone, 0},
        {"outside the bounds still reads as typed", "40", kSortIndex, 40},
        {"unreadable reads as the lower bound", "1-2", spin::Bounds{3, 9}, 3},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(spin::ReadValue(c.text, c.bounds), c.value) << c.name;
}

struct StepCase {
    const char* name;
    const char* text;
    spin::Bounds bounds;
    int steps;
    const char* result;
};

// The text is read first, the steps are added, and the sum is clamped. Examples: 40 - 1 = 39
// becomes 29, and -8 + 1 = -7 becomes 0. Unreadable text steps from its read value, so "abc" gives
// 0 + 1 = 1. Hex "$10" reads as 16 and steps to decimal "17". The int limits saturate instead of
// wrapping.
TEST(SpinRules, SteppingAddsOneAndAppliesTheBounds) {
    const StepCase cases[] = {
        {"up", "4", kSortIndex, 1, "5"},
        {"down", "4", kSortIndex, -1, "3"},
        {"up at the upper bound", "29", kSortIndex, 1, "29"},
        {"down at the lower bound", "0", kSortIndex, -1, "0"},
        {"far outside comes to the nearer bound", "40", kSortIndex, -1, "29"},
        {"below comes up", "-8", kSortIndex, 1, "0"},
        {"no bounds go negative", "0", kNone, -1, "-1"},
        {"unreadable steps from the lower bound", "abc", kNone, 1, "1"},
        {"decimal steps from the lower bound", "2.5", kSortIndex, 1, "1"},
        {"hexadecimal is read first", "$10", kNone, 1, "17"},
        {"saturates at the top", "2147483647", kNone, 1, "2147483647"},
        {"saturates at the bottom", "-2147483648", kNone, -1, "-2147483648"},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(spin::SteppedText(c.text, c.bounds, c.steps), c.result) << c.name;
}

struct FocusCase {
    const char* name;
    const char* text;
    spin::Bounds bounds;
    const char* result;  // nullptr: the text stays
};

// nullopt means the text stays. Only a readable value outside non-zero bounds is replaced by its
// clamped text. Unreadable text reads as the lower bound, which lies inside, so it is kept as
// typed.
TEST(SpinRules, LosingTheFocusBringsAValueIntoTheBounds) {
    const FocusCase cases[] = {
        {"above", "40", kSortIndex, "29"},
        {"below", "-3", kSortIndex, "0"},
        {"inside", "12", kSortIndex, nullptr},
        {"no bounds", "-300", kNone, nullptr},
        {"unreadable stays (it reads as the bound)", "1.5", kSortIndex, nullptr},
        {"hexadecimal inside stays as typed", "$A", kSortIndex, nullptr},
    };
    for (const FocusCase& c : cases) {
        const std::optional<std::string> text = spin::TextOnFocusLoss(c.text, c.bounds);
        if (c.result == nullptr)
            EXPECT_FALSE(text.has_value()) << c.name;
        else
            EXPECT_EQ(text.value_or("(stays)"), c.result) << c.name;
    }
}

// Typing allows only ASCII digits, signs and the given decimal separator. Hex and spaces, which
// ReadValue accepts, cannot be typed.
TEST(SpinRules, TypingAcceptsDigitsSignsAndTheDecimalSeparator) {
    EXPECT_TRUE(spin::AcceptsText(u"", u'.'));
    EXPECT_TRUE(spin::AcceptsText(u"-12", u'.'));
    EXPECT_TRUE(spin::AcceptsText(u"+1.5", u'.'));
    EXPECT_TRUE(spin::AcceptsText(u"1,5", u','));
    EXPECT_FALSE(spin::AcceptsText(u"1,5", u'.'));
    EXPECT_FALSE(spin::AcceptsText(u"12a", u'.'));
    EXPECT_FALSE(spin::AcceptsText(u" 1", u'.'));
    EXPECT_FALSE(spin::AcceptsText(u"$1F", u'.'));
    EXPECT_FALSE(spin::AcceptsText(u"\u0663", u'.'));  // an Arabic-Indic digit
}

// The line edit gives the focus somewhere to go, so leaving the spin box is a real focus loss.
// SetUp waits for the window to become active so that setFocus takes effect.
class SpinWidget : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(200, 60);
        spin = new TSpinEdit(&window);
        other = new QLineEdit(&window);
        other->move(0, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QString Text() const { return spin->text(); }

    QWidget window;
    TSpinEdit* spin = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(SpinWidget, ArrowKeysStepByOne) {
    spin->SetValue(4);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(Text(), "5");
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(Text(), "3");
    // The arrow button's step goes through the same stepping rule as the keys.
    spin->stepUp();  // what the arrow button does
    EXPECT_EQ(Text(), "4");
}

TEST_F(SpinWidget, TypingRefusesOtherCharacters) {
    spin->setFocus();
    spin->clear();
    // x, the space and a are refused, leaving "-12.5". That text is not a whole number, so Value
    // reads it as the lower bound, 0.
    QTest::keyClicks(spin, "-1x2.5 a");
    EXPECT_EQ(Text(), "-12.5");
    EXPECT_EQ(spin->Value(), 0);  // not a whole number
}

TEST_F(SpinWidget, BoundsApplyOnlyWhenSteppedOrOnLeavingTheBox) {
    // SetBounds does not clamp the current text; only stepping or losing the focus does.
    spin->SetValue(40);  // set before the bounds, as the settings do
    spin->SetBounds(0, 29);
    EXPECT_EQ(Text(), "40");
    EXPECT_EQ(spin->Value(), 40);

    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "35");
    EXPECT_EQ(spin->Value(), 35);  // typing is read as it stands
    // Moving the focus away clamps 35 to the upper bound, 29.
    other->setFocus();
    EXPECT_EQ(Text(), "29");

    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(Text(), "29");
}

TEST_F(SpinWidget, WithoutBoundsNegativeNumbersStay) {
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "-3");
    // Under no bounds, -3 is neither clamped on leaving nor when stepping down to -4.
    other->setFocus();
    EXPECT_EQ(Text(), "-3");
    EXPECT_EQ(spin->Value(), -3);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(Text(), "-4");
}

TEST_F(SpinWidget, UnreadableTextStaysAfterLeavingAndReadsAsZero) {
    spin->SetBounds(0, 29);
    spin->setFocus();
    spin->selectAll();
    // "+" reads as the lower bound 0, which is inside 0..29, so the focus loss leaves the text
    // alone.
    QTest::keyClicks(spin, "+");
    other->setFocus();
    EXPECT_EQ(Text(), "+");
    EXPECT_EQ(spin->Value(), 0);
}

}  // namespace
}  // namespace tallovar
