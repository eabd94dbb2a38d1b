#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "core/text/KeyedHash.h"
#include "core/text/Text.h"

using tallovar::KeyedHash;

namespace {

// SipHash-1-3 written out plainly, byte by byte, from its description.
std::uint64_t PlainSipHash13(std::uint64_t k0, std::uint64_t k1, const std::string& message) {
    std::uint64_t v[4] = {k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull,
                          k0 ^ 0x6c7967656e657261ull, k1 ^ 0x7465646279746573ull};
    const auto round = [&] {
        v[0] += v[1];
        v[1] = std::rotl(v[1], 13) ^ v[0];
        v[0] = std::rotl(v[0], 32);
        v[2] += v[3];
        v[3] = std::rotl(v[3], 16) ^ v[2];
        v[0] += v[3];
        v[3] = std::rotl(v[3], 21) ^ v[0];
        v[2] += v[1];
        v[1] = std::rotl(v[1], 17) ^ v[2];
        v[2] = std::rotl(v[2], 32);
    };
    std::string padded = message;
    while (padded.size() % 8 != 7)
        padded.push_back('\0');
    padded.push_back(static_cast<char>(message.size() & 0xff));
    for (std::size_t at = 0; at < padded.size(); at += 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 8; i-- > 0;)
            word = (word << 8) | static_cast<unsigned char>(padded[at + i]);
        v[3] ^= word;
        round();
        v[0] ^= word;
    }
    v[2] ^= 0xff;
    for (int i = 0; i < 3; ++i)
        round();
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

}  // namespace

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

TEST(KeyedHash, GivesThePlainSipHashAtEveryLength) {
    // Every length of a short last word, after no, one and two whole words,
    // and a last word of high bytes.
    std::mt19937_64 random(20241216);
    const std::uint64_t k0 = random();
    const std::uint64_t k1 = random();
    const KeyedHash hash(k0, k1);
    for (std::size_t length = 0; length <= 300; length += length < 24 ? 1 : 69) {
        std::string message;
        for (std::size_t i = 0; i < length; ++i)
            message.push_back(static_cast<char>(random()));
        EXPECT_EQ(hash(message), PlainSipHash13(k0, k1, message)) << length;
        EXPECT_EQ(hash(std::string(length, '\xff')),
                  PlainSipHash13(k0, k1, std::string(length, '\xff')))
            << length;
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
