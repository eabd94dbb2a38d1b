/*
 * Serves allocations of 2 MiB or more as anonymous mappings rounded up to 2 MiB multiples, with
 * huge pages advised over them; smaller ones go to malloc. FreeLarge chooses between unmapping and
 * free by the same size test, so it must be given the size that was allocated.
 */
#include "core/LargeAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tallovar {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

std::size_t LargeBlockSize(std::size_t size) {
    // Rounds up to a multiple of 2 MiB: 3 MiB becomes 4 MiB.
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

void PreferHugePages(void* start, std::size_t size) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    // Only whole aligned 2 MiB spans inside the range are advised: a start at 1 MiB with a size of
    // 4 MiB gives the span from 2 MiB to 4 MiB.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* MapLargeBlock(std::size_t size) {
    size = LargeBlockSize(size);
    void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::bad_alloc();
    PreferHugePages(start, size);
    return start;
}

void UnmapLargeBlock(void* start, std::size_t size) noexcept {
    // Uses the same rounding as the mapping, so the whole mapping is released.
    munmap(start, LargeBlockSize(size));
}

void* AllocateLarge(std::size_t size) {
    if (size >= kHugePage) return MapLargeBlock(size);
    // A zero size still asks malloc for one byte.
    if (void* start = std::malloc(size == 0 ? 1 : size)) return start;
    throw std::bad_alloc();
}

void FreeLarge(void* start, std::size_t size) noexcept {
    if (size >= kHugePage)
        UnmapLargeBlock(start, size);
    else
        std::free(start);
}

double PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // A size that cannot be read counts as unlimited.
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

}  // namespace tallovar
