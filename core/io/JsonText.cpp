#include "core/io/JsonText.h"

#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

void AppendEscape(std::string& out, unsigned code) {
    static const char kHex[] = "0123456789abcdef";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kHex[(code >> shift) & 15]);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
    out.push_back('"');
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char ch = bytes[at];
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
            ++at;
        } else if (byte < 0x20 || byte == 0x7f) {
            AppendEscape(out, byte);
            ++at;
        } else if (byte < 0x80) {
            out.push_back(ch);
            ++at;
        } else if (const std::size_t length = Utf8SequenceLength(bytes, at); length > 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            // A byte of no character: the low surrogate that stands for it.
            AppendEscape(out, 0xDC00 | byte);
            ++at;
        }
    }
    out.push_back('"');
}

void AppendJsonStrings(std::string& out, const std::vector<std::string>& list) {
    out.push_back('[');
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendJsonString(out, list[i]);
    }
    out.push_back(']');
}

}  // namespace tallovar
