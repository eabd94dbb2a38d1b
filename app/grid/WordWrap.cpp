#include "app/grid/WordWrap.h"

#include <string_view>

#include "core/text/Text.h"

namespace tallovar {

namespace {

// Wraps one paragraph (text without line breaks) starting at offset. Each
// word is measured once; a line's width is its words' plus its spaces'.
void WrapParagraph(QStringView text, qsizetype offset, int width, int spaceWidth,
                   const std::function<int(QStringView)>& advance,
                   std::vector<WrappedLine>& lines) {
    const qsizetype size = text.size();
    if (size == 0) {
        lines.push_back({offset, 0});
        return;
    }
    qsizetype start = 0;
    long long carried = -1;  // the width of the word that did not fit the line before
    while (start < size) {
        // The first word stays on the line however wide it is; spaces before
        // it (only at the paragraph's start) belong to it.
        qsizetype end = start;
        while (end < size && text[end] == u' ')
            ++end;
        while (end < size && text[end] != u' ')
            ++end;
        long long lineWidth = carried >= 0 ? carried : advance(text.sliced(start, end - start));
        carried = -1;
        while (end < size) {
            qsizetype wordStart = end;
            while (wordStart < size && text[wordStart] == u' ')
                ++wordStart;
            if (wordStart == size) break;
            qsizetype wordEnd = wordStart;
            while (wordEnd < size && text[wordEnd] != u' ')
                ++wordEnd;
            const long long word = advance(text.sliced(wordStart, wordEnd - wordStart));
            const long long wider =
                lineWidth + (wordStart - end) * static_cast<long long>(spaceWidth) + word;
            if (wider > width) {
                carried = word;
                break;
            }
            lineWidth = wider;
            end = wordEnd;
        }
        lines.push_back({offset + start, end - start});
        start = end;
        while (start < size && text[start] == u' ')
            ++start;
    }
}

}  // namespace

std::vector<WrappedLine> WrapWords(QStringView text, int width,
                                   const std::function<int(QStringView)>& advance) {
    std::vector<WrappedLine> lines;
    const int spaceWidth = advance(u" ");
    const std::u16string_view whole(text.utf16(), static_cast<std::size_t>(text.size()));
    ForEachLine(whole, [&](std::u16string_view paragraph) {
        const qsizetype start = paragraph.data() - whole.data();
        WrapParagraph(text.sliced(start, static_cast<qsizetype>(paragraph.size())), start, width,
                      spaceWidth, advance, lines);
    });
    return lines;
}

}  // namespace tallovar
