#include "core/collate/ValueSpelling.h"

#include <optional>

#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

constexpr bool IsAsciiLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The micro and ohm signs as UTF-8, and what they stand for.
struct Sign {
    std::string_view bytes;
    char meaning;  // 'u' for micro, 'O' for ohm
};
constexpr Sign kSigns[] = {{"\xC2\xB5", 'u'},       // micro sign
                           {"\xCE\xBC", 'u'},       // Greek small mu
                           {"\xCE\xA9", 'O'},       // Greek capital omega
                           {"\xE2\x84\xA6", 'O'}};  // ohm sign

// The text with every run of blanks as one space, the signs replaced by one
// byte each ('O' marks an ohm sign: lowering never produces it), letters
// lowered except 'M' (mega, where 'm' is milli).
std::string Compact(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlankChar(text[i])) {
            while (i < text.size() && IsBlankChar(text[i]))
                ++i;
            out.push_back(' ');
            continue;
        }
        bool sign = false;
        for (const Sign& s : kSigns) {
            if (text.substr(i, s.bytes.size()) == s.bytes) {
                out.push_back(s.meaning);
                i += s.bytes.size();
                sign = true;
                break;
            }
        }
        if (sign) continue;
        const char ch = text[i++];
        out.push_back(ch == 'M' ? 'M' : AsciiLower(ch));
    }
    return out;
}

// The power of ten a multiplier letter stands for ('r' is the decimal point
// of "4R7" and of "10R").
std::optional<int> Multiplier(char ch) {
    switch (ch) {
        case 'p':
            return -12;
        case 'n':
            return -9;
        case 'u':
            return -6;
        case 'm':
            return -3;
        case 'r':
            return 0;
        case 'k':
            return 3;
        case 'M':
            return 6;
        case 'g':
            return 9;
        default:
            return std::nullopt;
    }
}

// digits * 10^exponent written one way only: no leading or trailing zeros.
std::string ExactValue(std::string digits, int exponent) {
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    if (digits.empty()) return "<0>";
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return "<" + digits + "e" + std::to_string(exponent) + ">";
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view word) {
    return text.substr(at, word.size()) == word;
}

// Whether a unit that adds nothing to the number starts at i: farads or ohms.
std::size_t DroppedUnitSize(std::string_view s, std::size_t i) {
    if (StartsWith(s, i, "ohm")) return 3;
    if (i < s.size() && (s[i] == 'f' || s[i] == 'O' || s[i] == 'r')) return 1;
    return 0;
}

// Whether a multiplier letter at i belongs to the number: the word ends
// there or goes on with a unit ("100nF", "10uH", "1k ohm").
bool EndsMultiplier(std::string_view s, std::size_t i) {
    const std::size_t next = i + 1;
    if (next >= s.size() || !IsAsciiLetter(s[next])) return true;
    if (StartsWith(s, next, "ohm")) return true;
    const char unit = s[next];
    const bool unitLetter = unit == 'f' || unit == 'h' || unit == 'v' || unit == 'a' || unit == 'w';
    return unitLetter && (next + 1 >= s.size() || !IsAsciiLetter(s[next + 1]));
}

}  // namespace

std::string NearDuplicateForm(std::string_view text) {
    const std::string compact = Compact(text);
    const std::string_view s = compact;
    std::string out;
    out.reserve(s.size() + 8);
    std::size_t i = 0;
    while (i < s.size()) {
        // A number starts at a digit (or a point before one) that does not
        // go on from a letter: "X7R", "C0G" and "SOT23" stay words.
        const bool afterLetter = i > 0 && IsAsciiLetter(s[i - 1]);
        const bool pointStart = s[i] == '.' && i + 1 < s.size() && IsDigit(s[i + 1]);
        if (afterLetter || (!IsDigit(s[i]) && !pointStart)) {
            if (s[i] != ' ') out.push_back(s[i]);
            ++i;
            continue;
        }
        std::string digits;
        int fraction = 0;  // digits after the point
        bool point = false;
        while (i < s.size() && (IsDigit(s[i]) ||
                                (s[i] == '.' && !point && i + 1 < s.size() && IsDigit(s[i + 1])))) {
            if (s[i] == '.') {
                point = true;
            } else {
                digits.push_back(s[i]);
                if (point) ++fraction;
            }
            ++i;
        }
        // "100 nF" is "100nF": one blank may stand before the multiplier or unit.
        std::size_t at = i;
        if (at < s.size() && s[at] == ' ') ++at;
        int exponent = 0;
        if (const auto power = at < s.size() ? Multiplier(s[at]) : std::nullopt;
            power && EndsMultiplier(s, at)) {
            exponent = *power;
            i = at + 1;
            // "4k7": digits right after the multiplier are its fraction.
            if (!point) {
                while (i < s.size() && IsDigit(s[i])) {
                    digits.push_back(s[i++]);
                    ++fraction;
                }
            }
            at = i;
            if (at < s.size() && s[at] == ' ') ++at;
        }
        if (const std::size_t unit = DroppedUnitSize(s, at);
            unit > 0 && (at + unit >= s.size() || !IsAsciiLetter(s[at + unit])))
            i = at + unit;
        out += ExactValue(std::move(digits), exponent - fraction);
    }
    return out;
}

}  // namespace tallovar
