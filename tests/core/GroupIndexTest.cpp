/*
 * Checks GroupIndex, which gives each distinct key the next integer id from 0, in the order keys
 * first arrive, and reports through FindOrAdd's bool out-parameter whether it added one. Find
 * looks a key up without adding and answers -1 for one not held; Key gives back the key as first
 * added; Clear empties the index so ids start again at 0. By default keys match with ASCII letters
 * folded, and Compare::Exact matches byte for byte. A caller may hash a key itself, prefetch with
 * that hash and pass it to FindOrAdd, and two indexes hash the same key differently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/text/GroupIndex.h"
#include "tests/support/CraftedKeys.h"

using tallovar::GroupIndex;
using tallovar::testing::KeysCrowdingAFixedHash;

// Eleven steps hold eight distinct keys, ids 0 to 7: "10K" and "100N" fold onto ids 0 and 1, a
// trailing space makes "10k " new, and the two-byte UTF-8 é and É stay apart because only ASCII
// letters fold.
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
        EXPECT_EQ(index.FindOrAdd(step.key, added), step.id) << step.key;
        EXPECT_EQ(added, step.added) << step.key;
    }
    EXPECT_EQ(index.Size(), 8);
}

// Under Compare::Exact "r1" is a key of its own, the empty string is accepted with id 2, and the
// three-byte "R1\0" differs from "R1", so length takes part in the match.
TEST(GroupIndex, ExactKeysMatchByteForByte) {
    GroupIndex index(GroupIndex::Compare::Exact);
    struct Step {
        std::string key;
        int id;
        bool added;
    };
    const Step steps[] = {{"R1", 0, true}, {"r1", 1, true},  {"R1", 0, false},
                          {"", 2, true},   {"r1", 1, false}, {std::string("R1\0", 3), 3, true}};
    for (const Step& step : steps) {
        bool added = false;
        EXPECT_EQ(index.FindOrAdd(step.key, added), step.id) << step.key;
        EXPECT_EQ(added, step.added) << step.key;
    }
    EXPECT_EQ(index.Find("r1"), 1);
    EXPECT_EQ(index.Find("R2"), -1);
    EXPECT_EQ(index.Key(1), "r1");
    EXPECT_EQ(index.Key(3), std::string_view("R1\0", 3));
}

// The keys "key0" to "key4999" get ids in order; "KEY4999" finds id 4999 by folding, while Key
// still returns the lower-case form that was added.
TEST(GroupIndex, FindsWithoutAddingAndForgetsOnClear) {
    GroupIndex index;
    EXPECT_EQ(index.Find("x"), -1);
    bool added = false;
    for (int i = 0; i < 5000; ++i)
        (void)index.FindOrAdd("key" + std::to_string(i), added);
    EXPECT_EQ(index.Find("KEY4999"), 4999);
    EXPECT_EQ(index.Key(4999), "key4999");
    EXPECT_EQ(index.Size(), 5000);
    // After Clear, "key1" is unknown again and is re-added with id 0, not its former 1.
    index.Clear();
    EXPECT_EQ(index.Size(), 0);
    EXPECT_EQ(index.Find("key1"), -1);
    EXPECT_EQ(index.FindOrAdd("key1", added), 0);
    EXPECT_TRUE(added);
}

// i * 7919 peaks near 1.58e9, inside int, and 7919 shares no factor with 1000003, so the 200,000
// remainders are distinct and every FindOrAdd must add; every seventh key, upper-cased, must then
// find its first id after the index has grown to hold them all.
TEST(GroupIndex, ManyKeysKeepTheirIdsAsTheIndexGrows) {
    GroupIndex index;
    std::vector<std::string> keys;
    for (int i = 0; i < 200000; ++i)
        keys.push_back("part-" + std::to_string(i * 7919 % 1000003));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool added = false;
        ASSERT_EQ(index.FindOrAdd(keys[i], added), static_cast<int>(i));
        ASSERT_TRUE(added);
    }
    for (std::size_t i = 0; i < keys.size(); i += 7) {
        std::string upper = keys[i];
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Starting at true proves FindOrAdd clears the flag for a key already held.
        bool added = true;
        ASSERT_EQ(index.FindOrAdd(upper, added), static_cast<int>(i));
        ASSERT_FALSE(added);
    }
    EXPECT_EQ(index.Size(), 200000);
}

TEST(GroupIndex, LooksUpByAHashTakenBeforehandAsByTheKey) {
    // The look-ahead of the collate: hashes taken and memory asked for a few
    // keys early, ids that are the plain look-ups', likely ids that name the
    // key a look-up finds (and none for a key not held).
    GroupIndex ahead;
    GroupIndex plain;
    // The prefix is "R" or "r" before i * 7919 % 6007; with case folded both prefixes are one key,
    // so the 20,000 look-ups settle on the 6,007 ids checked below.
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) {
        std::string key = i % 3 == 0 ? "R" : "r";
        key += std::to_string(i * 7919 % 6007);
        keys.push_back(key);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The key four places ahead may not be held yet, so LikelyId can answer -1 here and the
        // prefetch calls receive that.
        if (i + 4 < keys.size()) {
            const std::uint64_t next = ahead.Hash(keys[i + 4]);
            ahead.PrefetchSlot(next);
            ahead.PrefetchEntry(ahead.LikelyId(next));
            ahead.PrefetchKey(ahead.LikelyId(next));
        }
        bool addedAhead = false;
        bool addedPlain = false;
        const int id = ahead.FindOrAdd(keys[i], ahead.Hash(keys[i]), addedAhead);
        ASSERT_EQ(id, plain.FindOrAdd(keys[i], addedPlain)) << keys[i];
        ASSERT_EQ(addedAhead, addedPlain) << keys[i];
    }
    EXPECT_EQ(ahead.Size(), 6007);
    for (int id = 0; id < ahead.Size(); ++id) {
        std::string key(ahead.Key(id));
        ASSERT_EQ(ahead.LikelyId(ahead.Hash(key)), id) << key;
        key += 'x';
        ASSERT_EQ(ahead.LikelyId(ahead.Hash(key)), -1) << key;
    }
    EXPECT_EQ(GroupIndex().LikelyId(0), -1);
}

TEST(GroupIndex, KeysCraftedAgainstAFixedHashSpreadOverTheSlots) {
    // 2,048 keys in 2^21 slots: spread at random, about one lands in the
    // first 1,024, and no slot holds more than a few.
    const std::vector<std::string> keys = KeysCrowdingAFixedHash(2048);
    for (const auto compare : {GroupIndex::Compare::FoldedAscii, GroupIndex::Compare::Exact}) {
        const GroupIndex index(compare);
        std::map<std::uint64_t, int> perSlot;
        int inFirstSlots = 0;
        for (const std::string& key : keys) {
            // The slot is the hash's low 21 bits; 2,048 keys over 2^21 slots put on average 2048 *
            // 1024 / 2^21 = 1 key in the first 1,024 slots, so the limits of 16 there and 4 per
            // slot leave room above chance.
            const std::uint64_t slot = index.Hash(key) & ((1u << 21) - 1);
            inFirstSlots += slot < 1024 ? 1 : 0;
            ++perSlot[slot];
        }
        EXPECT_LT(inFirstSlots, 16);
        int most = 0;
        for (const auto& [slot, count] : perSlot)
            most = std::max(most, count);
        EXPECT_LE(most, 4);
    }
}

// The keys "0" to "63" hashed by two default indexes must never agree.
TEST(GroupIndex, TwoIndexesHashUnderDifferentKeys) {
    const GroupIndex one;
    const GroupIndex other;
    int same = 0;
    for (int i = 0; i < 64; ++i) {
        const std::string key = std::to_string(i);
        same += one.Hash(key) == other.Hash(key) ? 1 : 0;
    }
    EXPECT_EQ(same, 0);
}
