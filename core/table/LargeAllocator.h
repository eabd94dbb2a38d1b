#pragma once
// The memory unit: with the file unit (FileIO), the only place where the core
// calls the system.
//
// Memory for containers that can grow to many megabytes: the rows of a table
// and the bookkeeping kept per row. Blocks of 2 MiB and more are mapped on
// their own and asked to use huge pages, which saves most of the page faults
// of filling them (on a virtual machine a fault can cost more than the work
// done on the page); smaller blocks come from the usual heap.

#include <cstddef>
#include <new>
#include <string_view>
#include <vector>

namespace tallovar {

// The bytes this process may still take without running out: the smallest of
// the memory the system reports available (MemAvailable), what is left under
// the process's cgroup limit and what is left under its address-space limit.
// Infinity when none of them can be read.
[[nodiscard]] double AvailableMemory();

// Whether `bytes` more fit into AvailableMemory() with a margin (an eighth of
// it) for everything else the process and the system still need.
[[nodiscard]] bool FitsInAvailableMemory(double bytes);

// Asks for huge pages under the whole 2 MiB stretches of a block before
// anything is written to it; only a hint: where it is refused the pages are
// simply small.
void PreferHugePages(void* start, std::size_t size) noexcept;

// Whole pages, at least size bytes: a block of a huge page or more lies on
// huge pages where the system allows, a smaller one on small pages. Throws
// std::bad_alloc when there is no memory left.
[[nodiscard]] void* MapLargeBlock(std::size_t size);
void UnmapLargeBlock(void* start, std::size_t size) noexcept;
// The size MapLargeBlock maps for a request of size bytes.
[[nodiscard]] std::size_t LargeBlockSize(std::size_t size);

// Bytes read whole into one block of MapLargeBlock's, which doubles when it
// fills; the block can then be handed on (to an arena) without a copy.
class GrowingBlock {
  public:
    // Room for at least capacity bytes.
    explicit GrowingBlock(std::size_t capacity);
    ~GrowingBlock();
    GrowingBlock(const GrowingBlock&) = delete;
    GrowingBlock& operator=(const GrowingBlock&) = delete;

    [[nodiscard]] char* Data() const { return start_; }
    [[nodiscard]] std::size_t Capacity() const { return capacity_; }
    // Room for at least capacity bytes, the first kept bytes kept.
    void Grow(std::size_t capacity, std::size_t kept);
    // Gives back the whole pages past the first size bytes.
    void Trim(std::size_t size) noexcept;
    // The block, then the caller's to unmap (Capacity() bytes).
    [[nodiscard]] char* Release() noexcept;

  private:
    char* start_ = nullptr;
    std::size_t capacity_ = 0;
};

[[nodiscard]] void* AllocateLarge(std::size_t size);
void FreeLarge(void* start, std::size_t size) noexcept;

// The machine's memory in bytes; infinity when the system does not say.
[[nodiscard]] double PhysicalMemory();

template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U>
    explicit LargeAllocator(const LargeAllocator<U>& /*other*/) {}

    [[nodiscard]] T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* start, std::size_t n) noexcept { FreeLarge(start, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const LargeAllocator&, const LargeAllocator<U>&) {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace tallovar
