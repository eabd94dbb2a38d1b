#include "core/collate/ValueSpelling.h"

#include <optional>

#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool StartsWithAscii(std::string_view text, std::size_t at, std::string_view word) {
    return at + word.size() <= text.size() && SameTextAscii(text.substr(at, word.size()), word);
}

// The micro and ohm signs as UTF-8.
constexpr std::string_view kMicroSigns[] = {"\xC2\xB5", "\xCE\xBC"};    // micro sign, Greek mu
constexpr std::string_view kOhmSigns[] = {"\xCE\xA9", "\xE2\x84\xA6"};  // Greek omega, ohm sign

// The size of the sign from list starting at i, or 0.
template <std::size_t N>
std::size_t SignAt(std::string_view s, std::size_t i, const std::string_view (&list)[N]) {
    for (const std::string_view sign : list)
        if (s.substr(i, sign.size()) == sign) return sign.size();
    return 0;
}

// What a unit measures; the letter ends a value's form.
enum class Kind : char {
    Resistance = 'R',
    Capacitance = 'F',
    Inductance = 'H',
    Voltage = 'V',
    Current = 'A',
    Power = 'W',
    Frequency = 'Z',
};

struct Multiplier {
    int power = 0;
    std::size_t size = 0;       // bytes it takes in the text
    bool decimalPoint = false;  // R of "4R7": ohms, and the digits after it a fraction
};

// The multiplier starting at i. Lower and capital letters mean the same,
// except m (milli) and M (mega).
std::optional<Multiplier> MultiplierAt(std::string_view s, std::size_t i) {
    if (const std::size_t micro = SignAt(s, i, kMicroSigns)) return Multiplier{-6, micro};
    if (i >= s.size()) return std::nullopt;
    switch (s[i]) {
        case 'p':
        case 'P':
            return Multiplier{-12, 1};
        case 'n':
        case 'N':
            return Multiplier{-9, 1};
        case 'u':
        case 'U':
            return Multiplier{-6, 1};
        case 'm':
            return Multiplier{-3, 1};
        case 'k':
        case 'K':
            return Multiplier{3, 1};
        case 'M':
            return Multiplier{6, 1};
        case 'g':
        case 'G':
            return Multiplier{9, 1};
        case 'r':
        case 'R':
            return Multiplier{0, 1, true};
        default:
            return std::nullopt;
    }
}

struct Unit {
    Kind kind;
    std::size_t size;
};

// The unit starting at i, when it ends the word there.
std::optional<Unit> UnitAt(std::string_view s, std::size_t i) {
    std::optional<Unit> unit;
    if (const std::size_t ohm = SignAt(s, i, kOhmSigns)) {
        unit = Unit{Kind::Resistance, ohm};
    } else if (StartsWithAscii(s, i, "ohm")) {
        unit = Unit{Kind::Resistance, 3};
    } else if (StartsWithAscii(s, i, "hz")) {
        unit = Unit{Kind::Frequency, 2};
    } else if (i < s.size()) {
        switch (AsciiLower(s[i])) {
            case 'r':
                unit = Unit{Kind::Resistance, 1};
                break;
            case 'f':
                unit = Unit{Kind::Capacitance, 1};
                break;
            case 'h':
                unit = Unit{Kind::Inductance, 1};
                break;
            case 'v':
                unit = Unit{Kind::Voltage, 1};
                break;
            case 'a':
                unit = Unit{Kind::Current, 1};
                break;
            case 'w':
                unit = Unit{Kind::Power, 1};
                break;
            default:
                break;
        }
    }
    if (unit && i + unit->size < s.size() && !IsBlankChar(s[i + unit->size])) return std::nullopt;
    return unit;
}

std::size_t SkipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && IsBlankChar(s[i]))
        ++i;
    return i;
}

bool WordEndsAt(std::string_view s, std::size_t i) {
    return i >= s.size() || IsBlankChar(s[i]);
}

// One value read from the text.
struct Value {
    char sign = 0;  // '+', '-' or none
    std::string digits;
    int exponent = 0;
    Kind kind = Kind::Resistance;
    std::size_t megaOrMilli = std::string_view::npos;  // where an M or m multiplier stands
};

