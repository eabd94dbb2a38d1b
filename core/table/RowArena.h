#pragma once
// Row blocks for a bulk load, carved one after another out of a few large
// chunks: a million rows then cost a few allocations instead of a million,
// and lie in memory in the order they were read. Large chunks ask the system
// for huge pages, which saves most of the page faults of filling them.
//
// The arena counts the rows whose block lies in it and frees its chunks when
// the last one lets go. Like the table that holds those rows, it is used from
// one thread at a time.

#include <cstddef>
#include <memory>
#include <vector>

namespace tallovar {

class RowArena {
    struct Releaser {
        void operator()(RowArena* arena) const noexcept { arena->Release(); }
    };

  public:
    // The caller's hold on a new arena, let go when it is destroyed.
    using Hold = std::unique_ptr<RowArena, Releaser>;
    static Hold Create() { return Hold(new RowArena()); }

    RowArena(const RowArena&) = delete;
    RowArena& operator=(const RowArena&) = delete;

    // Room for size bytes, aligned for 32-bit numbers; the caller becomes a
    // user. Throws std::bad_alloc when the system has no memory left.
    [[nodiscard]] char* Allocate(std::size_t size);
    // Takes a block from MapLargeBlock of size bytes (the text rows view),
    // to be unmapped with the arena's chunks.
    void Adopt(char* block, std::size_t size);
    void AddUser() noexcept { ++users_; }
    // The bytes of the blocks adopted: the text its rows view.
    [[nodiscard]] std::size_t ViewedBytes() const { return viewed_; }
    void Release() noexcept;

  private:
    struct Chunk {
        char* start;
        std::size_t size;
    };

    RowArena() = default;
    ~RowArena();

    std::vector<Chunk> chunks_;
    std::size_t used_ = 0;  // bytes handed out of the last chunk
    std::size_t users_ = 1;
    std::size_t viewed_ = 0;
};

}  // namespace tallovar
