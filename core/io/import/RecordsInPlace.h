#pragma once
// A stretch of a big UTF-8 delimited text read whole into one block and cut
// into records where it lies, the way `open` holds a tab-separated file: each
// record's cells, unquoted, are written back over the record's own bytes as
// one line of tab-separated cells ended by a NUL, and its row views that line.
// A record's cells never take more room than its bytes did (quotes go, "" is
// one quote, a CR LF inside a field one space, and its line break becomes the
// NUL), so every line lies at or before its record and the text is held once,
// in the block, with no cell copied again.
//
// Only text whose decoding changes nothing but NULs and a byte-order mark is
// cut so: a byte that is not UTF-8 would take more room decoded, and such a
// stretch is left to the reader that decodes as it goes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/io/FileHalves.h"
#include "core/table/CellRow.h"
#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"
#include "core/text/TextDecoding.h"

namespace tallovar {

// Stops the import of a text with a line longer than kMostLineBytes.
[[noreturn]] void RefuseLongLine();

// What cutting a stretch found.
struct InPlaceStretch {
    bool utf8 = true;          // false: a byte is not UTF-8, and no record was cut
    bool endsWhole = true;     // the last record ended exactly at the stretch's end
    bool endedAtNuls = false;  // a run of NULs ended the text
    std::size_t joinedCells = 0;
    std::size_t unclosedQuotes = 0;
    std::size_t nulsReplaced = 0;
};

// Gets every record in order: row views its line (or holds its cells, for a
// record of more cells than a view may have), fields are its fields in that
// line, the empty ones at its end included. A blank record comes with an
// empty row and no fields. row is the callee's to move away.
using OnRecordInPlace = std::function<void(CellRow& row, std::span<const std::string_view> fields)>;

// Bytes of a stretch read whole into one block, on huge pages where the
// system allows, with room to spare after them: the line of a last record
// without a line break takes one byte more than the record, for its NUL. As
// they arrive, while they are in the cache, they are checked for UTF-8 and
// for NULs.
class StretchBytes {
  public:
    // Room for about expected bytes at first.
    explicit StretchBytes(std::size_t expected) : block_(expected + kSpare + 1) {}

    // Appends the bytes from begin up to end, read straight into the block
    // by readInto when there is one, else through read.
    void ReadOn(const ByteSource& read, const ReadInto& readInto, std::uint64_t begin,
                std::uint64_t end);
    [[nodiscard]] std::string_view View() const { return {block_.Data(), size_}; }
    [[nodiscard]] std::size_t Size() const { return size_; }
    // Forgets the bytes past the first size.
    void KeepFirst(std::size_t size) {
        size_ = std::min(size, size_);
        checked_ = std::min(checked_, size_);
    }

  private:
    friend InPlaceStretch CutInPlace(StretchBytes& bytes, const TextReading& reading,
                                     char separator, bool goesOn, RowArena& arena,
                                     const OnRecordInPlace& onRecord);
    static constexpr std::size_t kSpare = 2;

    // Room for at least one more byte (and the spare ones), where the block
    // ends; returns how much.
    std::size_t Room();
    // Checks the bytes that arrived since the last check.
    void Check();

    GrowingBlock block_;
    std::size_t size_ = 0;
    std::size_t checked_ = 0;  // bytes known to be UTF-8 (a cut character waits)
    bool utf8_ = true;         // no byte so far is not UTF-8
    bool nul_ = false;         // a NUL is among the bytes
};

// Hands the bytes' block to arena and cuts them into records at separator.
// goesOn: the text goes on past them from a line start, so a record that may
// run past their end is not handed on and endsWhole tells whether one was
// left. The reading's byte-order mark is skipped at their start.
[[nodiscard]] InPlaceStretch CutInPlace(StretchBytes& bytes, const TextReading& reading,
                                        char separator, bool goesOn, RowArena& arena,
                                        const OnRecordInPlace& onRecord);

}  // namespace tallovar
