#include "core/io/FileHalves.h"

#include <algorithm>
#include <string>

namespace tallovar {

namespace {

// How far past the middle of the file a line break is looked for.
constexpr std::uint64_t kSplitWindow = std::uint64_t{1} << 16;

// Past the line break at window[at]; nothing when the window ends before it
// can tell (the byte after a CR tells whether an LF belongs to it).
std::optional<std::size_t> PastBreak(std::string_view window, std::size_t at) {
    if (at + 1 >= window.size()) return std::nullopt;
    return window[at] == '\r' && window[at + 1] == '\n' ? at + 2 : at + 1;
}

// The first line start in the window whose line, whole in the window, holds
// an even number of quotes.
std::optional<std::size_t> EvenQuotesLineStart(std::string_view window, std::size_t from) {
    for (std::optional<std::size_t> start = from; start;) {
        const std::size_t end = window.find_first_of("\r\n", *start);
        if (end == std::string_view::npos) return std::nullopt;
        const auto line = window.substr(*start, end - *start);
        if (std::count(line.begin(), line.end(), '"') % 2 == 0) return start;
        start = PastBreak(window, end);
    }
    return std::nullopt;
}

}  // namespace

ByteSource StretchOf(std::string_view bytes, std::size_t blockSize) {
    return [bytes, blockSize](std::uint64_t begin, std::uint64_t end,
                              const std::function<bool(std::string_view)>& consume) {
        const std::uint64_t stop = std::min<std::uint64_t>(end, bytes.size());
        for (std::uint64_t at = begin; at < stop;) {
            const std::uint64_t size = std::min<std::uint64_t>(blockSize, stop - at);
            if (!consume(bytes.substr(at, size))) return;
            at += size;
        }
    };
}

std::optional<std::uint64_t> LineStartNear(const ByteSource& read, std::uint64_t middle,
                                           LineStartGuess guess) {
    if (middle == 0) return std::nullopt;
    std::string window;
    read(middle - 1, middle - 1 + kSplitWindow, [&](std::string_view block) {
        window.append(block);
        return true;
    });
    const std::size_t at = window.find_first_of("\r\n");
    if (at == std::string::npos) return std::nullopt;
    std::optional<std::size_t> next = PastBreak(window, at);
    if (!next) return std::nullopt;
    if (guess == LineStartGuess::EvenQuotes)
        next = EvenQuotesLineStart(window, *next).value_or(*next);
    return middle - 1 + *next;
}

}  // namespace tallovar
