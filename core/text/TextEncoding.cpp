/*
 * UTF-8 checks and conversions. Utf8SequenceLength validates one sequence, ValidUtf8Prefix walks
 * sequences to the first bad byte, and IsCutUtf8Sequence tells a sequence merely cut by the text's
 * end from a bad one. AppendUtf8 and AppendWindows1252AsUtf8 write the UTF-8 the decoders produce.
 */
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

}  // namespace

// Returns the length of the valid sequence at i (which must lie inside text), or 0 when it is
// invalid or runs past the end. Leads 0x80 to 0xC1 and 0xF5 up are never valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    const std::size_t left = text.size() - i;
    const auto tail = [&](std::size_t k) { return k < left && (byte(k) & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!tail(1) || !tail(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

// Returns the offset of the first byte that starts no valid sequence, or bytes.size() when all are
// valid. A sequence cut by the end stops the prefix before it.
std::size_t ValidUtf8Prefix(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Plain ASCII eight bytes at a time: most text is mostly that.
        std::uint64_t eight = 0;
        if (n - i >= 8 &&
            (std::memcpy(&eight, bytes.data() + i, 8), (eight & 0x8080808080808080ULL) == 0)) {
            i += 8;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) return i;
        i += length;
    }
    return n;
}

bool IsValidUtf8(std::string_view bytes) {
    return ValidUtf8Prefix(bytes) == bytes.size();
}

// True only when the lead at i needs more bytes than the text has and every byte after it is a
// continuation: for text ending in E2 82, i at E2 gives length 3, past the end, and 82 is a
// continuation.
bool IsCutUtf8Sequence(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length <= text.size()) return false;
    for (std::size_t k = i + 1; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return false;
    }
    return true;
}

// Writes code in one to four bytes by its range: U+00E9 is below 0x800, so it becomes 0xC0 | 3 and
// 0x80 | 0x29, which is C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The reserve is an estimate, since bytes 0x80 and up take two or three bytes each; the string
// grows past it when needed.
std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    AppendWindows1252AsUtf8(out, bytes);
    return out;
}

// Bytes below 0x80 are copied as they are, bytes 0x80 to 0x9F are looked up in the table, and
// bytes from 0xA0 up are written as the code point of the same number.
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

// A text with any invalid byte is read whole as Windows-1252, its valid UTF-8 sequences included.
std::string TextAsUtf8(std::string text) {
    if (IsValidUtf8(text)) return text;
    return Windows1252ToUtf8(text);
}

}  // namespace tallovar
