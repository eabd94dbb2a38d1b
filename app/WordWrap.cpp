#include "app/WordWrap.h"

namespace tallovar {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Wraps one paragraph (text without line breaks) starting at offset.
void WrapParagraph(QStringView text, qsizetype offset, int width,
                   const std::function<int(QStringView)>& advance,
                   std::vector<WrappedLine>& lines) {
    const qsizetype size = text.size();
    if (size == 0) {
        lines.push_back({offset, 0});
        return;
    }
    // The end of the first word at or after from (a word's spaces before it
    // belong to it), or size when only spaces follow.
    const auto wordEnd = [&](qsizetype from) {
        qsizetype i = from;
        while (i < size && text[i] == u' ')
            ++i;
        while (i < size && text[i] != u' ')
            ++i;
        return i;
    };
    qsizetype start = 0;
    while (start < size) {
        // The first word stays on the line however wide it is.
        qsizetype end = wordEnd(start);
        for (qsizetype next = wordEnd(end); next > end && next <= size; next = wordEnd(end)) {
            if (advance(text.sliced(start, next - start)) > width) break;
            end = next;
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
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && !IsLineBreak(text[end]))
            ++end;
        WrapParagraph(text.sliced(start, end - start), start, width, advance, lines);
        if (end == size) break;
        // CR LF is one break; a final break does not start another line.
        end += (text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n') ? 2 : 1;
        start = end;
    }
    return lines;
}

}  // namespace tallovar
