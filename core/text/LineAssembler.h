#pragma once
// Cuts a text that arrives in blocks into lines.

#include <functional>
#include <string>
#include <string_view>

namespace tallovar {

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
