#pragma once
// Cuts a text into lines.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace tallovar {

// Finds the line breaks of a text with memchr rather than a test per byte.
// Each of CR and LF is searched for again only once the previous find has
// been passed, so a text with only one kind of line end stays linear.
class LineBreaks {
  public:
    explicit LineBreaks(std::string_view text)
        : text_(text), cr_(Find('\r', 0)), lf_(Find('\n', 0)) {}

    // The first CR or LF at or after from; text.size() when there is none.
    std::size_t Next(std::size_t from) {
        if (cr_ < from) cr_ = Find('\r', from);
        if (lf_ < from) lf_ = Find('\n', from);
        return std::min(cr_, lf_);
    }

  private:
    [[nodiscard]] std::size_t Find(char ch, std::size_t from) const {
        if (from >= text_.size()) return text_.size();
        const void* found = std::memchr(text_.data() + from, ch, text_.size() - from);
        return found == nullptr
                   ? text_.size()
                   : static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    }

    std::string_view text_;
    std::size_t cr_;
    std::size_t lf_;
};

// Cuts a text that arrives in blocks into lines, as SplitLines would cut the
// whole text up to its first NUL byte: CR, LF or CR LF end a line, a final
// line break makes no extra line.
class LineAssembler {
  public:
    explicit LineAssembler(std::function<void(std::string_view)> line) : line_(std::move(line)) {}

    // Returns false once a NUL byte has ended the text.
    bool Feed(std::string_view block);
    // The text ended: a last line without a line break counts when it holds
    // something.
    void Finish();

  private:
    void Emit(std::string_view piece);

    std::function<void(std::string_view)> line_;
    std::string partial_;  // the start of a line that runs on into the next block
    bool skipLineFeed_ = false;
};

}  // namespace tallovar
