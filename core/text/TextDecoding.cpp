// Bytes to UTF-8 text for the delimited-text reader: byte-order marks, UTF-16
// with or without a mark, Windows-1252 for text that is not valid UTF-8.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/text/DelimitedText.h"
#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

// How much of a text without a byte-order mark is looked at for UTF-16.
constexpr std::size_t kUtf16Window = 1024;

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

// Whether the bytes from i on are the start of a sequence that the next block
// may complete.
[[nodiscard]] bool IncompleteAtEnd(std::string_view text, std::size_t i) {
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

[[nodiscard]] char16_t Utf16Unit(std::string_view bytes, std::size_t i, bool bigEndian) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

// Appends the UTF-16 text; returns how many bytes it took. Unless last, a
// final odd byte or high surrogate stays for the next block to complete;
// when last they become U+FFFD, as unpaired surrogates do anywhere.
std::size_t AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian, bool last) {
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t code = Utf16Unit(bytes, i, bigEndian);
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 3 < bytes.size()) {
                const char16_t low = Utf16Unit(bytes, i + 2, bigEndian);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    AppendUtf8(out, 0x10000 + ((char32_t{code} - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            } else if (!last) {
                return i;  // its low half may be in the next block
            }
        }
        AppendUtf8(out, code >= 0xD800 && code <= 0xDFFF ? kReplacement : code);
    }
    if (i < bytes.size() && !last) return i;
    if (i < bytes.size()) AppendUtf8(out, kReplacement);  // a last odd byte
    return bytes.size();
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

// What the start of the bytes (a kilobyte at least, or all of them) says
// about the whole.
struct Detection {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t markLength = 0;
    bool repair = false;  // UTF-8 chosen or marked: bad bytes become U+FFFD
};

[[nodiscard]] Detection Detect(std::string_view start, EncodingChoice choice) {
    const bool utf8Mark = StartsWith(start, kUtf8Mark);
    const bool leMark = StartsWith(start, kUtf16LeMark);
    const bool beMark = StartsWith(start, kUtf16BeMark);
    switch (choice) {
        case EncodingChoice::Windows1252:
            return {.encoding = TextEncoding::Windows1252};
        case EncodingChoice::Utf8:
            return {.markLength = utf8Mark ? kUtf8Mark.size() : 0, .repair = true};
        case EncodingChoice::Utf16:
            if (leMark || beMark)
                return {.encoding = beMark ? TextEncoding::Utf16Be : TextEncoding::Utf16Le,
                        .markLength = 2};
            return {.encoding = Utf16NulSide(start) == NulSide::Even ? TextEncoding::Utf16Be
                                                                     : TextEncoding::Utf16Le};
        case EncodingChoice::Auto:
            break;
    }
    if (utf8Mark) return {.markLength = kUtf8Mark.size(), .repair = true};
    if (leMark || beMark)
        return {.encoding = beMark ? TextEncoding::Utf16Be : TextEncoding::Utf16Le,
                .markLength = 2};
    switch (Utf16NulSide(start)) {
        case NulSide::Odd:
            return {.encoding = TextEncoding::Utf16Le};
        case NulSide::Even:
            return {.encoding = TextEncoding::Utf16Be};
        case NulSide::None:
            break;
    }
    return {};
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
    const Detection found = Detect(bytes, choice);
    if (found.encoding == TextEncoding::Utf8) {
        if (IsValidUtf8(bytes)) {
            // The usual case: cleaned where it lies, without a copy.
            DecodedText decoded;
            decoded.byteOrderMark = found.markLength > 0;
            bytes.erase(0, found.markLength);
            decoded.text = std::move(bytes);
            decoded.nulsReplaced = ReplaceNuls(decoded.text);
            return decoded;
        }
        if (!found.repair) choice = EncodingChoice::Windows1252;
    }
    TextDecoder decoder(choice);
    DecodedText decoded;
    // Neither call can fail: only Auto falls back, and Auto is decided above.
    (void)decoder.Feed(bytes, decoded.text);
    bytes = std::string();
    (void)decoder.Finish(decoded.text);
    decoded.encoding = decoder.Encoding();
    decoded.byteOrderMark = decoder.ByteOrderMark();
    decoded.nulsReplaced = decoder.NulsReplaced();
    return decoded;
}

bool TextDecoder::Feed(std::string_view block, std::string& out) {
    if (decided_) return Decode(block, false, out);
    pending_.append(block);
    if (pending_.size() < kUtf16Window) return true;
    return Decode({}, false, out);
}

bool TextDecoder::Finish(std::string& out) {
    return Decode({}, true, out);
}

bool TextDecoder::Decode(std::string_view block, bool last, std::string& out) {
    if (!decided_) {
        const Detection found = Detect(pending_, choice_);
        decided_ = true;
        encoding_ = found.encoding;
        repair_ = found.repair;
        byteOrderMark_ = found.markLength > 0;
        pending_.erase(0, found.markLength);
    }
    // Bytes a previous block left undecoded go first.
    std::string joined;
    std::string_view bytes = block;
    if (!pending_.empty()) {
        joined = std::move(pending_);
        joined.append(block);
        bytes = joined;
    }
    pending_.clear();
    const std::size_t start = out.size();
    switch (encoding_) {
        case TextEncoding::Windows1252:
            AppendWindows1252AsUtf8(out, bytes);
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            const std::size_t used =
                AppendUtf16(out, bytes, encoding_ == TextEncoding::Utf16Be, last);
            pending_.assign(bytes.substr(used));
            break;
        }
        case TextEncoding::Utf8: {
            std::size_t i = 0;
            std::size_t copied = 0;
            while (i < bytes.size()) {
                i = SkipPlainAscii(bytes, i);
                if (i >= bytes.size()) break;
                const std::size_t length = Utf8SequenceLength(bytes, i);
                if (length > 0) {
                    i += length;
                    continue;
                }
                if (!last && IncompleteAtEnd(bytes, i)) break;
                if (!repair_) {
                    encoding_ = TextEncoding::Windows1252;
                    return false;
                }
                out.append(bytes.substr(copied, i - copied));
                AppendUtf8(out, kReplacement);
                copied = ++i;
            }
            out.append(bytes.substr(copied, i - copied));
            pending_.assign(bytes.substr(i));
            break;
        }
    }
    for (char* at = static_cast<char*>(std::memchr(out.data() + start, 0, out.size() - start));
         at != nullptr; at = static_cast<char*>(std::memchr(
                            at, 0, out.size() - static_cast<std::size_t>(at - out.data())))) {
        *at = ' ';
        ++nulsReplaced_;
    }
    return true;
}

}  // namespace tallovar
