// JSON strings that give a cell's bytes back: characters as they are, each
// byte of no character as the surrogate that stands for it.

#include "core/io/JsonText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/text/TextEncoding.h"

using namespace tallovar;

namespace {

// The input bytes and the JSON text expected for them, quotes included.
struct Case {
    const char* name;
    std::string bytes;
    std::string json;
};

// clang-format off
const Case kCases[] = {
    {"Empty", "", R"("")"},
    {"Ascii", "R1 10k", R"("R1 10k")"},
    {"Ohm", "10k\xCE\xA9", "\"10k\xCE\xA9\""},
    {"Micro", "4.7\xC2\xB5" "F", "\"4.7\xC2\xB5" "F\""},
    {"PlusMinus", "\xC2\xB1" "1%", "\"\xC2\xB1" "1%\""},
    {"FourByteCharacter", "\xF0\x9F\x94\x8C", "\"\xF0\x9F\x94\x8C\""},
    {"ByteFF", "a\xFF" "b", R"("a\udcffb")"},
    {"Windows1252Micro", "4.7\xB5" "F", R"("4.7\udcb5F")"},
    {"SequenceCutShortAtTheEnd", "R1\xE2\x82", R"("R1\udce2\udc82")"},
    {"SequenceCutShortByAscii", "\xE2\x82" "A", R"("\udce2\udc82A")"},
    {"Overlong", "\xC0\xAF", R"("\udcc0\udcaf")"},
    {"EncodedSurrogate", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
    {"AboveTheLastCharacter", "\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
    {"StrayByteBesideACharacter", "\xB5\xC2\xB5", "\"\\udcb5\xC2\xB5\""},
    {"Controls", std::string("\x00\x01\t\n\r\x1b\x1f\x7f", 8),
     R"("\u0000\u0001\u0009\u000a\u000d\u001b\u001f\u007f")"},
    {"QuoteAndBackslash", "5\" \\x", R"("5\" \\x")"},
};
// clang-format on

class JsonTextCases : public ::testing::TestWithParam<Case> {};

// The output starts with "[" to show that AppendJsonString appends to what out already holds.
TEST_P(JsonTextCases, WritesTheCharactersAndEscapesTheRest) {
    std::string out = "[";
    AppendJsonString(out, GetParam().bytes);
    EXPECT_EQ(out, "[" + GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(JsonText, JsonTextCases, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(JsonText, EveryLoneByte) {
    for (int byte = 0; byte < 256; ++byte) {
        std::string out;
        AppendJsonString(out, std::string(1, static_cast<char>(byte)));
        std::string expected;
        if (byte == '"' || byte == '\\') {
            expected = std::string("\"\\") + static_cast<char>(byte) + "\"";
        } else if (byte >= 0x20 && byte < 0x7f) {
            expected = "\"" + std::string(1, static_cast<char>(byte)) + "\"";
        } else {
            // Controls and DEL as themselves; a high byte alone is no character.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", byte < 0x80 ? byte : 0xDC00 | byte);
            expected = std::string("\"") + hex + "\"";
        }
        EXPECT_EQ(out, expected) << byte;
    }
}

TEST(JsonText, AnyBytesGiveValidUtf8) {
    // A fixed seed makes a failing round repeat; lengths run from 0 to 11 bytes.
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 12, '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(rng());
        std::string out;
        AppendJsonString(out, bytes);
        // Whatever bytes go in, escaping keeps every byte that is no character out of the output.
        EXPECT_TRUE(IsValidUtf8(out)) << round;
    }
}

TEST(JsonText, ListsOfStrings) {
    std::string out;
    // An empty list gives []; both calls append to the same string.
    AppendJsonStrings(out, {});
    AppendJsonStrings(out, {"R1", "\xCE\xA9"});
    EXPECT_EQ(out, "[][\"R1\",\"\xCE\xA9\"]");
}

}  // namespace
