/*
 * Turns bytes into UTF-8 text in two steps: DecideTextReading looks once at the bytes' start and
 * fixes a TextReading, then a TextDecoder follows it block by block. The decoder keeps the bytes
 * of a character cut by a block's end in pending_ for the next block. It skips the byte-order mark
 * through markLeft_, even across blocks, and makes NULs spaces until a run of kNulRunEndsText ends
 * the text. DecodeText runs the same decoder over all the bytes at once, or only the NUL pass on
 * valid UTF-8 in place.
 */
#include "core/text/TextDecoding.h"

#include <algorithm>
#include <cstring>

#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

// How much of a text without a byte-order mark is looked at for UTF-16.
constexpr std::size_t kUtf16Window = 1024;

// The replacement character written for unpaired surrogates, for a last odd UTF-16 byte and, when
// replaceBadBytes is set, for bytes that are not UTF-8.
constexpr char32_t kReplacement = 0xFFFD;

[[nodiscard]] bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The code unit at i and i + 1 in the given byte order; the caller keeps i + 1 inside bytes.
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
                    // A high and a low half join: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    AppendUtf8(out, 0x10000 + ((char32_t{code} - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            } else if (!last) {
                return i;  // its low half may be in the next block
            }
        }
        // A lone low half ends here as U+FFFD. So does a high half whose next unit is not a low
        // one, or a high half at the end of the last block.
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
        // Needs at least nine in ten pairs with a NUL on one side and fewer than one in ten on the
        // other: for 512 pairs, 461 or more against 51 or fewer.
        return nuls * 10 >= pairs * 9 && other * 10 < pairs;
    };
    if (plainly(oddNuls, evenNuls)) return NulSide::Odd;
    if (plainly(evenNuls, oddNuls)) return NulSide::Even;
    return NulSide::None;
}