// Reads the value that starts at i and ends the word, moving i past it.
std::optional<Value> ReadValue(std::string_view s, std::size_t& i) {
    Value value;
    std::size_t at = i;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) value.sign = s[at++];
    int fraction = 0;
    bool point = false;
    while (at < s.size() && (IsDigit(s[at]) ||
                             (s[at] == '.' && !point && at + 1 < s.size() && IsDigit(s[at + 1])))) {
        if (s[at] == '.') {
            point = true;
        } else {
            value.digits.push_back(s[at]);
            fraction += point ? 1 : 0;
        }
        ++at;
    }
    if (value.digits.empty()) return std::nullopt;
    std::optional<Kind> kind;
    std::optional<Multiplier> multiplier;
    std::size_t next = SkipBlanks(s, at);
    // A letter that could be either ("R" of "10R") is read as the unit when
    // the word ends after it.
    if (const auto unit = UnitAt(s, next)) {
        kind = unit->kind;
        at = next + unit->size;
    } else if ((multiplier = MultiplierAt(s, next))) {
        if (s[next] == 'M' || s[next] == 'm') value.megaOrMilli = next;
        value.exponent = multiplier->power;
        at = next + multiplier->size;
        // "4k7": digits right after the multiplier are its fraction.
        if (!point) {
            while (at < s.size() && IsDigit(s[at])) {
                value.digits.push_back(s[at++]);
                ++fraction;
            }
        }
        if (multiplier->decimalPoint) kind = Kind::Resistance;
        next = SkipBlanks(s, at);
        if (const auto after = UnitAt(s, next)) {
            // "4R7F" mixes two kinds: no value.
            if (kind && after->kind != *kind) return std::nullopt;
            kind = after->kind;
            at = next + after->size;
        }
        if (!kind) kind = multiplier->power < -3 ? Kind::Capacitance : Kind::Resistance;
    }
    if (!WordEndsAt(s, at)) return std::nullopt;
    value.exponent -= fraction;
    value.kind = kind.value_or(Kind::Resistance);
    i = at;
    return value;
}

// digits * 10^exponent written one way only: no leading or trailing zeros.
void AppendExactValue(std::string& out, const Value& value) {
    std::string_view digits = value.digits;
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    int exponent = value.exponent;
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    out += '<';
    if (value.sign == '-' && !digits.empty()) out += '-';
    if (digits.empty()) {
        out += '0';
    } else {
        out += digits;
        out += 'e';
        out += std::to_string(exponent);
    }
    out += static_cast<char>(value.kind);
    out += '>';
}

// Marks that keep the two kinds of form apart.
constexpr char kValuesForm = '\x01';
constexpr char kWordsForm = '\x02';

}  // namespace

std::string NearDuplicateForm(std::string_view text) {
    const std::string_view s = Trim(text);
    if (s.empty()) return {};
    std::string out(1, kValuesForm);
    for (std::size_t i = 0; i < s.size(); i = SkipBlanks(s, i)) {
        const auto value = ReadValue(s, i);
        if (!value) {
            out.assign(1, kWordsForm);
            for (std::size_t k = 0; k < s.size(); ++k) {
                if (const std::size_t micro = SignAt(s, k, kMicroSigns)) {
                    out += 'u';
                    k += micro - 1;
                } else if (!IsBlankChar(s[k])) {
                    out += AsciiLower(s[k]);
                }
            }
            return out;
        }
        AppendExactValue(out, *value);
    }
    return out;
}

void AppendGroupingKey(std::string& out, std::string_view cell) {
    const std::size_t base = out.size();
    bool capitalM = false;
    for (const char ch : cell) {
        capitalM = capitalM || ch == 'M';
        out += AsciiLower(ch);
    }
    if (!capitalM) return;
    // Only a mega multiplier needs its capital back.
    for (std::size_t i = SkipBlanks(cell, 0); i < cell.size();) {
        std::size_t end = i;
        if (const auto value = ReadValue(cell, end)) {
            if (value->megaOrMilli != std::string_view::npos && cell[value->megaOrMilli] == 'M')
                out[base + value->megaOrMilli] = 'M';
            i = SkipBlanks(cell, end);
            continue;
        }
        while (i < cell.size() && !IsBlankChar(cell[i]))
            ++i;
        i = SkipBlanks(cell, i);
    }
}

}  // namespace tallovar
