#include "core/text/LineAssembler.h"

#include <algorithm>
#include <cstring>

namespace tallovar {

namespace {

// Finds the line breaks of a block with memchr rather than a test per byte.
// Each of CR and LF is searched for again only once the previous find has
// been passed, so a file with only one kind of line end stays linear.
class LineBreaks {
  public:
    explicit LineBreaks(std::string_view block)
        : block_(block), cr_(Find('\r', 0)), lf_(Find('\n', 0)) {}

    // The first CR or LF at or after from; block.size() when there is none.
    std::size_t Next(std::size_t from) {
        if (cr_ < from) cr_ = Find('\r', from);
        if (lf_ < from) lf_ = Find('\n', from);
        return std::min(cr_, lf_);
    }

  private:
    std::size_t Find(char ch, std::size_t from) const {
        if (from >= block_.size()) return block_.size();
        const void* found = std::memchr(block_.data() + from, ch, block_.size() - from);
        return found == nullptr
                   ? block_.size()
                   : static_cast<std::size_t>(static_cast<const char*>(found) - block_.data());
    }

    std::string_view block_;
    std::size_t cr_;
    std::size_t lf_;
};

}  // namespace

bool LineAssembler::Feed(std::string_view block) {
    const std::size_t nul = block.find('\0');
    const bool ended = nul != std::string_view::npos;
    if (ended) block = block.substr(0, nul);
    if (skipLineFeed_ && !block.empty()) {
        if (block.front() == '\n') block.remove_prefix(1);
        skipLineFeed_ = false;
    }
    std::size_t start = 0;
    LineBreaks breaks(block);
    for (std::size_t i = breaks.Next(start); i < block.size(); i = breaks.Next(start)) {
        Emit(block.substr(start, i - start));
        std::size_t next = i + 1;
        if (block[i] == '\r') {
            if (next == block.size())
                skipLineFeed_ = true;  // the LF of a CR LF may open the next block
            else if (block[next] == '\n')
                ++next;
        }
        start = next;
    }
    partial_.append(block.substr(start));
    if (ended) Finish();
    return !ended;
}

void LineAssembler::Finish() {
    if (!partial_.empty()) line_(partial_);
    partial_.clear();
}

void LineAssembler::Emit(std::string_view piece) {
    if (partial_.empty()) {
        line_(piece);
        return;
    }
    partial_.append(piece);
    line_(partial_);
    partial_.clear();
}

}  // namespace tallovar
