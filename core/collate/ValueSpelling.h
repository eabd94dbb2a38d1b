#pragma once
// Component values are spelt in many ways: "100n", "100nF", "0.1u" and
// "100 nF" are one capacitor, "4k7" and "4.7k" one resistor, "10R" and "10"
// another. Keys that differ only in such spelling are near duplicates. Part
// numbers and names are never read as values: "74HC10", "M3x10", "B10K" and
// "Conn_01x10" keep every digit.

#include <string>
#include <string_view>

namespace tallovar {

// A form of the text in which such spellings are equal.
//
// A cell made only of values (one, or several between blanks as in
// "100nF 50V") is written value by value: each value's number and multiplier
// as one exact decimal, followed by the kind of its unit. A value is an
// optional sign, a number, an optional multiplier (p n u m k M G, the micro
// signs, or R as the decimal point of "4R7"), digits after the multiplier as
// in "4k7", and an optional unit: F, H, V, A, W, Hz, or ohms (R, ohm, the ohm
// signs); one run of blanks may stand before the multiplier and the unit. A
// value without a unit is a capacitance after p, n or u and a resistance
// otherwise ("10" is "10R", "100n" is "100nF"), so a farad, a henry and an
// ohm never meet.
//
// Any other cell is kept as it is, blanks removed and ASCII letters lowered,
// so two such cells are near duplicates only when they differ in blanks.
[[nodiscard]] std::string NearDuplicateForm(std::string_view text);

// Appends the cell as the collate with options compares key cells: ASCII
// letters lowered, except the multiplier M or m of a value, whose case tells
// mega from milli ("10M" and "10m" stay apart; "10K" and "10k" meet). A value
// here is a blank-separated word of the cell that reads as one.
void AppendGroupingKey(std::string& out, std::string_view cell);

}  // namespace tallovar
