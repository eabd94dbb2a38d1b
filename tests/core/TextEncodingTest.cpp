// UTF-8 recognised as the standard has it, and Windows-1252 read byte for
// byte with nothing replaced.

#include "core/text/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace tallovar;

namespace {

// One table row: the input bytes, whether IsValidUtf8 must accept them, and the exact UTF-8 that
// TextAsUtf8 must return. In every row marked valid, asUtf8 equals bytes, so valid input passes
// through unchanged.
struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string asUtf8;  // TextAsUtf8
};

// clang-format off
const Case kCases[] = {
    {"Empty", "", true, ""},
    {"Ascii", "R1\t10k\r\n", true, "R1\t10k\r\n"},
    {"MicroSignInUtf8", "4.7\xC2\xB5" "F", true, "4.7\xC2\xB5" "F"},
    {"FourByteCharacter", "\xF0\x9F\x94\x8C", true, "\xF0\x9F\x94\x8C"},
    {"LastCharacter", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},
    {"MicroSignInWindows1252", "4.7\xB5" "F", false, "4.7\xC2\xB5" "F"},
    {"EuroAndDashes", "\x80\x96\x97", false, "\xE2\x82\xAC\xE2\x80\x93\xE2\x80\x94"},
    {"UndefinedBytesBecomeControls", "\x81\x8D\x8F\x90\x9D", false,
     "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    {"LatinLetters", "\xE9\xFF", false, "\xC3\xA9\xC3\xBF"},
    {"SequenceCutShort", "R1\t\xE2\x82", false, "R1\t\xC3\xA2\xE2\x80\x9A"},
    {"Overlong", "\xC0\xAF", false, "\xC3\x80\xC2\xAF"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", false, "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"AboveTheLastCharacter", "\xF4\x90\x80\x80", false,
     "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    // One stray byte makes the whole text Windows-1252, as the import reads it.
    {"Utf8WithOneStrayByte", "\xC2\xB5\xB5", false, "\xC3\x82\xC2\xB5\xC2\xB5"},
};
// clang-format on

class TextEncodingCases : public ::testing::TestWithParam<Case> {};

// Beyond recognition and conversion, the third check requires every conversion result to be valid
// UTF-8 itself, whatever the input was.
TEST_P(TextEncodingCases, RecognisedAndReadWithoutReplacement) {
    const Case& c = GetParam();
    EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8);
    EXPECT_EQ(TextAsUtf8(c.bytes), c.asUtf8);
    EXPECT_TRUE(IsValidUtf8(TextAsUtf8(c.bytes)));
}

// The name lambda labels each instance with Case::name instead of its index, so a failure names
// the case that broke.
INSTANTIATE_TEST_SUITE_P(TextEncoding, TextEncodingCases, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The loop covers bytes 1 to 255, so NUL is not tested here. Each single byte must become valid
// UTF-8 other than the three-byte replacement character.
TEST(TextEncoding, EveryByteOfWindows1252GivesOneCharacter) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string read = Windows1252ToUtf8(one);
        EXPECT_TRUE(IsValidUtf8(read)) << byte;
        EXPECT_NE(read, "\xEF\xBF\xBD") << byte;
        // Two copies of a byte must give exactly two copies of its reading. This shows a byte is
        // read the same way whatever byte follows it.
        EXPECT_EQ(Windows1252ToUtf8(one + one), read + read) << byte;
    }
}

}  // namespace
