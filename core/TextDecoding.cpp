// Bytes to UTF-8 text for the delimited-text reader: byte-order marks, UTF-16
// with or without a mark, Windows-1252 for text that is not valid UTF-8.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/DelimitedText.h"

namespace tallovar {

namespace {

// How much of a text without a byte-order mark is looked at for UTF-16.
constexpr std::size_t kUtf16Window = 1024;

// Windows-1252's 0x80-0x9F; the five bytes it leaves undefined map to the C1
// controls of the same number, as browsers do.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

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

[[nodiscard]] bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The length of the valid UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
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

// Eight bytes at a time while they are all ASCII and none is NUL: most text
// passes here.
[[nodiscard]] std::size_t SkipPlainAscii(std::string_view text, std::size_t i) {
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (i + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        const bool hasHigh = (word & kHigh) != 0;
        const bool hasZero = ((word - kLow) & ~word & kHigh) != 0;
        if (hasHigh || hasZero) break;
        i += 8;
    }
    return i;
}

[[nodiscard]] bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        i = SkipPlainAscii(text, i);
        if (i >= text.size()) break;
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// NULs become spaces in place; returns how many.
std::size_t ReplaceNuls(std::string& text) {
    std::size_t count = 0;
    for (char* at = static_cast<char*>(std::memchr(text.data(), 0, text.size())); at != nullptr;
         at = static_cast<char*>(std::memchr(
             at + 1, 0, text.size() - static_cast<std::size_t>(at + 1 - text.data())))) {
        *at = ' ';
        ++count;
    }
    return count;
}

// UTF-8 as chosen: each byte that starts no valid sequence becomes U+FFFD, so
// the cells are always valid UTF-8. Valid text is kept as it is, in place.
void RepairUtf8(std::string& text) {
    if (IsValidUtf8(text)) return;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            AppendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    text = std::move(out);
}

[[nodiscard]] std::string FromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80)
            out.push_back(ch);
        else if (byte < 0xA0)
            AppendUtf8(out, kCp1252High[byte - 0x80]);
        else
            AppendUtf8(out, byte);
    }
    return out;
}

[[nodiscard]] std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2 + bytes.size() / 4);
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t{code} - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? kReplacement : code);
    }
    if (i < bytes.size()) AppendUtf8(out, kReplacement);  // a last odd byte
    return out;
}

// Which side of the first kilobyte's byte pairs is plainly NUL: nothing when
// neither is (or the text is too short to tell).
enum class NulSide { None, Odd, Even };

[[nodiscard]] NulSide Utf16NulSide(std::string_view bytes) {
    const std::size_t pairs = std::min(bytes.size(), kUtf16Window) / 2;
    if (pairs == 0) return NulSide::None;
    std::size_t evenNuls = 0;
    std::size_t oddNuls = 0;
    for (std::size_t p = 0; p < pairs; ++p) {
        evenNuls += bytes[2 * p] == '\0' ? 1 : 0;
        oddNuls += bytes[2 * p + 1] == '\0' ? 1 : 0;
    }
    // Plain ASCII in UTF-16 has a NUL in every pair; letters of other scripts
    // leave a few pairs without one, and 8-bit text has almost none.
    const auto plainly = [&](std::size_t nuls, std::size_t other) {
        return nuls * 10 >= pairs * 9 && other * 10 < pairs;
    };
    if (plainly(oddNuls, evenNuls)) return NulSide::Odd;
    if (plainly(evenNuls, oddNuls)) return NulSide::Even;
    return NulSide::None;
}

void DecodeUtf16(DecodedText& decoded, std::string_view bytes, bool bigEndian) {
    decoded.encoding = bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
    decoded.text = FromUtf16(bytes, bigEndian);
}

}  // namespace

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
            return "UTF-16 LE";
        case TextEncoding::Utf16Be:
            return "UTF-16 BE";
        case TextEncoding::Windows1252:
            return "Windows-1252";
    }
    return "UTF-8";
}

DecodedText DecodeText(std::string bytes, EncodingChoice choice) {
    DecodedText decoded;
    const std::string_view view = bytes;
    const bool utf16Mark = StartsWith(view, kUtf16LeMark) || StartsWith(view, kUtf16BeMark);
    const bool utf8Mark = StartsWith(view, kUtf8Mark);

    bool utf16 = choice == EncodingChoice::Utf16;
    bool bigEndian = StartsWith(view, kUtf16BeMark);
    if (choice == EncodingChoice::Auto) {
        if (utf16Mark) {
            utf16 = true;
        } else if (!utf8Mark) {
            const NulSide side = Utf16NulSide(view);
            utf16 = side != NulSide::None;
            bigEndian = side == NulSide::Even;
        }
    } else if (utf16 && !utf16Mark) {
        bigEndian = Utf16NulSide(view) == NulSide::Even;
    }

    if (utf16) {
        decoded.byteOrderMark = utf16Mark;
        DecodeUtf16(decoded, view.substr(utf16Mark ? 2 : 0), bigEndian);
    } else if (choice == EncodingChoice::Windows1252 ||
               (choice == EncodingChoice::Auto && !utf8Mark && !IsValidUtf8(view))) {
        decoded.encoding = TextEncoding::Windows1252;
        decoded.text = FromWindows1252(view);
    } else {
        // UTF-8, found or chosen: cleaned where it lies.
        decoded.byteOrderMark = utf8Mark;
        if (utf8Mark) bytes.erase(0, kUtf8Mark.size());
        decoded.text = std::move(bytes);
        if (choice == EncodingChoice::Utf8 || utf8Mark) RepairUtf8(decoded.text);
    }
    decoded.nulsReplaced = ReplaceNuls(decoded.text);
    return decoded;
}

}  // namespace tallovar
