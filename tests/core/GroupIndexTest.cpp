#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/GroupIndex.h"

using tallovar::GroupIndex;

namespace {

int Find(GroupIndex& index, std::string_view key, bool& added) {
    return index.FindOrAdd(key, GroupIndex::Hash(key), added);
}

}  // namespace

TEST(GroupIndex, KeysMatchWithAsciiCaseFoldedOnly) {
    struct Step {
        std::string key;
        int id;
        bool added;
    };
    const Step steps[] = {
        {"10k", 0, true},      {"100n", 1, true},  {"10K", 0, false},
        {"10k ", 2, true},     {"100N", 1, false}, {"\xc3\xa9", 3, true},
        {"\xc3\x89", 4, true},  // é and É differ
        {"a\tb", 5, true},     {"A\tB", 5, false}, {std::string("x\0y", 3), 6, true},
        {"x", 7, true},
    };
    GroupIndex index;
    for (const Step& step : steps) {
        bool added = false;
        EXPECT_EQ(Find(index, step.key, added), step.id) << step.key;
        EXPECT_EQ(added, step.added) << step.key;
    }
    EXPECT_EQ(index.Size(), 8);
}

TEST(GroupIndex, ManyKeysKeepTheirIdsAsTheIndexGrows) {
    GroupIndex index;
    std::vector<std::string> keys;
    for (int i = 0; i < 200000; ++i)
        keys.push_back("part-" + std::to_string(i * 7919 % 1000003));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool added = false;
        ASSERT_EQ(Find(index, keys[i], added), static_cast<int>(i));
        ASSERT_TRUE(added);
    }
    for (std::size_t i = 0; i < keys.size(); i += 7) {
        std::string upper = keys[i];
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        bool added = true;
        ASSERT_EQ(Find(index, upper, added), static_cast<int>(i));
        ASSERT_FALSE(added);
    }
    EXPECT_EQ(index.Size(), 200000);
}
