/*
 * Holds the spin box's rules as free functions over 8-bit text and a Bounds pair, and a widget
 * that keeps its value only as its line edit's text. Every read goes through ReadValue, so an
 * unreadable text counts as the lower bound. Stepping and focus loss are the only places where the
 * bounds are applied. validate lets through any mix of digits, signs and the locale's decimal
 * separator.
 */
#include "app/window/SpinEdit.h"

#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "lib/PlixUtils.h"

namespace tallovar {

namespace spin {

int ReadValue(std::string_view text, const Bounds& bounds) {
    // With no bounds the lower bound is 0, so "abc" reads as 0; with bounds 5 to 9 it reads as 5.
    return ParseWholeNumber(text).value_or(bounds.Min);
}

int Constrain(int value, const Bounds& bounds) {
    if (!bounds.Active()) return value;
    if (value < bounds.Min) return bounds.Min;
    if (value > bounds.Max) return bounds.Max;
    return value;
}

std::string SteppedText(std::string_view text, const Bounds& bounds, int steps) {
    // Adding in 64 bits keeps INT_MAX + 1 from overflowing; the sum is clamped to int before the
    // bounds apply, so text "9" with bounds 1 to 9 stepped by +1 gives "9".
    const std::int64_t next = std::int64_t{ReadValue(text, bounds)} + steps;
    const auto value = static_cast<int>(std::clamp<std::int64_t>(
        next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return std::to_string(Constrain(value, bounds));
}

std::optional<std::string> TextOnFocusLoss(std::string_view text, const Bounds& bounds) {
    const int value = ReadValue(text, bounds);
    const int bounded = Constrain(value, bounds);
    // A value already within the bounds leaves the text as typed, even an unreadable one that
    // reads as the lower bound.
    if (bounded == value) return std::nullopt;
    return std::to_string(bounded);
}

bool AcceptsText(std::u16string_view text, char16_t decimalSeparator) {
    return std::all_of(text.begin(), text.end(), [&](char16_t ch) {
        return (ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u'-' || ch == decimalSeparator;
    });
}

}  // namespace spin

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setKeyboardTracking(true);
    setAccelerated(false);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextEdited);
}

int TSpinEdit::Value() const {
    return spin::ReadValue(Text8(), bounds_);
}

void TSpinEdit::SetValue(int value) {
    SetText8(std::to_string(value));
}

void TSpinEdit::SetBounds(int min, int max) {
    bounds_ = {min, max};
}

void TSpinEdit::stepBy(int steps) {
    SetText8(spin::SteppedText(Text8(), bounds_, steps));
    selectAll();
}

// Both arrows stay enabled whatever the value; SteppedText does the bounding.
QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
    const QString separator = QLocale().decimalPoint();
    const char16_t decimal = separator.isEmpty() ? u'.' : separator.front().unicode();
    const std::u16string_view text(reinterpret_cast<const char16_t*>(input.utf16()),
                                   static_cast<std::size_t>(input.size()));
    return spin::AcceptsText(text, decimal) ? QValidator::Acceptable : QValidator::Invalid;
}

void TSpinEdit::fixup(QString& /*input*/) const {
    // The text stays as typed: it is read when a command needs it.
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // Runs after the base class's handling, and rewrites the text only when the value lies outside
    // the bounds.
    if (const auto text = spin::TextOnFocusLoss(Text8(), bounds_)) SetText8(*text);
}

std::string TSpinEdit::Text8() const {
    return lineEdit()->text().toLocal8Bit().toStdString();
}

void TSpinEdit::SetText8(const std::string& text) {
    lineEdit()->setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace tallovar
