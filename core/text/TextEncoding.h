#pragma once
// Text encodings: the test for UTF-8 and the reading of Windows-1252, the
// 8-bit encoding of text written by Windows tools. Bytes that are not UTF-8
// are read as Windows-1252 wherever text leaves the program as characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallovar {

// Whether the bytes are UTF-8 as the standard has it: no overlong forms, no
// encoded surrogates, nothing above U+10FFFF, no sequence cut short.
[[nodiscard]] bool IsValidUtf8(std::string_view bytes);
// How many bytes the character at the start of bytes takes when they begin
// with one in UTF-8 as IsValidUtf8 has it (1 to 4), else 0 (also for none).
[[nodiscard]] std::size_t Utf8CharLength(std::string_view bytes);

// Every byte read as Windows-1252, written as UTF-8. The five bytes that
// encoding leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same number, so no byte is ever replaced or lost.
[[nodiscard]] std::string Windows1252ToUtf8(std::string_view bytes);
// The same, appended to out.
void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes);

// The text as UTF-8: as it is when it is UTF-8, read as Windows-1252 when not.
[[nodiscard]] std::string TextAsUtf8(std::string text);

}  // namespace tallovar
