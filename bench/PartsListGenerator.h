#pragma once
// Parts lists for the benchmarks: one component per line, 8 tab-separated
// fields (reference, value, package, x, y, rotation, side, fit marker), about
// 2,000 distinct values whose repeats differ in case and surrounding blanks,
// and 10% of the lines marked "NF" (not fitted). The same seed always gives
// the same bytes.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/table/ColumnOptions.h"

namespace tallovar::bench {

inline constexpr int kRefColumn = 0;
inline constexpr int kValueColumn = 1;
inline constexpr int kSkipColumn = 7;
inline constexpr const char* kSkipMarker = "NF";
inline constexpr int kDistinctValues = 2000;

// The options that collate a generated list: group by value, join the
// references, drop the lines marked NF.
inline ColumnOptions PartsListOptions() {
    return {.CompRefIndex = kRefColumn,
            .SortIndex = kValueColumn,
            .DoSkip = true,
            .SkipIndex = kSkipColumn,
            .Criteria = std::string(kSkipMarker)};
}

// A small, fast generator whose output is the same on every platform.
class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

  private:
    std::uint64_t state_;
};

// The lines of a generated list, each ended by CR LF.
inline std::string GeneratePartsList(std::size_t rows, std::uint64_t seed = 1) {
    struct Kind {
        const char* prefix;
        const char* package;
    };
    static const Kind kKinds[] = {
        {"R", "R_0603_1608Metric"},  {"C", "C_0805_2012Metric"},        {"L", "L_1210_3225Metric"},
        {"D", "D_SOD-123"},          {"U", "SOIC-8_3.9x4.9mm_P1.27mm"}, {"Q", "SOT-23"},
        {"FB", "L_0402_1005Metric"}, {"J", "PinHeader_1x04_P2.54mm"}};
    static const char* const kUnits[] = {"", "k", "M", "pF", "nF", "uF", "nH", "uH"};
    static const char* const kPads[] = {" ", "  ", "   "};

    std::vector<std::string> values;
    values.reserve(kDistinctValues);
    for (int v = 0; v < kDistinctValues; ++v)
        values.push_back(std::to_string(1 + v / 8) + kUnits[v % 8]);

    SplitMix64 random(seed);
    std::string text;
    text.reserve(rows * 80);
    char number[32];
    for (std::size_t i = 0; i < rows; ++i) {
        const std::uint32_t v = random.Below(kDistinctValues);
        const Kind& kind = kKinds[v % 8];
        text.append(kind.prefix).append(std::to_string(i + 1)).push_back('\t');

        std::string value = values[v];
        const std::uint32_t look = random.Below(20);
        if (look < 3) {
            for (char& ch : value)
                ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        } else if (look < 5) {
            for (char& ch : value)
                ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
        }
        if (random.Below(10) == 0) value.insert(0, kPads[random.Below(3)]);
        if (random.Below(10) == 0) value.append(kPads[random.Below(2)]);
        text.append(value).push_back('\t');

        text.append(kind.package).push_back('\t');
        for (int axis = 0; axis < 2; ++axis) {
            const int micrometres = static_cast<int>(random.Below(200000)) - 100000;
            std::snprintf(number, sizeof number, "%.6f\t", micrometres / 1000.0);
            text.append(number);
        }
        text.append(std::to_string(random.Below(4) * 90)).append(".000000\t");
        text.append(random.Below(2) == 0 ? "top\t" : "bottom\t");
        text.append(random.Below(10) == 0 ? kSkipMarker : "fit").append("\r\n");
    }
    return text;
}

}  // namespace tallovar::bench
