#include "core/DelimitedText.h"

// The reader's first cut: the interface only; every function reads nothing yet.

namespace tallovar {

std::string FormatImportSummary(const DelimitedTextSummary& /*summary*/) {
    return {};
}
const char* SeparatorName(char /*separator*/) {
    return "tab";
}
const char* EncodingName(TextEncoding /*encoding*/) {
    return "UTF-8";
}

DecodedText DecodeText(std::string bytes, EncodingChoice /*choice*/) {
    return DecodedText{.text = std::move(bytes)};
}

char DetectSeparator(std::string_view /*text*/) {
    return '\t';
}

DelimitedRecordReader::DelimitedRecordReader(std::string_view text, char separator)
    : text_(text), separator_(separator) {}

bool DelimitedRecordReader::Next(std::vector<std::string_view>& fields) {
    fields.clear();
    return false;
}

std::size_t CountFieldsTrimmed(std::span<const std::string_view> fields) {
    std::size_t count = fields.size();
    while (count > 0 && fields[count - 1].empty())
        --count;
    return count;
}

DelimitedTextResult ReadDelimitedText(std::string /*bytes*/,
                                      const DelimitedTextOptions& /*options*/,
                                      std::size_t /*rowLimit*/) {
    return {};
}

DelimitedTextSummary ForEachDelimitedRow(
    const DecodedText& /*decoded*/, const DelimitedTextOptions& /*options*/,
    const std::function<void(std::span<const std::string_view>)>& /*onRow*/) {
    return {};
}

std::optional<std::string> ImportDelimitedText(CellTable& /*table*/, int& /*lastCol*/,
                                               std::string /*bytes*/,
                                               const DelimitedTextOptions& /*options*/,
                                               DelimitedTextSummary& summary) {
    summary = {};
    return "No rows to import";
}

std::string ReadFileBytes(const std::string& /*path*/) {
    return {};
}

}  // namespace tallovar
