// Times, in a fresh process, the two ways a big file's bytes can come into
// memory before rows view them, each followed by one pass that finds the line
// ends (a mapping pays for its pages on that first pass, not when made):
//   read    into a fresh block of the program's own, two halves at once, as
//           opening a file does;
//   mapped  from the page cache, its pages filled in when mapped.
// What each costs depends on the machine and on how the system holds the
// file's pages, so it is worth running on the file and machine in question:
//   tallovar_file_bytes FILE [ROUNDS]

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/table/LargeAllocator.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::size_t CountLineEnds(const char* text, std::size_t size) {
    std::size_t count = 0;
    const char* const end = text + size;
    for (const char* at = text; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (at == nullptr) break;
        ++count;
    }
    return count;
}

bool ReadRange(int fd, char* into, std::size_t from, std::size_t to) {
    while (from < to) {
        const ssize_t got = ::pread(fd, into + from, to - from, static_cast<off_t>(from));
        if (got <= 0) return false;
        from += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: tallovar_file_bytes FILE [ROUNDS]\n", stderr);
        return 2;
    }
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 3;
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            std::perror("mmap");
            return 1;
        }
        Clock::time_point made = Clock::now();
        std::size_t lines = CountLineEnds(static_cast<const char*>(mapped), size);
        Clock::time_point passed = Clock::now();
        ::munmap(mapped, size);
        std::printf("mapped  made %6.1f ms  first pass %6.1f ms  (%zu lines)\n",
                    Milliseconds(start, made), Milliseconds(made, passed), lines);

        start = Clock::now();
        bool whole = false;
        {
            tallovar::GrowingBlock block(size);
            bool secondWhole = false;
            std::thread second([&] { secondWhole = ReadRange(fd, block.Data(), size / 2, size); });
            whole = ReadRange(fd, block.Data(), 0, size / 2);
            second.join();
            whole = whole && secondWhole;
            made = Clock::now();
            lines = CountLineEnds(block.Data(), size);
            passed = Clock::now();
        }
        if (!whole) {
            std::fputs("the file could not be read whole\n", stderr);
            return 1;
        }
        std::printf("read    made %6.1f ms  first pass %6.1f ms  (%zu lines)\n",
                    Milliseconds(start, made), Milliseconds(made, passed), lines);
    }
    ::close(fd);
    return 0;
}
