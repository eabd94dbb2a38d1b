/*
 * Case-blind comparison and hashing. Plain ASCII takes the byte-wise paths of Text.h and
 * KeyedHash. Anything else goes through FoldTextCase, which lowers each character the current C
 * locale decodes and leaves other bytes alone, so that equal folded forms mean equal texts and
 * equal hashes.
 */
#include "core/text/TextCompare.h"

#include <climits>
#include <cwchar>
#include <cwctype>

#include "core/text/Text.h"

namespace tallovar {

namespace {

bool IsAscii(std::string_view text) {
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

}  // namespace

std::string FoldTextCase(std::string_view text) {
    if (IsAscii(text)) return AsciiLowerCopy(text);

    std::string out;
    out.reserve(text.size());
    std::mbstate_t in{};
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            out.push_back(AsciiLower(text[pos]));
            ++pos;
            continue;
        }
        wchar_t wc = 0;
        // One shift state carries over the whole text. A byte that fails to decode, or that starts
        // an incomplete sequence, resets it and is copied as it stands.
        const std::size_t used = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &in);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) ||
            used == 0) {
            // Not a character of the locale's encoding: compare the byte itself.
            in = std::mbstate_t{};
            out.push_back(text[pos]);
            ++pos;
            continue;
        }
        const wchar_t lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(wc)));
        char buffer[MB_LEN_MAX];
        // The lowered character is encoded afresh each time; when the locale cannot write it, the
        // original bytes are kept.
        std::mbstate_t outState{};
        const std::size_t written = std::wcrtomb(buffer, lower, &outState);
        if (written == static_cast<std::size_t>(-1))
            out.append(text.data() + pos, used);
        else
            out.append(buffer, written);
        pos += used;
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) return SameTextAscii(a, b);
    return FoldTextCase(a) == FoldTextCase(b);
}

std::uint64_t FoldedTextHash(const KeyedHash& hash, std::string_view text) {
    // FoldedAscii lowers ASCII letters itself, and the folded form of plain
    // ASCII is just that.
    if (IsAscii(text)) return hash.FoldedAscii(text);
    // The folded copy's ASCII letters are already lower, so FoldedAscii lowering them again
    // changes nothing.
    return hash.FoldedAscii(FoldTextCase(text));
}

}  // namespace tallovar
