// Writes a generated parts list (the benchmarks' kind) to a file, for timing
// whole command lines such as tallovar-batch against sort:
//   tallovar_make_parts_list ROWS FILE [SEED]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/PartsListGenerator.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: tallovar_make_parts_list ROWS FILE [SEED]\n", stderr);
        return 2;
    }
    const auto rows = std::strtoull(argv[1], nullptr, 10);
    const auto seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const std::string text = tallovar::bench::GeneratePartsList(rows, seed);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
