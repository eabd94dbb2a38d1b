#pragma once
// Finds the group a key belongs to among the keys seen so far, comparing them
// with ASCII letters folded. Group ids count from 0 in the order their keys
// first came.
//
// The keys are copied side by side and every slot of the hash table keeps part
// of its key's hash, so a lookup mostly reads the small slot table alone and
// never a row somewhere in the table. The hash is keyed at random for each
// index, so no list of keys can be made to crowd into a few slots.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/table/LargeAllocator.h"
#include "core/text/KeyedHash.h"

namespace tallovar {

class GroupIndex {
  public:
    // The id of the group holding key; a new group when there is none yet, and
    // then added is set.
    int FindOrAdd(std::string_view key, bool& added);
    [[nodiscard]] int Size() const { return static_cast<int>(keys_.size()); }
    // The hash a key is looked up with.
    [[nodiscard]] std::uint64_t Hash(std::string_view key) const { return hash_.FoldedAscii(key); }

  private:
    struct Slot {
        std::int32_t id = -1;   // -1: free
        std::uint32_t tag = 0;  // the high half of the key's hash
    };
    struct Key {
        std::uint64_t hash;
        std::size_t start;  // in text_
        std::size_t size;
    };

    void Grow();
    [[nodiscard]] std::string_view KeyText(const Key& key) const {
        return std::string_view(text_).substr(key.start, key.size);
    }

    KeyedHash hash_;
    LargeVector<Slot> slots_;
    LargeVector<Key> keys_;
    std::string text_;
};

}  // namespace tallovar
