#pragma once
// Component values are spelt in many ways: "100n", "100nF", "0.1u" and
// "100 nF" are one capacitor, "4k7" and "4.7k" one resistor, "10R" and "10"
// another. Keys that differ only in such spelling are near duplicates.

#include <string>
#include <string_view>

namespace tallovar {

// A form of the text in which such spellings are equal: blanks removed, ASCII
// letters lowered, the micro signs read as "u", and every number with its
// multiplier (p n u m k M G, or R/r as the decimal point) written as one
// exact decimal value. A unit of farads or ohms (F, R, ohm, the ohm signs)
// right after a number is dropped; other units stay.
[[nodiscard]] std::string NearDuplicateForm(std::string_view text);

}  // namespace tallovar
