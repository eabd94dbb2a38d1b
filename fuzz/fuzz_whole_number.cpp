// The whole-number text reader against the rule written out independently,
// on any text; and every 32-bit number written in decimal or in each
// hexadecimal form (with leading spaces and zeros) reads back as itself.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/WholeNumberReference.h"
#include "lib/PlixUtils.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

std::string Show(std::optional<std::int32_t> value) {
    return value ? std::to_string(*value) : std::string("(not a number)");
}

// Both readers give an optional, so this check also requires that they refuse the same texts, not
// only that they agree on values.
void CheckText(std::string_view text) {
    const std::optional<std::int32_t> got = ParseWholeNumber(text);
    const std::optional<std::int32_t> expected = ReferenceWholeNumber(text);
    FUZZ_CHECK(got == expected,
               Quote(text) + " read as " + Show(got) + ", expected " + Show(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckText(std::string_view(reinterpret_cast<const char*>(data), size));

    // Four bytes are needed to fill the 32-bit value; memcpy takes them in host byte order without
    // needing alignment.
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        const auto bits = static_cast<std::uint32_t>(value);
        // The last byte picks 0 to 3 spaces (remainder by 4) and 0 to 3 zeros (quotient by 64);
        // for example, 201 gives 1 space and 3 zeros.
        const std::string spaces(data[size - 1] % 4, ' ');
        const std::string zeros(data[size - 1] / 64, '0');
        char hex[16];
        // Hex is written from the unsigned bits, so -1 appears as FFFFFFFF and must read back as
        // -1. At most 8 digits and a NUL fit in 16 bytes.
        std::snprintf(hex, sizeof hex, "%" PRIX32, bits);
        char lowerHex[16];
        std::snprintf(lowerHex, sizeof lowerHex, "%" PRIx32, bits);
        for (const std::string& text :
             {spaces + std::to_string(value), spaces + "$" + zeros + hex, spaces + "x" + lowerHex,
              spaces + "X" + hex, spaces + "0x" + zeros + hex, spaces + "0X" + lowerHex}) {
            FUZZ_CHECK(ParseWholeNumber(text) == value,
                       Quote(text) + " did not read back as " + std::to_string(value));
            CheckText(text);
        }
        // Leading zeros and "+" are only tried on non-negative decimals.
        if (value >= 0) {
            const std::string withZeros = zeros + std::to_string(value);
            FUZZ_CHECK(ParseWholeNumber(withZeros) == value, Quote(withZeros));
            FUZZ_CHECK(ParseWholeNumber("+" + std::to_string(value)) == value,
                       "+" + std::to_string(value));
        }
    }
    return 0;
}
