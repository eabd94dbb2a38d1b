#pragma once
// Text encodings: the one test for UTF-8 and the one UTF-8 writer of the
// program, and the reading of Windows-1252, the 8-bit encoding of text
// written by Windows tools. Bytes that are not UTF-8 are read as Windows-1252
// wherever text leaves the program as characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallovar {

// The length of the UTF-8 sequence at text[i] when it is one as the standard
// has it (no overlong form, no encoded surrogate, nothing above U+10FFFF,
// not cut short by the end of the text); 0 when it is not.
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// How many bytes from the start are UTF-8: the whole size when all are.
[[nodiscard]] std::size_t ValidUtf8Prefix(std::string_view bytes);

// Whether the bytes are UTF-8 as the standard has it.
[[nodiscard]] bool IsValidUtf8(std::string_view bytes);

// Whether the bytes from i to the end are the start of a UTF-8 sequence that
// more bytes may complete (a block of a text read in pieces ends there).
[[nodiscard]] bool IsCutUtf8Sequence(std::string_view text, std::size_t i);

// Appends the character as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// Every byte read as Windows-1252, written as UTF-8. The five bytes that
// encoding leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same number, so no byte is ever replaced or lost.
[[nodiscard]] std::string Windows1252ToUtf8(std::string_view bytes);
// The same, appended to out.
void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes);

// The text as UTF-8: as it is when it is UTF-8, read as Windows-1252 when not.
[[nodiscard]] std::string TextAsUtf8(std::string text);

}  // namespace tallovar
