#pragma once
// The whole-number text rule written out from its description, independently
// of lib/PlixUtils: leading spaces, then a signed decimal number in the 32-bit
// range or a hexadecimal one after "$", "x", "X", "0x" or "0X" (at most 8
// significant digits, two's complement), and nothing after it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallovar::fuzz {

inline bool IsDecimalDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
inline bool IsHexDigit(char ch) {
    return IsDecimalDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

inline std::optional<std::int32_t> ReferenceWholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (text.empty()) return std::nullopt;

    std::string_view digits;
    bool hex = false;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        digits = text.substr(2);
    } else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
        hex = true;
        digits = text.substr(1);
    }
    if (hex) {
        if (digits.empty()) return std::nullopt;
        for (const char ch : digits)
            if (!IsHexDigit(ch)) return std::nullopt;
        while (digits.size() > 1 && digits.front() == '0')
            digits.remove_prefix(1);
        if (digits.size() > 8) return std::nullopt;
        std::uint32_t value = 0;
        for (const char ch : digits) {
            const int d = IsDecimalDigit(ch) ? ch - '0' : (ch | 0x20) - 'a' + 10;
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char ch : text)
        if (!IsDecimalDigit(ch)) return std::nullopt;
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    if (text.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char ch : text)
        magnitude = magnitude * 10 + (ch - '0');
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace tallovar::fuzz