// Both UTF-16 marks are two bytes long; the length is 0 when the reading saw no mark.
[[nodiscard]] std::size_t MarkLength(const TextReading& reading) {
    if (!reading.byteOrderMark) return 0;
    return reading.encoding == TextEncoding::Utf8 ? kUtf8Mark.size() : kUtf16LeMark.size();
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

TextReading DecideTextReading(std::string_view start, bool whole, EncodingChoice choice) {
    const bool utf8Mark = StartsWith(start, kUtf8Mark);
    const bool leMark = StartsWith(start, kUtf16LeMark);
    const bool beMark = StartsWith(start, kUtf16BeMark);
    const TextReading utf16Marked{
        .encoding = beMark ? TextEncoding::Utf16Be : TextEncoding::Utf16Le, .byteOrderMark = true};
    switch (choice) {
        case EncodingChoice::Windows1252:
            return {.encoding = TextEncoding::Windows1252};
        case EncodingChoice::Utf8:
            return {.byteOrderMark = utf8Mark, .replaceBadBytes = true};
        case EncodingChoice::Utf16:
            if (leMark || beMark) return utf16Marked;
            // Without a mark, NULs on the even side mean big-endian; anything else, even no NULs
            // at all, is read as little-endian.
            return {.encoding = Utf16NulSide(start) == NulSide::Even ? TextEncoding::Utf16Be
                                                                     : TextEncoding::Utf16Le};
        case EncodingChoice::Auto:
            break;
    }
    if (utf8Mark) return {.byteOrderMark = true, .replaceBadBytes = true};
    if (leMark || beMark) return utf16Marked;
    switch (Utf16NulSide(start)) {
        case NulSide::Odd:
            return {.encoding = TextEncoding::Utf16Le};
        case NulSide::Even:
            return {.encoding = TextEncoding::Utf16Be};
        case NulSide::None:
            break;
    }
    const std::size_t valid = ValidUtf8Prefix(start);
    // A start that is valid to its end, or that stops only at a sequence the start's cut ends, is
    // UTF-8 with replaceBadBytes off, so later bad bytes become Windows-1252. An empty start
    // counts as valid.
    if (valid == start.size() || (!whole && IsCutUtf8Sequence(start, valid))) return {};
    return {.encoding = TextEncoding::Windows1252};
}

DecodedText DecodeText(std::string bytes, EncodingChoice choice) {
    const TextReading reading = DecideTextReading(bytes, true, choice);
    return DecodeText(std::move(bytes), reading);
}

DecodedText DecodeText(std::string bytes, const TextReading& reading) {
    TextDecoder decoder(reading);
    DecodedText decoded;
    // Whole valid UTF-8 needs no decoding: the mark is erased from the string itself and only the
    // NUL pass runs on it.
    if (reading.encoding == TextEncoding::Utf8 && IsValidUtf8(bytes)) {
        // The usual case: cleaned where it lies, without a copy.
        bytes.erase(0, MarkLength(reading));
        decoded.text = std::move(bytes);
        decoder.ReplaceNuls(decoded.text, 0);
    } else {
        decoder.Feed(bytes, decoded.text);
        // The bytes are decoded by now; Finish needs only what the decoder holds in pending_.
        bytes = std::string();
        decoder.Finish(decoded.text);
    }
    decoded.encoding = reading.encoding;
    decoded.byteOrderMark = reading.byteOrderMark;
    decoded.nulsReplaced = decoder.NulsReplaced();
    decoded.bytesReadAsWindows1252 = decoder.BytesReadAsWindows1252();
    decoded.endedAtNuls = decoder.Ended();
    return decoded;
}

TextDecoder::TextDecoder(const TextReading& reading)
    : reading_(reading), markLeft_(MarkLength(reading)) {}

void TextDecoder::Feed(std::string_view block, std::string& out) {
    // The mark may be split over the first blocks: a 3-byte UTF-8 mark with a first block of 2
    // bytes skips 2 there and 1 from the next block.
    const std::size_t skipped = std::min(markLeft_, block.size());
    markLeft_ -= skipped;
    Decode(block.substr(skipped), false, out);
}

void TextDecoder::Finish(std::string& out) {
    Decode({}, true, out);
}

void TextDecoder::Decode(std::string_view block, bool last, std::string& out) {
    // Once a NUL run has cut the text, every later block and Finish add nothing.
    if (ended_) return;
    // Bytes a previous block left undecoded go first.
    std::string joined;
    std::string_view bytes = block;
    if (!pending_.empty()) {
        joined = std::move(pending_);
        joined.append(block);
        bytes = joined;
    }
    // A moved-from string's content is unspecified, so pending_ is emptied before a case refills
    // it.
    pending_.clear();
    const std::size_t start = out.size();
    switch (reading_.encoding) {
        case TextEncoding::Windows1252:
            AppendWindows1252AsUtf8(out, bytes);
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            const std::size_t used =
                AppendUtf16(out, bytes, reading_.encoding == TextEncoding::Utf16Be, last);
            pending_.assign(bytes.substr(used));
            break;
        }
        case TextEncoding::Utf8: {
            std::size_t i = 0;
            std::size_t copied = 0;
            while (i < bytes.size()) {
                i += ValidUtf8Prefix(bytes.substr(i));
                if (i >= bytes.size()) break;
                // A bad byte that only starts a sequence cut by this block's end waits for the
                // next block instead of being replaced.
                if (!last && IsCutUtf8Sequence(bytes, i)) break;
                out.append(bytes.substr(copied, i - copied));
                if (reading_.replaceBadBytes) {
                    AppendUtf8(out, kReplacement);
                } else {
                    // UTF-8 found in the start keeps the byte as its Windows-1252 character and
                    // counts it.
                    AppendWindows1252AsUtf8(out, bytes.substr(i, 1));
                    ++bytesReadAsWindows1252_;
                }
                copied = ++i;
            }
            out.append(bytes.substr(copied, i - copied));
            pending_.assign(bytes.substr(i));
            break;
        }
    }
    ReplaceNuls(out, start);
}

void TextDecoder::ReplaceNuls(std::string& out, std::size_t from) {
    out.resize(ReplaceNuls(out.data(), out.size(), from));
}

std::size_t TextDecoder::ReplaceNuls(char* text, std::size_t size, std::size_t from) {
    std::size_t at = from;
    // nulRun_ survives between calls, so a run that began in earlier output still counts; those
    // NULs, now spaces, must still be at the end of out.
    while (!ended_ && at < size) {
        char* const nul = static_cast<char*>(std::memchr(text + at, 0, size - at));
        const std::size_t found = nul == nullptr ? size : static_cast<std::size_t>(nul - text);
        if (found > at) nulRun_ = 0;  // text between: the run starts again
        if (nul == nullptr) break;
        *nul = ' ';
        ++nulsReplaced_;
        at = found + 1;
        if (++nulRun_ == kNulRunEndsText) {
            // The run's NULs, made spaces, are the last bytes of the text
            // before it: cut there.
            nulsReplaced_ -= kNulRunEndsText;
            pending_.clear();
            ended_ = true;
            // The cut goes back to the run's first NUL. A run from 100 to 163 gives at = 164 and
            // keeps 100 bytes, which may reach into text an earlier call appended.
            return at - std::min(at, kNulRunEndsText);
        }
    }
    return size;
}

std::size_t ByteOrderMarkLength(const TextReading& reading) {
    return MarkLength(reading);
}

}  // namespace tallovar
