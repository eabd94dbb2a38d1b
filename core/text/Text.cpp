/*
 * Text helpers built on the byte tests of Text.h; every view they return points into the caller's
 * text and lives only as long as that text.
 */
#include "core/text/Text.h"

namespace tallovar {

std::string_view Trim(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlankChar(text[first]))
        ++first;
    // TrimRight then works on what is left, so an all-blank text gives an empty view.
    return TrimRight(text.substr(first));
}

std::string_view TrimRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlankChar(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// An empty text has no non-blank byte and so counts as blank.
bool IsBlank(std::string_view text) {
    for (const char ch : text)
        if (!IsBlankChar(ch)) return false;
    return true;
}

std::string_view UpToFirstNul(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // the usual case, one memcmp
    // Only A-Z is lowered, so bytes 0x80 and up must match exactly.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string AsciiLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        ch = AsciiLower(ch);
    return out;
}

// Consecutive tabs give empty fields between them: "a\t\tb" gives "a", "", "b". Only an empty last
// piece is dropped.
void SplitFieldViews(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) break;
        out.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // The piece after the last tab counts only when it holds something.
    if (start < line.size()) out.push_back(line.substr(start));
}

}  // namespace tallovar
