#pragma once
// The system clipboard, plain text only. The table holds the locale's 8-bit
// text (UTF-8 on Linux); the clipboard's text is converted to it and back.

#include <string>

namespace tallovar {

[[nodiscard]] bool ClipboardHasText();
// The clipboard's plain text in the locale's 8-bit form; empty without text.
[[nodiscard]] std::string ClipboardText();
// Replaces the whole clipboard with this text; bytes that are not UTF-8 are
// read as Windows-1252, so no character is replaced. Taken by value: a whole
// table's copy can be hundreds of megabytes, and the clipboard keeps it.
void SetClipboardText(std::string text);

}  // namespace tallovar
