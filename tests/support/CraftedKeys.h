#pragma once
// Keys chosen as an attacker would choose them against a fixed hash: under
// FNV-1a followed by h ^ h >> 29 (the hash the group index once used) they
// all fall in the first 1,024 of 2^21 slots, so a table that hashed them so
// would probe for minutes through a million of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tallovar::testing {

// "k" and i in base 36: the candidates the crafted keys are picked from.
inline std::string CandidateKey(std::uint64_t i) {
    char text[16] = {'k'};
    std::size_t size = 1;
    for (std::uint64_t n = i;; n /= 36) {
        text[size++] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        if (n < 36) break;
    }
    return std::string(text, size);
}

inline std::vector<std::string> KeysCrowdingAFixedHash(std::size_t count) {
    std::vector<std::string> keys;
    keys.reserve(count);
    for (std::uint64_t i = 0; keys.size() < count; ++i) {
        std::string key = CandidateKey(i);
        std::uint64_t h = 14695981039346656037ull;
        for (const char ch : key) {
            h ^= static_cast<unsigned char>(ch);
            h *= 1099511628211ull;
        }
        h ^= h >> 29;
        if ((h & ((std::uint64_t{1} << 21) - 1)) < 1024) keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace tallovar::testing
