#include "core/text/TextEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tallovar {

namespace {

// The characters of bytes 0x80 to 0x9F; the others are their own code.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::size_t Utf8CharLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char lead = *at;
    if (lead < 0x80) return 1;
    std::size_t more = 0;
    // The range the second byte must fall in rules out overlong forms,
    // surrogates and codes above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() <= more) return 0;
    if (at[1] < low || at[1] > high) return 0;
    for (std::size_t i = 2; i <= more; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF) return 0;
    return more + 1;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Plain ASCII eight bytes at a time: most text is mostly that.
        std::uint64_t eight = 0;
        if (bytes.size() - at >= 8 &&
            (std::memcpy(&eight, bytes.data() + at, 8), (eight & 0x8080808080808080ULL) == 0)) {
            at += 8;
            continue;
        }
        const std::size_t length = Utf8CharLength(bytes.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    AppendWindows1252AsUtf8(out, bytes);
    return out;
}

void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes) {
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80)
            out += ch;
        else if (byte < 0xA0)
            AppendUtf8(out, kWindows1252High[byte - 0x80]);
        else
            AppendUtf8(out, byte);
    }
}

std::string TextAsUtf8(std::string text) {
    if (IsValidUtf8(text)) return text;
    return Windows1252ToUtf8(text);
}

}  // namespace tallovar
