/*
 * Implements the index as an open-addressing hash table: each slot holds an id and the high half
 * of its key's hash as a tag, the keys lie end to end in text_, and keys_ keeps each key's full
 * hash and end offset. FindOrAdd grows the table before it probes, so the table is never more than
 * half full. Probes run linearly from hash & mask, and key text is compared only when a slot's tag
 * matches. Grow rehashes from the stored hashes and never reads key text.
 */
#include "core/text/GroupIndex.h"

#include <algorithm>

#include "core/text/Text.h"

namespace tallovar {

namespace {

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

bool GroupIndex::Same(std::string_view a, std::string_view b) const {
    return compare_ == Compare::FoldedAscii ? SameTextAscii(a, b) : a == b;
}

std::string_view GroupIndex::Key(int id) const {
    const auto at = static_cast<std::size_t>(id);
    // Key id starts where key id-1 ends: keys "ab" then "c" give ends 2 and 3, so Key(1) is
    // text_[2, 3).
    const std::size_t start = at == 0 ? 0 : keys_[at - 1].end;
    return std::string_view(text_).substr(start, keys_[at].end - start);
}

std::size_t GroupIndex::SlotOf(std::string_view key, std::uint64_t hash) const {
    const std::uint32_t tag = TagOf(hash);
    const std::size_t mask = slots_.size() - 1;
    // The loop always ends, because the table is never more than half full and so always has a
    // free slot.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot candidate = slots_[slot];
        if (candidate.id < 0 || (candidate.tag == tag && Same(Key(candidate.id), key))) return slot;
    }
}

int GroupIndex::FindOrAdd(std::string_view key, std::uint64_t hash, bool& added) {
    // Growing comes before SlotOf, since Grow would invalidate the slot reference. With 32 keys in
    // 64 slots, (33)*2 = 66 > 64, so the table grows to 128.
    if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[SlotOf(key, hash)];
    added = slot.id < 0;
    if (added) {
        slot = Slot{Size(), TagOf(hash)};
        text_.append(key);
        keys_.push_back(Entry{hash, text_.size()});
    }
    return slot.id;
}

int GroupIndex::LikelyId(std::uint64_t hash) const {
    if (slots_.empty()) return -1;
    const std::uint32_t tag = TagOf(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot candidate = slots_[slot];
        // A matching tag is not checked against the key, so a tag collision can give the wrong id.
        if (candidate.id < 0 || candidate.tag == tag) return candidate.id;
    }
}

void GroupIndex::PrefetchEntry(int id) const {
    if (id < 0) return;
    const auto at = static_cast<std::size_t>(id);
    __builtin_prefetch(&keys_[at]);
    if (at > 0) __builtin_prefetch(&keys_[at - 1]);  // where the key starts
}

void GroupIndex::PrefetchKey(int id) const {
    if (id < 0) return;
    const std::string_view key = Key(id);
    if (key.empty()) return;
    __builtin_prefetch(key.data());
    __builtin_prefetch(key.data() + key.size() - 1);
}

int GroupIndex::Find(std::string_view key) const {
    if (slots_.empty()) return -1;
    return slots_[SlotOf(key, Hash(key))].id;
}

void GroupIndex::Clear() {
    // A small table is kept for the next keys; a big one is given back.
    if (slots_.size() <= 1024)
        std::fill(slots_.begin(), slots_.end(), Slot{});
    else
        slots_ = LargeVector<Slot>();
    keys_.clear();
    text_.clear();
}

void GroupIndex::Grow() {
    // Sizes start at 64 and double, so they stay powers of two, which the mask needs.
    LargeVector<Slot> slots(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t id = 0; id < keys_.size(); ++id) {
        std::size_t slot = keys_[id].hash & mask;
        while (slots[slot].id >= 0)
            slot = (slot + 1) & mask;
        slots[slot] = Slot{static_cast<std::int32_t>(id), TagOf(keys_[id].hash)};
    }
    slots_ = std::move(slots);
}

}  // namespace tallovar
