#include "core/io/import/RecordsInPlace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/import/DelimitedImport.h"
#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"
#include "core/text/DelimitedRecordReader.h"
#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

// How much is read straight into the block at a time: checked right after,
// it is still in the cache.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

}  // namespace

std::size_t StretchBytes::Room() {
    if (block_.Capacity() - kSpare - size_ == 0) block_.Grow(block_.Capacity() * 2, size_);
    return block_.Capacity() - kSpare - size_;
}

void StretchBytes::Check() {
    // Bytes that are not UTF-8 are not cut in place: nothing more to learn.
    if (!utf8_) return;
    const std::string_view fresh(block_.Data() + checked_, size_ - checked_);
    nul_ = nul_ || fresh.find('\0') != std::string_view::npos;
    const std::size_t valid = ValidUtf8Prefix(fresh);
    checked_ += valid;
    // A character cut by the end of what arrived is checked whole later.
    if (valid < fresh.size() && !IsCutUtf8Sequence(fresh, valid)) utf8_ = false;
}

void StretchBytes::ReadOn(const ByteSource& read, const ReadInto& readInto, std::uint64_t begin,
                          std::uint64_t end) {
    if (!readInto) {
        read(begin, end, [&](std::string_view piece) {
            const std::size_t needed = size_ + piece.size() + kSpare;
            if (needed > block_.Capacity())
                block_.Grow(std::max(block_.Capacity() * 2, needed), size_);
            std::memcpy(block_.Data() + size_, piece.data(), piece.size());
            size_ += piece.size();
            Check();
            return true;
        });
        return;
    }
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t room = Room();
        const std::size_t got = readInto(
            at, block_.Data() + size_,
            static_cast<std::size_t>(std::min<std::uint64_t>({kReadChunk, room, end - at})));
        if (got == 0) break;
        size_ += got;
        at += got;
        Check();
    }
}

void RefuseLongLine() {
    throw ETooLarge("A line of the text is longer than " + std::to_string(kMostLineBytes >> 20) +
                    " MiB: not a parts list");
}

InPlaceStretch CutInPlace(StretchBytes& bytes, const TextReading& reading, char separator,
                          bool goesOn, RowArena& arena, const OnRecordInPlace& onRecord) {
    InPlaceStretch found;
    const std::size_t filled = bytes.size_;
    // The first half's block was made for the whole text: what it did not
    // fill goes back, so that the arena counts the text its rows view.
    bytes.block_.Trim(filled + StretchBytes::kSpare);
    const std::size_t capacity = bytes.block_.Capacity();
    char* const start = bytes.block_.Release();
    arena.Adopt(start, capacity);
    if (!bytes.utf8_ || bytes.checked_ != filled) {
        found.utf8 = false;
        found.endsWhole = false;
        return found;
    }
    // Valid UTF-8 decodes to itself, but for its mark and its NULs.
    const std::size_t mark = std::min(ByteOrderMarkLength(reading), filled);
    char* const text = start + mark;
    std::size_t kept = filled - mark;
    if (bytes.nul_) {
        TextDecoder decoder(reading);
        kept = decoder.ReplaceNuls(text, kept, 0);
        found.nulsReplaced = decoder.NulsReplaced();
        found.endedAtNuls = decoder.Ended();
    }

    DelimitedRecordReader reader({text, kept}, separator, !goesOn);
    if (goesOn) reader.EndsAtLineStart();
    std::vector<std::string_view> fields;
    std::vector<std::string_view> cells;
    char* out = text;  // where the next line goes: never past its record's bytes
    std::size_t recordStart = 0;
    while (reader.Next(fields)) {
        if (reader.Consumed() - recordStart > kMostLineBytes) RefuseLongLine();
        recordStart = reader.Consumed();
        CellRow row;
        if (IsBlankRecord(fields)) {
            onRecord(row, {});
            continue;
        }
        // The empty cells at the end are not stored, as a row never stores
        // them, and the line has none.
        const std::size_t stored = CountFieldsTrimmed(fields);
        char* const line = out;
        cells.clear();
        for (std::size_t i = 0; i < stored; ++i) {
            if (i > 0) *out++ = '\t';
            // A field lies in its record's bytes at or after where its cell
            // goes (or in the reader's own copy), and before the next field.
            if (!fields[i].empty()) std::memmove(out, fields[i].data(), fields[i].size());
            cells.emplace_back(out, fields[i].size());
            out += fields[i].size();
        }
        *out++ = '\0';
        cells.resize(fields.size());
        if (stored <= CellRow::kMostViewCells)
            row.AssignView(line, arena);
        else
            row.AssignInArena(cells, stored, arena);
        onRecord(row, cells);
    }
    found.joinedCells = reader.JoinedCells();
    found.unclosedQuotes = reader.UnclosedQuotes();
    found.endsWhole = !goesOn || (!found.endedAtNuls && reader.Consumed() == kept);
    return found;
}

}  // namespace tallovar
