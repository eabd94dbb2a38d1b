/*
 * Decides how a cell's text is written to a spreadsheet. LooksLikeFormula checks the first byte,
 * and for '+' and '-' it lets IsNumberWithUnit exempt signed numbers. GuardedCell prefixes a
 * flagged cell with an apostrophe for CSV. WorkbookNumber accepts only decimals that a workbook
 * would show unchanged.
 */
#include "core/export/SpreadsheetCells.h"

#include <charconv>

namespace tallovar {

namespace {

[[nodiscard]] bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
[[nodiscard]] bool IsLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// sign? digits (. digits)? (e sign? digits)? then letters or % only.
[[nodiscard]] bool IsNumberWithUnit(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // At least one digit is needed on one side of the point or the other: "-.5" passes, while "-"
    // and "-." do not.
    bool any = i > digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fraction = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        any = any || i > fraction;
    }
    if (!any) return false;
    // The exponent is taken only when a digit follows it; otherwise the 'e' is left for the unit
    // loop. So "1e" reads as 1 with unit "e", and "1e-" fails on the '-'.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t exponent = i + 1;
        if (text[exponent] == '-' || text[exponent] == '+') ++exponent;
        if (exponent < text.size() && IsDigit(text[exponent])) {
            i = exponent;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
        }
    }
    while (i < text.size() && (IsLetter(text[i]) || text[i] == '%'))
        ++i;
    return i == text.size();
}

}  // namespace

bool LooksLikeFormula(std::string_view cell) {
    if (cell.empty()) return false;
    switch (cell.front()) {
        case '=':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '+':
        case '-':
            // "-12.5mm", "+5V" and "-3%" go out as they are, while "-A1", "+ 5" and a lone "-" are
            // guarded.
            return !IsNumberWithUnit(cell);
        default:
            return false;
    }
}

std::optional<std::string> GuardedCell(std::string_view cell, FormulaCells rule) {
    if (rule == FormulaCells::Keep || !LooksLikeFormula(cell)) return std::nullopt;
    std::string text = "'";
    text.append(cell);
    return text;
}

std::optional<double> WorkbookNumber(std::string_view cell) {
    std::size_t i = 0;
    if (i < cell.size() && cell[i] == '-') ++i;
    const std::size_t start = i;
    while (i < cell.size() && IsDigit(cell[i]))
        ++i;
    const std::size_t whole = i - start;
    // "0" and "0.5" pass, while "007" and a lone "-" do not; a leading '+' is never accepted.
    if (whole == 0 || (whole > 1 && cell[start] == '0')) return std::nullopt;
    std::size_t digits = whole;
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        const std::size_t fraction = i;
        while (i < cell.size() && IsDigit(cell[i]))
            ++i;
        // "1.50" would show as 1.5.
        if (i == fraction || cell[i - 1] == '0') return std::nullopt;
        digits += i - fraction;
    }
    // Anything after the number, including an exponent, rejects it. The 15-digit limit counts
    // digits on both sides of the point and keeps them within what a double holds exactly.
    if (i != cell.size() || digits > 15) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
    return value;
}

}  // namespace tallovar
