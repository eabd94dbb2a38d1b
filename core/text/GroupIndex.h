#pragma once
// The one index of the program for looking texts up: it finds the id of a key
// among the keys seen so far, ids counting from 0 in the order the keys first
// came. Keys compare with ASCII letters folded (group keys of the plain
// collate, references of the placement check and import) or byte for byte
// (keys a caller has folded by its own rule, references of the collate with
// options).
//
// The keys are copied side by side and every slot of the hash table keeps part
// of its key's hash, so a lookup mostly reads the small slot table alone and
// never a row somewhere in the table. The hash is keyed at random for each
// index, so no list of keys can be made to crowd into a few slots: a table of
// user text hashed any other way brings back the quadratic case.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/table/LargeAllocator.h"
#include "core/text/KeyedHash.h"

namespace tallovar {

class GroupIndex {
  public:
    enum class Compare { FoldedAscii, Exact };

    explicit GroupIndex(Compare compare = Compare::FoldedAscii) : compare_(compare) {}

    // The id of the group holding key; a new group when there is none yet, and
    // then added is set.
    int FindOrAdd(std::string_view key, bool& added) { return FindOrAdd(key, Hash(key), added); }
    // The same with the key's hash as Hash gave it.
    int FindOrAdd(std::string_view key, std::uint64_t hash, bool& added);
    // The id of the group holding key, or -1.
    [[nodiscard]] int Find(std::string_view key) const;
    // The key as it first came.
    [[nodiscard]] std::string_view Key(int id) const;
    [[nodiscard]] int Size() const { return static_cast<int>(keys_.size()); }
    // Forgets every key; the hash key stays.
    void Clear();
    // The hash a key is looked up with.
    [[nodiscard]] std::uint64_t Hash(std::string_view key) const {
        return compare_ == Compare::FoldedAscii ? hash_.FoldedAscii(key) : hash_(key);
    }

    // A look-up mostly waits for memory: for the slot, then the key's place
    // in the list of keys, then its text, each found through the one before.
    // A caller that knows the next keys it looks up asks for these a few keys
    // ahead, one step after the other, and its look-ups then find them at
    // hand. Asking changes nothing.
    // The slot where a key of this hash is first looked for.
    void PrefetchSlot(std::uint64_t hash) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }
    // The id a look-up of a key of this hash most likely gives: that of the
    // first key on its way through the slots whose tag is the hash's, or -1
    // when there is none (a new key, most likely). It reads the slots alone.
    [[nodiscard]] int LikelyId(std::uint64_t hash) const;
    // The place of key id in the list of keys; then its text.
    void PrefetchEntry(int id) const;
    void PrefetchKey(int id) const;

  private:
    struct Slot {
        std::int32_t id = -1;   // -1: free
        std::uint32_t tag = 0;  // the high half of the key's hash
    };
    struct Entry {
        std::uint64_t hash;
        std::size_t end;  // in text_; the key starts where the one before ends
    };

    // The slot holding key, or the free slot where it belongs.
    [[nodiscard]] std::size_t SlotOf(std::string_view key, std::uint64_t hash) const;
    [[nodiscard]] bool Same(std::string_view a, std::string_view b) const;
    void Grow();

    Compare compare_;
    KeyedHash hash_;
    LargeVector<Slot> slots_;
    LargeVector<Entry> keys_;
    std::string text_;
};

}  // namespace tallovar
