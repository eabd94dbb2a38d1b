// The skip and group pass in two halves against the one pass from the front.

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/collate/CollateGroups.h"
#include "core/table/CellTable.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::TableWithRows;

namespace {

constexpr std::size_t kOnePass = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kAlwaysHalves = 0;

void ExpectSameGroups(const CollateGroups& halves, const CollateGroups& onePass,
                      const std::string& name) {
    EXPECT_TRUE(halves.keep == onePass.keep) << name;
    EXPECT_TRUE(halves.groupOf == onePass.groupOf) << name;
    EXPECT_TRUE(halves.groups == onePass.groups) << name;
}

}  // namespace

TEST(CollateGroups, HalvesGiveWhatOnePassGives) {
    // Rows of a reference, a key and a skip marker, keys drawn from a small
    // set so that groups span both halves, some first seen in the second one;
    // blank keys, blank rows and keys that differ in case or blanks only.
    const std::vector<std::string> keys = {"10k", "10K", " 10k", "100n", "",
                                           "  ",  "4u7", "LED",  "led",  "only-late"};
    std::mt19937 rng(29);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    for (int round = 0; round < 200; ++round) {
        const std::size_t rowCount = 1 + pick(40);
        std::vector<std::vector<std::string>> rows;
        for (std::size_t r = 0; r < rowCount; ++r) {
            // "only-late" turns up in the second half alone.
            std::string key = keys[pick(keys.size() - 1)];
            if (r > rowCount / 2 && pick(4) == 0) key = "only-late";
            std::string ref = "R";
            ref += std::to_string(r);
            if (pick(6) == 0) ref.clear();
            const std::string skip = pick(3) == 0 ? "NF" : "";
            if (pick(10) == 0)
                rows.emplace_back();  // a blank row
            else
                rows.push_back({ref, key, skip});
        }
        CellTable table = TableWithRows(3, rows);
        table.SetFirstRowIsHeader(pick(3) == 0);
        const int firstRow = table.FirstRowIsHeader() && table.RowCount() > 1 ? 2 : 1;
        // Sometimes every row is skipped: the pass from the front keeps the last.
        const bool skipAll = pick(8) == 0;
        const ColumnOptions options{.CompRefIndex = static_cast<int>(pick(2)) == 0 ? 0 : 5,
                                    .SortIndex = 1,
                                    .DoSkip = pick(2) == 0,
                                    .SkipIndex = skipAll ? 3 : 2,
                                    .Criteria = skipAll ? "" : "NF"};
        const bool joinRefs = options.CompRefIndex < table.ColCount();
        const std::string name = "round " + std::to_string(round);
        ExpectSameGroups(GroupCollateRows(table, options, joinRefs, firstRow, kAlwaysHalves),
                         GroupCollateRows(table, options, joinRefs, firstRow, kOnePass), name);
    }
}
