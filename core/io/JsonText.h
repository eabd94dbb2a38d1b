#pragma once
// JSON strings as every JSON output of the program writes them (reports and
// the table dump): a cell's bytes come back exactly from the text.

#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

// Appends the bytes as one JSON string in quotes. Valid UTF-8 goes out as its
// characters; each byte that is not part of a valid UTF-8 character goes out
// as \udcXX (0xFF as \udcff), the surrogate a reader with Python's
// "surrogateescape" turns back into the byte. Control characters, DEL, the
// quote and the backslash are escaped.
void AppendJsonString(std::string& out, std::string_view bytes);

// A JSON array of such strings: ["a","b"].
void AppendJsonStrings(std::string& out, const std::vector<std::string>& list);

}  // namespace tallovar
