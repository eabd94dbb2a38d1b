#pragma once
// The fields of a module-position record, written out from the rule rather
// than with the program's own code: trim, collapse runs of spaces, split at
// the spaces. Shared by the import tests and its fuzz target.

#include <string>
#include <string_view>
#include <vector>

namespace tallovar::testing {

inline std::vector<std::string> ReferenceRecordFields(std::string_view line) {
    auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    std::string text(line);
    while (text.find("  ") != std::string::npos) {
        std::string collapsed;
        for (std::size_t i = 0; i < text.size();) {
            if (text.compare(i, 2, "  ") == 0) {
                collapsed += ' ';
                i += 2;
            } else {
                collapsed += text[i++];
            }
        }
        text = collapsed;
    }
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    fields.emplace_back();
    for (const char ch : text) {
        if (ch == ' ')
            fields.emplace_back();
        else
            fields.back().push_back(ch);
    }
    return fields;
}

}  // namespace tallovar::testing
