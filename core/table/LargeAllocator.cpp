/*
 * Reads how much memory the system, the cgroup and the address-space limit still leave the
 * process, and maps large blocks straight from the system with a huge-page hint. LargeBlockSize
 * fixes every mapped length, so a block is unmapped with the size it was asked for. GrowingBlock
 * owns one such block until Release hands it on; AllocateLarge and FreeLarge choose mapping or the
 * heap by the same 2 MiB threshold, so both must be given the same size.
 */
#include "core/table/LargeAllocator.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

namespace tallovar {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Infinity stands for a limit that cannot be read, so the std::min in AvailableMemory passes over
// it.
constexpr double kUnknown = std::numeric_limits<double>::infinity();

// "MemAvailable:  123456 kB" from /proc/meminfo.
double SystemAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * 1024;
    return kUnknown;
}

double ReadNumber(const std::string& path) {
    std::ifstream in(path);
    double value = 0;
    if (in >> value) return value;
    return kUnknown;  // missing, or "max"
}

// What the process's cgroup (version 2) still allows: memory.max less
// memory.current.
double CgroupAvailable() {
    std::ifstream cgroup("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroup, line)) {
        // The cgroup version 2 entry is the line "0::PATH", with PATH relative to /sys/fs/cgroup.
        if (line.rfind("0::", 0) != 0) continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const double limit = ReadNumber(folder + "/memory.max");
        const double used = ReadNumber(folder + "/memory.current");
        if (limit == kUnknown || used == kUnknown) return kUnknown;
        // Usage above the limit gives 0, not a negative amount.
        return std::max(0.0, limit - used);
    }
    return kUnknown;
}

// What the address-space limit (ulimit -v, prlimit --as) still allows.
double AddressSpaceAvailable() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    if (!(statm >> pages)) return kUnknown;
    // The first field of statm is the process's whole virtual size, in pages.
    const double used = pages * static_cast<double>(sysconf(_SC_PAGE_SIZE));
    return std::max(0.0, static_cast<double>(limit.rlim_cur) - used);
}

}  // namespace

double AvailableMemory() {
    return std::min({SystemAvailable(), CgroupAvailable(), AddressSpaceAvailable()});
}

bool FitsInAvailableMemory(double bytes) {
    // For example, with 8 GiB available, up to 7 GiB fits.
    return bytes <= AvailableMemory() * 7 / 8;
}

std::size_t LargeBlockSize(std::size_t size) {
    // A block smaller than a huge page takes small pages: the first touch of
    // a huge page clears all 2 MiB of it, which a small text would pay for
    // every time it is read.
    static const auto smallPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t unit = size < kHugePage ? smallPage : kHugePage;
    // With 4 KiB small pages, 5000 bytes give 8192, 0 gives 4096 and 3 MiB gives 4 MiB.
    return (std::max<std::size_t>(size, 1) + unit - 1) / unit * unit;
}

void PreferHugePages(void* start, std::size_t size) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    // Only whole huge pages inside the block are advised: a block at 0x1000 of 5 MiB gets the
    // stretch from 2 MiB to 4 MiB. The result of madvise is ignored.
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
    munmap(start, LargeBlockSize(size));
}

GrowingBlock::GrowingBlock(std::size_t capacity)
    : start_(static_cast<char*>(MapLargeBlock(capacity))), capacity_(LargeBlockSize(capacity)) {}

GrowingBlock::~GrowingBlock() {
    if (start_ != nullptr) UnmapLargeBlock(start_, capacity_);
}

void GrowingBlock::Grow(std::size_t capacity, std::size_t kept) {
    if (capacity <= capacity_) return;
    // The new block is made first, so a failed mapping leaves this one untouched; after the swaps,
    // bigger's destructor unmaps the old block.
    GrowingBlock bigger(capacity);
    std::memcpy(bigger.start_, start_, kept);
    std::swap(start_, bigger.start_);
    std::swap(capacity_, bigger.capacity_);
}

void GrowingBlock::Trim(std::size_t size) noexcept {
    const std::size_t kept = LargeBlockSize(size);
    // capacity_ becomes a rounded size, which LargeBlockSize leaves as it is, so the later unmap
    // covers exactly what is still mapped.
    if (kept >= capacity_) return;
    munmap(start_ + kept, capacity_ - kept);
    capacity_ = kept;
}

char* GrowingBlock::Release() noexcept {
    // With start_ null, the destructor unmaps nothing.
    return std::exchange(start_, nullptr);
}

void* AllocateLarge(std::size_t size) {
    if (size >= kHugePage) return MapLargeBlock(size);
    // A request of 0 takes one byte, so a success never returns null.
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
    // sysconf returns -1 when it cannot tell.
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

}  // namespace tallovar
