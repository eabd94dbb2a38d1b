#pragma once
// The text rules every part of the program shares: line splitting, trimming,
// the blank test and the ASCII case-insensitive comparison.

#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

// Bytes 0 to 32 are blanks: trimming removes them.
[[nodiscard]] constexpr bool IsBlankChar(char ch) {
    return static_cast<unsigned char>(ch) <= 32;
}

[[nodiscard]] std::string_view Trim(std::string_view text);
[[nodiscard]] std::string_view TrimRight(std::string_view text);
[[nodiscard]] bool IsBlank(std::string_view text);

// The text up to (not including) its first NUL byte: clipboard and file texts
// end there.
[[nodiscard]] std::string_view UpToFirstNul(std::string_view text);

// Splits at CR, LF or CR LF. A final line break does not make an extra empty
// line, so "" gives no line and "\r\n" one empty line.
[[nodiscard]] std::vector<std::string_view> SplitLines(std::string_view text);

namespace detail {

template <typename Char, typename Fn>
void ForEachLineOf(std::basic_string_view<Char> text, Fn& fn) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        std::size_t end = pos;
        while (end < n && text[end] != Char('\r') && text[end] != Char('\n'))
            ++end;
        fn(text.substr(pos, end - pos));
        if (end < n && text[end] == Char('\r') && end + 1 < n && text[end + 1] == Char('\n')) ++end;
        pos = end + 1;
    }
}

}  // namespace detail

// Calls fn(line) for each line, in order, without building a list.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    detail::ForEachLineOf(text, fn);
}
// The same lines of a UTF-16 text (the window's), as views into it.
template <typename Fn>
void ForEachLine(std::u16string_view text, Fn&& fn) {
    detail::ForEachLineOf(text, fn);
}

// ASCII letters a-z match A-Z; every other byte must be equal.
[[nodiscard]] bool SameTextAscii(std::string_view a, std::string_view b);
[[nodiscard]] constexpr char AsciiLower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}
[[nodiscard]] std::string AsciiLowerCopy(std::string_view text);

// The fields of a tab-delimited line, as views into it (out is cleared
// first): the pieces between tabs, the last piece dropped when it is empty
// (so "" gives none and "R1\t" gives just "R1").
void SplitFieldViews(std::string_view line, std::vector<std::string_view>& out);

}  // namespace tallovar
