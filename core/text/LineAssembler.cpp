/*
 * Joins blocks of text into lines: Feed hands each complete line to line_ as it finds the break,
 * and keeps the unfinished end in partial_ until a later block's line or Finish completes it.
 */
#include "core/text/LineAssembler.h"

#include <algorithm>
#include <cstring>

namespace tallovar {

bool LineAssembler::Feed(std::string_view block) {
    const std::size_t nul = block.find('\0');
    const bool ended = nul != std::string_view::npos;
    if (ended) block = block.substr(0, nul);
    // The flag is cleared only by a non-empty block, so an empty block between a CR and its LF
    // keeps the LF skipped.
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
    // When no earlier piece is waiting, the line goes out as a view into the block, without a
    // copy.
    if (partial_.empty()) {
        line_(piece);
        return;
    }
    partial_.append(piece);
    line_(partial_);
    partial_.clear();
}

}  // namespace tallovar
