#pragma once
// A big regular file read in two halves at once, on two cores: the second half
// from a guessed line start past the middle, on a thread of its own, while the
// first is read here. What the second half found counts only when the first
// half, read front to back, ends exactly where the second started; otherwise
// the first reads on to the end and the second's work is dropped, so the
// result is always the one of a read front to back.

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

namespace tallovar {

// A file of at least this many bytes is read in two halves at once: on two
// cores that takes a tenth off opening, collating and saving a big list.
inline constexpr std::uint64_t kTwoHalvesFrom = std::uint64_t{8} << 20;

// Reads the bytes from begin up to end (or the end of the source) block by
// block, handing each to consume until it returns false, as
// InputFile::ReadBlocks does. Several threads may read one source at once.
using ByteSource = std::function<void(std::uint64_t begin, std::uint64_t end,
                                      const std::function<bool(std::string_view)>& consume)>;

// Reads up to size bytes at `at` straight into buffer, as InputFile::ReadSome
// does; 0 at the end. Where a source offers it, a stretch read whole skips the
// copy from ByteSource's blocks.
using ReadInto = std::function<std::size_t(std::uint64_t at, char* buffer, std::size_t size)>;

// Bytes in memory as a source, handed over in blocks of at most blockSize.
[[nodiscard]] ByteSource StretchOf(std::string_view bytes, std::size_t blockSize = 1 << 16);

enum class LineStartGuess {
    AnyLine,     // the first line start
    EvenQuotes,  // the first one whose line holds an even number of quotes
                 // (a line that goes on inside a quoted field has an odd
                 // number), else the first one
};

// Where the first line that starts at or after middle begins: just past the
// first line break at or after middle - 1 (past its LF too, for a CR LF), or
// a later one as guess says. Nothing when there is no break near enough.
[[nodiscard]] std::optional<std::uint64_t> LineStartNear(const ByteSource& read,
                                                         std::uint64_t middle,
                                                         LineStartGuess guess);

// Reads in two halves when there is a split: readSecond(split) on a thread of
// its own, readFirst(split) here, which reads up to the split and returns
// whether it ended exactly there; then join gets readSecond's result. When it
// did not (readFirst has then read on to the end), or there is no split or no
// thread to be had, readFirst gets nothing as the split and reads everything;
// whatever became of the second half, its errors included, does not count.
template <typename ReadSecond, typename ReadFirst, typename Join>
void ReadInHalves(std::optional<std::uint64_t> split, const ReadSecond& readSecond,
                  const ReadFirst& readFirst, const Join& join) {
    using Half = std::invoke_result_t<const ReadSecond&, std::uint64_t>;
    std::future<Half> second;
    if (split) {
        try {
            second = std::async(std::launch::async,
                                [&readSecond, from = *split] { return readSecond(from); });
        } catch (const std::system_error&) {
            split.reset();  // no thread to be had: the file is read front to back
        }
    }
    // Should the first half throw, the future from std::async waits for the
    // second half's thread as it goes, before what that thread reads does.
    const bool joined = readFirst(split);
    if (!split) return;
    if (joined) {
        join(second.get());
        return;
    }
    try {
        (void)second.get();
    } catch (...) {
    }
}

}  // namespace tallovar
