#pragma once
// The records of a text as the CSV export and Save write it: each record
// ended by CR LF, fields between separators; with quotes on, a field in
// quotes may hold separators, line breaks and doubled quotes. For tests and
// fuzz targets that read an output back without the reader under test.

#include <string>
#include <string_view>
#include <vector>

namespace tallovar::testing {

inline std::vector<std::vector<std::string>> CsvRecords(std::string_view text, char separator = ',',
                                                        bool quotes = true) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch != '"') {
                field += ch;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (ch == '"' && quotes) {
            quoted = true;
        } else if (ch == separator) {
            record.push_back(std::move(field));
            field.clear();
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    if (!field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace tallovar::testing
