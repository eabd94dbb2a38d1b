#pragma once
// Word wrapping for the reference column: lines break between words, a word
// wider than the line keeps a line of its own (and is clipped when drawn), a
// line feed or carriage return ends a line. "&" is an ordinary character here;
// nothing in the text is taken as a mark.

#include <QStringView>
#include <functional>
#include <vector>

namespace tallovar {

struct WrappedLine {
    qsizetype Start = 0;
    qsizetype Length = 0;
    friend bool operator==(const WrappedLine&, const WrappedLine&) = default;
};

// The lines of text wrapped to width pixels; advance gives the width of a piece
// of text on one line. Empty text gives no line.
[[nodiscard]] std::vector<WrappedLine> WrapWords(QStringView text, int width,
                                                 const std::function<int(QStringView)>& advance);

}  // namespace tallovar
