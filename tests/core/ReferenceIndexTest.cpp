#include "core/placement/ReferenceIndex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "core/text/TextCompare.h"

using namespace tallovar;

namespace {

// Every text under one number: the index must then tell references apart by
// their cells alone, as it does for the rare texts whose keyed hashes meet.
struct OneHashForAll {
    [[nodiscard]] std::uint64_t operator()(std::string_view /*text*/) const { return 7; }
};

// The search the index stands for: from the header row down.
int FirstRowHolding(const CellTable& table, int col, std::string_view reference) {
    for (int row = 0; row < table.RowCount(); ++row)
        if (SameText(table.CellView(col, row), reference)) return row;
    return -1;
}

// Random rewrites of a small reference column, each told to the index, with
// every reference looked up after each: shared references, references that
// move to a row above or below the first holder, rows emptied and refilled.
template <typename Hash>
void MatchesTheSearchThroughRewrites(unsigned seed) {
    const std::vector<std::string> words{"R1", "r1", "R2", "U7", "u7", "C10", "\xC9T", ""};
    std::mt19937 random(seed);
    auto pick = [&](int high) { return std::uniform_int_distribution<int>(0, high)(random); };
    constexpr int kCol = 1;
    for (int round = 0; round < 300; ++round) {
        CellTable table(3, 2 + pick(10));
        for (int row = 0; row < table.RowCount(); ++row)
            table.SetCell(kCol, row, words[static_cast<std::size_t>(pick(7))]);
        ReferenceIndex<Hash> index(table, kCol);
        for (int step = 0; step < 20; ++step) {
            const int row = pick(table.RowCount() - 1);
            const std::string before(table.CellView(kCol, row));
            table.SetCell(kCol, row, words[static_cast<std::size_t>(pick(7))]);
            index.Move(row, before, table.CellView(kCol, row));
            for (const std::string& word : words) {
                if (word.empty()) continue;  // the import never looks one up
                ASSERT_EQ(index.Find(word), FirstRowHolding(table, kCol, word))
                    << "round " << round << ", step " << step << ", " << word;
            }
        }
    }
}

}  // namespace

TEST(ReferenceIndex, MatchesTheSearchThroughRewrites) {
    MatchesTheSearchThroughRewrites<ReferenceHash>(11);
}

TEST(ReferenceIndex, TellsApartReferencesWhoseHashesMeet) {
    MatchesTheSearchThroughRewrites<OneHashForAll>(12);
}

// The hash folds as SameText compares: ASCII case, and beyond ASCII the
// locale's (the Kelvin sign lowers to a plain k in UTF-8 locales).
TEST(ReferenceIndex, TextsThatMatchHashAlike) {
    const ReferenceHash hash;
    EXPECT_EQ(hash("Rx12"), hash("rX12"));
    EXPECT_NE(hash("R12"), hash("R13"));
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const bool kelvinMatches = SameText(
        "\xE2\x84\xAA"
        "1",
        "K1");
    const bool accentMatches = SameText("\xC3\x89T", "\xC3\xA9t");
    const bool hashesMeet = hash(
                                "\xE2\x84\xAA"
                                "1") == hash("K1");
    const bool accentHashesMeet = hash("\xC3\x89T") == hash("\xC3\xA9t");
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_TRUE(accentMatches);
    EXPECT_TRUE(accentHashesMeet);
    EXPECT_EQ(hashesMeet, kelvinMatches);
}
