#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/text/KeyedHash.h"
#include "core/text/Text.h"

using tallovar::KeyedHash;

TEST(KeyedHash, GivesSipHashValues) {
    // SipHash-1-3 of the messages 00 01 .. (n - 1) under the key 00 01 .. 0f,
    // from a plain reference implementation that gives the published
    // SipHash-2-4 values when run with two and four rounds.
    const KeyedHash hash(0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull);
    struct Case {
        std::size_t length;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0, 0xabac0158050fc4dcull},  {7, 0xd3927d989bb11140ull},  {8, 0x369095118d299a8eull},
        {15, 0xd320d86d2a519956ull}, {16, 0xcc4fdd1a7d908b66ull}, {63, 0x9d199062b7bbb3a8ull},
    };
    for (const Case& c : cases) {
        std::string message;
        for (std::size_t i = 0; i < c.length; ++i)
            message.push_back(static_cast<char>(i));
        EXPECT_EQ(hash(message), c.expected) << c.length;
        // None of these bytes is a capital letter.
        EXPECT_EQ(hash.FoldedAscii(message), c.expected) << c.length;
    }
}

TEST(KeyedHash, FoldedHashIsTheHashOfTheLoweredText) {
    // Every byte, at every place of a word and in the short last word.
    const KeyedHash hash;
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t at = 0; at < 17; ++at) {
            std::string text = "Part-NUMBER-mixed";
            text[at] = static_cast<char>(byte);
            ASSERT_EQ(hash.FoldedAscii(text), hash(tallovar::AsciiLowerCopy(text)))
                << byte << " at " << at;
        }
    }
}
