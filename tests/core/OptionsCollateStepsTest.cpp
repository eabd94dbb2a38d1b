// The steps of the collate with options, each alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/collate/OptionsCollateSteps.h"
#include "core/table/Errors.h"
#include "tests/support/CraftedKeys.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using tallovar::testing::TableWithRows;
using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;
using Clusters = std::vector<std::vector<int>>;

namespace {

// Tests each step of the options collate on its own and how the steps feed one another. Grouping
// yields groups, per-row group numbers and the classes of each key. Forms built from those groups
// feed clustering. Duplicate marks from the references feed the building of a group row and its
// conflicting columns. Options gives every test its base: the key columns passed in (column 1 by
// default) and references in column 0.
CollateOptions Options(std::vector<int> keys = {1}) {
    return CollateOptions{.keyColumns = std::move(keys), .refColumn = 0};
}

// Each row's group, from row 1 on.
std::vector<int> GroupOfRows(const GroupedRows& grouped) {
    std::vector<int> groups;
    // Index 0 is skipped because each test passes 1 as the first row to group, so the result lines
    // up with the rows listed in each case.
    for (std::size_t r = 1; r < grouped.rows.size(); ++r)
        groups.push_back(grouped.rows[r].group);
    return groups;
}

TEST(OptionsCollateSteps, ReferenceClassIsTheLettersACellStartsWith) {
    const struct {
        const char* cell;
        const char* letters;
    } cases[] = {{"C5", "C"},
                 {" L1 ", "L"},
                 {"BTN0-6", "B"},
                 {"r2, R3", "r"},
                 {"U1A", "U"},
                 {"12", ""},
                 {"", ""},
                 {"#PWR01", ""},
                 {"TP_1", "T"},
                 {"\xC2\xB5"
                  "1",
                  ""}};
    // Only the first character is taken, and only when it is a letter after trimming, with its
    // case kept. So "BTN0-6" gives "B", "TP_1" gives "T" and "r2, R3" gives "r". A digit, '#' or
    // empty cell gives "".
    for (const auto& c : cases)
        EXPECT_EQ(ReferenceClass(c.cell), c.letters) << c.cell;
}

TEST(OptionsCollateSteps, GroupingKeepsMegaFromMilliAndClassesApart) {
    struct Case {
        const char* name;
        Rows rows;
        bool byClass;
        std::vector<int> groups;
        std::vector<ReferenceClasses> classes;
    };
    // Groups are numbered by first appearance. "1M" and "1m" stay apart while "4K7" and "4k7"
    // join, and part numbers like "2N7002M" fold whole. With classes on, "l2" joins "L1", so
    // classes compare without case. referenceClasses lists only keys that span several classes,
    // with those classes in the order first met. A row with no reference gets the class "".
    const std::vector<Case> cases{
        {"MegaAndMilli",
         {{"R1", "1M"}, {"R2", "1m"}, {"R3", "1M"}, {"R4", "10m"}, {"R5", "10M"}},
         true,
         {0, 1, 0, 2, 3},
         {}},
        {"KiloFolds", {{"R1", "4K7"}, {"R2", "4k7"}, {"R3", " 4K7 "}}, true, {0, 0, 0}, {}},
        {"PartNumbersFold",
         {{"Q1", "2N7002M"}, {"Q2", "2n7002m"}, {"U1", "LM358M"}, {"U2", "lm358m"}},
         true,
         {0, 0, 1, 1},
         {}},
        {"ValueWordsKeepTheirPrefix",
         {{"R1", "10M 1%"}, {"R2", "10m 1%"}, {"R3", "10M 1%"}},
         true,
         {0, 1, 0},
         {}},
        {"ClassesSplit",
         {{"C5", "10u"}, {"L1", "10u"}, {"CA6", "10u"}, {"l2", "10u"}, {"FB1", "10U"}},
         true,
         {0, 1, 0, 1, 2},
         {{"10u", {"C", "L", "F"}}}},
        {"ClassesMerged",
         {{"C5", "10u"}, {"L1", "10u"}, {"CA6", "10u"}, {"l2", "10u"}, {"FB1", "10U"}},
         false,
         {0, 0, 0, 0, 0},
         {{"10u", {"C", "L", "F"}}}},
        {"RowWithoutReferenceIsAClassOfItsOwn",
         {{"C1", "1u"}, {"", "1u"}},
         true,
         {0, 1},
         {{"1u", {"C", ""}}}},
    };
    for (const Case& c : cases) {
        const CellTable table = TableWithRows(3, c.rows);
        CollateOptions options = Options();
        options.groupByReferenceClass = c.byClass;
        const GroupedRows grouped = GroupRowsByKey(table, options, 1);
        EXPECT_EQ(GroupOfRows(grouped), c.groups) << c.name;
        ASSERT_EQ(grouped.referenceClasses.size(), c.classes.size()) << c.name;
        for (std::size_t i = 0; i < c.classes.size(); ++i) {
            EXPECT_EQ(grouped.referenceClasses[i].key, c.classes[i].key) << c.name;
            EXPECT_EQ(grouped.referenceClasses[i].classes, c.classes[i].classes) << c.name;
        }
    }
}

TEST(OptionsCollateSteps, NearDuplicateClustersGatherEqualForms) {
    struct Case {
        const char* name;
        Strings forms;
        Clusters clusters;
    };
    // A cluster lists the groups that share a form, only for forms held by two or more groups.
    // Clusters are ordered by their first group, and empty forms never cluster.
    const std::vector<Case> cases{
        {"NoneAlike", {"a", "b", "c"}, {}},
        {"TwoClustersInTheOrderOfTheirFirstGroups",
         {"b", "a", "b", "a", "a", "c"},
         {{0, 2}, {1, 3, 4}}},
        {"GroupsWithoutAKeyTakeNoPart", {"", "a", "", "a"}, {{1, 3}}},
        {"Empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearDuplicateClusters(c.forms), c.clusters) << c.name;
}

TEST(OptionsCollateSteps, NearDuplicateFormsCarryMarkAndClass) {
    // Merged, the three spellings form one cluster, so they reduce to one form. Split by class,
    // the L1 group drops out, so the class is part of the form.
    const CellTable table = TableWithRows(3, {{"C1", "100n"}, {"L1", "100nF"}, {"C2", "0.1u"}});
    CollateOptions options = Options();
    options.groupByReferenceClass = false;
    const GroupedRows merged = GroupRowsByKey(table, options, 1);
    EXPECT_EQ(NearDuplicateClusters(NearDuplicateForms(table, options, merged.groups)),
              (Clusters{{0, 1, 2}}));
    options.groupByReferenceClass = true;
    const GroupedRows split = GroupRowsByKey(table, options, 1);
    EXPECT_EQ(NearDuplicateClusters(NearDuplicateForms(table, options, split.groups)),
              (Clusters{{0, 2}}));
}

TEST(OptionsCollateSteps, RowsByGroupLaysThemOutGroupAfterGroup) {
    std::vector<RowEntry> rows(7);
    const int groupOf[] = {kNoGroup, 0, 1, 0, kNoGroup, 2, 1};
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].group = groupOf[r];
    // The second vector maps each group to the group it is laid out under. Rows with kNoGroup are
    // left out.
    const std::vector<int> apart{0, 1, 2};
    const RowsOfGroups plain = RowsByGroup(rows, apart);
    EXPECT_EQ(std::vector<int>(plain.Of(0).begin(), plain.Of(0).end()), (std::vector<int>{1, 3}));
    EXPECT_EQ(std::vector<int>(plain.Of(1).begin(), plain.Of(1).end()), (std::vector<int>{2, 6}));
    EXPECT_EQ(std::vector<int>(plain.Of(2).begin(), plain.Of(2).end()), (std::vector<int>{5}));
    // Group 2 merged into group 0: its rows follow in table order.
    const std::vector<int> merged{0, 1, 0};
    // Group 2's row 5 follows group 0's rows in table order, and group 2's own list is empty.
    const RowsOfGroups both = RowsByGroup(rows, merged);
    EXPECT_EQ(std::vector<int>(both.Of(0).begin(), both.Of(0).end()), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(both.Of(2).empty());
}

TEST(OptionsCollateSteps, DuplicateReferencesAreMarkedAfterTheFirst) {
    // Comparison is by exact spelling, so "r1" is no repeat of "R1". Every later copy is marked,
    // "" is never marked, and listed holds each repeated reference once, in the order of its first
    // repeat.
    const std::vector<std::string_view> refs{"R1", "R2", "r1", "R1", "R2", "R1", ""};
    const DuplicateReferences found = FindDuplicateReferences(refs);
    EXPECT_EQ(std::vector<std::uint8_t>(found.doubled.begin(), found.doubled.end()),
              (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(found.listed, (Strings{"R1", "R2"}));
}

TEST(OptionsCollateSteps, DuplicateReferencesAmongKeysCraftedAgainstAFixedHash) {
    // The references a fixed hash would have put in a few slots, each twice.
    const Strings crafted = tallovar::testing::KeysCrowdingAFixedHash(4096);
    std::vector<std::string_view> refs(crafted.begin(), crafted.end());
    refs.insert(refs.end(), crafted.rbegin(), crafted.rend());
    const DuplicateReferences found = FindDuplicateReferences(refs);
    EXPECT_EQ(found.listed, Strings(crafted.rbegin(), crafted.rend()));
    EXPECT_EQ(std::count(found.doubled.begin(), found.doubled.end(), 1), 4096);
}

TEST(OptionsCollateSteps, OrderQuantityAddsSparesRoundedUp) {
    struct Case {
        const char* name;
        std::int64_t quantity;
        std::optional<std::int64_t> boards, percent, fixed;
        std::int64_t order;
    };
    // PercentRoundsUp gives 24, which is 7 × 3 = 21 plus 3 spares, so a fractional spare count is
    // rounded up. FixedPerGroup gives 2 × 5 + 4 = 14. SparesWithoutBoards gives 9 + 1, so missing
    // boards count as one. A zero quantity orders nothing even with spares.
    const Case cases[] = {
        {"BoardsOnly", 3, 10, {}, {}, 30},
        {"PercentRoundsUp", 7, 3, 10, {}, 24},
        {"PercentOfAHundredIsExact", 100, 1, 5, {}, 105},
        {"FixedPerGroup", 2, 5, {}, 4, 14},
        {"ZeroQuantityOrdersNothing", 0, 10, 50, 4, 0},
        {"SparesWithoutBoards", 9, {}, {}, 1, 10},
    };
    for (const Case& c : cases) {
        CollateOptions options = Options();
        options.boards = c.boards;
        options.sparesPercent = c.percent;
        options.sparesFixed = c.fixed;
        EXPECT_EQ(OrderQuantity(c.quantity, options), c.order) << c.name;
    }
    CollateOptions huge = Options();
    huge.boards = kMaxQuantity;
    // INT64_MAX / 2 times kMaxQuantity boards is past the range, so OrderQuantity must throw
    // ETooLarge.
    EXPECT_THROW((void)OrderQuantity(INT64_MAX / 2, huge), ETooLarge);
}

TEST(OptionsCollateSteps, GroupRowJoinsKeptReferencesAndCountsThem) {
    const CellTable table = TableWithRows(
        4, {{"R3, R1", "1k", "2"}, {"R2", "1k", "x"}, {"R1", "1k", "5"}, {"", "1k", ""}});
    CollateOptions options = Options();
    // No quantity column is set, so each row adds its kept references. That is 2 for "R3, R1", 1
    // for "R2", 0 for the doubled "R1" and 1 for the empty row, giving 4.
    options.splitReferences = ReferenceSplit::Yes;
    options.referenceOrder = ReferenceOrder::Natural;
    options.referenceSeparator = ",";
    const GroupedRows grouped = GroupRowsByKey(table, options, 1);
    const DuplicateReferences duplicates = FindDuplicateReferences(grouped.references);
    const std::vector<int> members{1, 2, 3, 4};
    const GroupRow row =
        MakeGroupRow(table, options, grouped, grouped.groups[0], members, duplicates.doubled);
    // The second R1 is left out and not counted; the row without a reference is one part.
    EXPECT_EQ(row.references, "R1,R2,R3");
    EXPECT_EQ(row.quantity, 4);
    ASSERT_EQ(row.conflicts.size(), 1U);
    EXPECT_EQ(row.conflicts[0].column, 2);
    ASSERT_EQ(row.conflicts[0].values.size(), 4U);
    // Column 2 holds "2", "x", "5" and "". The first lists its references in natural order, and
    // the empty value belongs to the reference-less row, so it counts 0 references.
    EXPECT_EQ(row.conflicts[0].values[0].value, "2");
    EXPECT_EQ(row.conflicts[0].values[0].refs, (Strings{"R1", "R3"}));
    EXPECT_EQ(row.conflicts[0].values[3].value, "");
    EXPECT_EQ(row.conflicts[0].values[3].count, 0);
}

TEST(OptionsCollateSteps, ConflictsOfAWideRowListABoundedNumberOfReferences) {
    // One row of 3,000 references and another of 2,000 cells: every column
    // differs, and the references are listed only up to the group's budget.
    std::string many;
    for (int i = 1; i <= 3000; ++i) {
        many += 'R';
        many += std::to_string(i);
        many += ' ';
    }
    std::vector<std::string> wide{"R9000", "1k"};
    for (int c = 0; c < 2000; ++c)
        wide.push_back("x");
    const CellTable table = TableWithRows(2002, {{many, "1k"}, wide});
    CollateOptions options = Options();
    options.splitReferences = ReferenceSplit::Yes;
    const GroupedRows grouped = GroupRowsByKey(table, options, 1);
    const std::vector<int> members{1, 2};
    const std::vector<ConflictColumn> conflicts = FindConflicts(table, options, grouped, members);
    ASSERT_EQ(conflicts.size(), 2000U);
    std::int64_t listed = 0;
    for (const ConflictColumn& column : conflicts) {
        ASSERT_EQ(column.values.size(), 2U);
        EXPECT_EQ(column.values[0].count, 3000);
        EXPECT_EQ(column.values[1].value, "x");
        EXPECT_EQ(column.values[1].count, 1);
        for (const ConflictValue& value : column.values)
            listed += static_cast<std::int64_t>(value.refs.size());
    }
    // 3001 is the group's reference count. The references listed across all 2000 columns must
    // total its budget, and the first column alone lists all 3000.
    EXPECT_EQ(listed, ConflictListBudget(3001));
    EXPECT_EQ(conflicts[0].values[0].refs.size(), 3000U);
}

}  // namespace
