#pragma once
// Keys chosen as an attacker would choose them against a fixed hash: under
// the hash they are crafted for, they all fall in the first 1,024 of 2^21
// slots, so a table that hashed them so would probe for minutes through a
// million of them. Two fixed hashes the program once used: FNV-1a followed by
// h ^ h >> 29 (the group index of the plain collate, the duplicate references
// of the collate with options), and the same with the key's length mixed in
// at the end (the group keys of the collate with options, one key column).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

inline std::uint64_t FnvHash(std::string_view key) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char ch : key) {
        h ^= static_cast<unsigned char>(ch);
        h *= 1099511628211ull;
    }
    return h;
}

inline std::uint64_t FixedHash(std::string_view key) {
    const std::uint64_t h = FnvHash(key);
    return h ^ (h >> 29);
}

inline std::uint64_t FixedKeyHash(std::string_view key) {
    std::uint64_t h = FnvHash(key);
    h ^= key.size();
    h *= 1099511628211ull;
    return h ^ (h >> 29);
}

// The first count candidates that hash into the first 1,024 of 2^21 slots.
template <typename Hash>
std::vector<std::string> KeysCrowding(std::size_t count, Hash&& hash) {
    std::vector<std::string> keys;
    keys.reserve(count);
    for (std::uint64_t i = 0; keys.size() < count; ++i) {
        std::string key = CandidateKey(i);
        if ((hash(key) & ((std::uint64_t{1} << 21) - 1)) < 1024) keys.push_back(std::move(key));
    }
    return keys;
}

inline std::vector<std::string> KeysCrowdingAFixedHash(std::size_t count) {
    return KeysCrowding(count, FixedHash);
}

inline std::vector<std::string> KeysCrowdingAFixedKeyHash(std::size_t count) {
    return KeysCrowding(count, FixedKeyHash);
}

}  // namespace tallovar::testing
