#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"
#include "tests/support/ChildProcess.h"

using tallovar::LargeVector;
using tallovar::RowArena;

TEST(LargeAllocator, VectorsKeepTheirContentsAcrossTheLargeBlockSize) {
    // Growing moves the contents from heap blocks to mapped ones and between
    // mapped ones; shrinking to fit moves them back to the heap.
    LargeVector<int> numbers;
    for (int i = 0; i < 3000000; ++i)
        numbers.push_back(i * 3);
    for (int i = 0; i < 3000000; i += 9973)
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i * 3);
    numbers.resize(1000);
    numbers.shrink_to_fit();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i * 3);
}

TEST(LargeAllocator, BlocksUnderAHugePageTakeSmallPages) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t huge = std::size_t{2} << 20;
    // What is mapped for a request is what is unmapped for its size again.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, page, page + 1, huge - page,
                                   huge - 1, huge, huge + 1, 3 * huge + 5}) {
        SCOPED_TRACE(size);
        const std::size_t mapped = tallovar::LargeBlockSize(size);
        EXPECT_GE(mapped, std::max<std::size_t>(size, 1));
        EXPECT_EQ(mapped % page, 0u);
        EXPECT_EQ(tallovar::LargeBlockSize(mapped), mapped);
        if (size >= huge)
            EXPECT_EQ(mapped % huge, 0u);
        else
            EXPECT_LT(mapped - std::max<std::size_t>(size, 1), page);  // pages, not 2 MiB
    }
    // A block grown from small pages to huge ones and cut back keeps its bytes.
    tallovar::GrowingBlock block(100);
    std::memset(block.Data(), 'x', 100);
    block.Grow(3 * huge, 100);
    EXPECT_EQ(block.Capacity(), 3 * huge);
    std::memset(block.Data() + 100, 'y', huge);
    block.Trim(100 + huge);
    EXPECT_EQ(block.Capacity(), 2 * huge);
    EXPECT_EQ(std::string(block.Data(), 101), std::string(100, 'x') + "y");
    EXPECT_EQ(block.Data()[100 + huge - 1], 'y');
}

TEST(RowArena, BlocksDoNotOverlapAndStayAligned) {
    const RowArena::Hold arena = RowArena::Create();
    // Small blocks, then one larger than a whole chunk, then small ones again.
    const std::size_t sizes[] = {1, 3, 4, 5, 100, std::size_t{70} << 20, 7, 1 << 20, 2};
    std::vector<std::pair<char*, std::size_t>> blocks;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        char* block = arena->Allocate(sizes[i]);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4, 0u);
        std::memset(block, static_cast<int>('a' + i), sizes[i]);
        blocks.emplace_back(block, sizes[i]);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        EXPECT_EQ(block[0], static_cast<char>('a' + i));
        EXPECT_EQ(block[size - 1], static_cast<char>('a' + i));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        arena->Release();  // each block made its caller a user
}

// The memory left is what the system, the cgroup and the address-space limit
// all still allow: under a cap, the cap rules.
TEST(AvailableMemory, AnAddressSpaceCapBoundsWhatIsLeft) {
    EXPECT_GT(tallovar::AvailableMemory(), 0.0);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's address space is beyond any cap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "a sanitizer's address space is beyond any cap";
#endif
#endif
    const auto answer = tallovar::testing::InChild(false, []() -> std::string {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlim_t cap = rlim_t{4} << 30;
        const rlimit capped{cap, limit.rlim_max};
        if (setrlimit(RLIMIT_AS, &capped) != 0) return tallovar::testing::kNotHere;
        return tallovar::AvailableMemory() <= static_cast<double>(cap) &&
                       !tallovar::FitsInAvailableMemory(static_cast<double>(cap))
                   ? "within the cap"
                   : "beyond the cap";
    });
    if (!answer) GTEST_SKIP() << "the address-space limit cannot be set here";
    EXPECT_EQ(*answer, "within the cap");
}
