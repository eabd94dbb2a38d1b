#pragma once
// The toolbar's spin boxes: a whole number held as text. The text is taken as
// typed and read only when needed, so a half-typed or odd value never blocks
// a command; the bounds apply only when the value is stepped or the box loses
// the focus.

#include <QAbstractSpinBox>
#include <optional>
#include <string>
#include <string_view>

namespace tallovar {

// The rules of the box, kept free of the widget so that they can be tested on
// their own.
namespace spin {

// Both bounds equal (0 and 0 as created) means no bounds at all.
struct Bounds {
    int Min = 0;
    int Max = 0;
    [[nodiscard]] bool Active() const { return Min != Max; }
};

// The text read as a whole-number text; text that is not one (empty, a lone
// sign, a decimal number, a number beyond 32 bits) reads as the lower bound.
[[nodiscard]] int ReadValue(std::string_view text, const Bounds& bounds);

// The value brought to the nearer bound, when there are bounds.
[[nodiscard]] int Constrain(int value, const Bounds& bounds);

// The text after stepping by `steps` (+1 or -1 for an arrow or the Up and Down
// keys). The value saturates at the 32-bit range rather than wrapping round.
[[nodiscard]] std::string SteppedText(std::string_view text, const Bounds& bounds, int steps);

// The text the box shows after losing the focus: the bounded value when the
// value lies outside the bounds, nothing (the text stays) otherwise.
[[nodiscard]] std::optional<std::string> TextOnFocusLoss(std::string_view text,
                                                         const Bounds& bounds);

// Typing accepts digits, the plus and minus signs and the decimal separator.
[[nodiscard]] bool AcceptsText(std::u16string_view text, char16_t decimalSeparator);

}  // namespace spin

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The text read as a whole number, or the lower bound when it is not one.
    [[nodiscard]] int Value() const;
    // Shows the number as it is: no bounds are applied here.
    void SetValue(int value);
    [[nodiscard]] spin::Bounds Bounds() const { return bounds_; }
    // Leaves the current text alone, even when it lies outside the bounds.
    void SetBounds(int min, int max);

    void stepBy(int steps) override;

  signals:
    void TextEdited();

  protected:
    [[nodiscard]] StepEnabled stepEnabled() const override;
    [[nodiscard]] QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    [[nodiscard]] std::string Text8() const;
    void SetText8(const std::string& text);

    spin::Bounds bounds_;
};

}  // namespace tallovar
