#include "core/text/KeyedHash.h"

#include <bit>
#include <cstring>
#include <random>

namespace tallovar {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Lowers the ASCII capitals among the eight bytes of word, leaving every
// other byte alone.
std::uint64_t LowerAscii(std::uint64_t word) {
    const std::uint64_t low7 = word & ~kHighBits;
    const std::uint64_t pastZ = low7 + (0x7f - 'Z') * kOnes;  // high bit set above 'Z'
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;  // high bit set from 'A' on
    const std::uint64_t capital = (fromA & ~pastZ & ~word) & kHighBits;
    return word | (capital >> 2);
}

// Up to eight bytes as a little-endian number, the missing high bytes zero.
std::uint64_t LoadLittleEndian(const char* bytes, std::size_t count) {
    unsigned char buffer[8] = {};
    if (count > 0) std::memcpy(buffer, bytes, count);
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word = 0;
        std::memcpy(&word, buffer, sizeof word);
        return word;
    }
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | buffer[i];
    return word;
}

template <typename Word>
Word LoadNative(const char* bytes) {
    Word word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The last count (fewer than eight) bytes of text, as LoadLittleEndian
// gives them, read in whole words: a short copy into a buffer costs a call
// and a stall of its own on every key.
std::uint64_t LoadTail(std::string_view text, std::size_t count) {
    if constexpr (std::endian::native != std::endian::little)
        return LoadLittleEndian(text.data() + text.size() - count, count);
    if (count == 0) return 0;
    const char* const end = text.data() + text.size();
    // The eight bytes up to the end, the ones before the tail shifted out.
    if (text.size() >= 8) return LoadNative<std::uint64_t>(end - 8) >> (8 * (8 - count));
    const char* const start = end - count;
    if (count >= 4) {
        // Two words of four that overlap when count is under eight.
        const std::uint64_t low = LoadNative<std::uint32_t>(start);
        const std::uint64_t high = LoadNative<std::uint32_t>(end - 4);
        return low | (high << (8 * (count - 4)));
    }
    const auto byte = [](char ch) { return std::uint64_t{static_cast<unsigned char>(ch)}; };
    return byte(start[0]) | (byte(start[count / 2]) << (8 * (count / 2))) |
           (byte(end[-1]) << (8 * (count - 1)));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void Absorb(std::uint64_t word) {
        v3 ^= word;
        Round();
        v0 ^= word;
    }
};

}  // namespace

KeyedHash::KeyedHash() {
    std::random_device device;
    const auto draw = [&] { return (std::uint64_t{device()} << 32) | std::uint64_t{device()}; };
    k0_ = draw();
    k1_ = draw();
}

std::uint64_t KeyedHash::operator()(std::string_view text) const {
    return Of<false>(text);
}

std::uint64_t KeyedHash::FoldedAscii(std::string_view text) const {
    return Of<true>(text);
}

template <bool Fold>
std::uint64_t KeyedHash::Of(std::string_view text) const {
    SipState s{k0_ ^ 0x736f6d6570736575ull, k1_ ^ 0x646f72616e646f6dull,
               k0_ ^ 0x6c7967656e657261ull, k1_ ^ 0x7465646279746573ull};
    const std::size_t whole = text.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        const std::uint64_t word = LoadLittleEndian(text.data() + at, 8);
        s.Absorb(Fold ? LowerAscii(word) : word);
    }
    // The last word: the remaining bytes and the length in its top byte.
    std::uint64_t last = LoadTail(text, text.size() - whole);
    if (Fold) last = LowerAscii(last);
    s.Absorb(last | (std::uint64_t{text.size() & 0xff} << 56));
    s.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace tallovar
