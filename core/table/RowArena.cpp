#include "core/table/RowArena.h"

#include <algorithm>
#include <new>

#include "core/table/LargeAllocator.h"

namespace tallovar {

namespace {

// The first chunk is small, so that a small table costs little (a chunk of a
// huge page or more is cleared whole at its first touch); chunks double from
// there.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kLargestChunk = std::size_t{64} << 20;
constexpr std::size_t kAlignment = 4;

std::size_t RoundUp(std::size_t size, std::size_t step) {
    return (size + step - 1) / step * step;
}

}  // namespace

RowArena::~RowArena() {
    for (const Chunk& chunk : chunks_)
        UnmapLargeBlock(chunk.start, chunk.size);
}

char* RowArena::Allocate(std::size_t size) {
    size = RoundUp(size, kAlignment);
    if (chunks_.empty() || chunks_.back().size - used_ < size) {
        // Each chunk doubles the last, up to a limit; a block larger than
        // that gets a chunk of its own size.
        const std::size_t next =
            chunks_.empty() ? kFirstChunk : std::min(chunks_.back().size * 2, kLargestChunk);
        const std::size_t chunkSize = LargeBlockSize(std::max(next, size));
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back(Chunk{static_cast<char*>(MapLargeBlock(chunkSize)), chunkSize});
        used_ = 0;
    }
    char* block = chunks_.back().start + used_;
    used_ += size;
    ++users_;
    return block;
}

void RowArena::Adopt(char* block, std::size_t size) {
    try {
        // In front, so that blocks are still carved out of the last chunk;
        // as the only chunk, it is full.
        if (chunks_.empty()) used_ = size;
        chunks_.insert(chunks_.begin(), Chunk{block, size});
        viewed_ += size;
    } catch (...) {
        UnmapLargeBlock(block, size);
        throw;
    }
}

void RowArena::Release() noexcept {
    if (--users_ == 0) delete this;
}

}  // namespace tallovar
