#include "core/text/GroupIndex.h"

#include "core/text/Text.h"

namespace tallovar {

namespace {

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

int GroupIndex::FindOrAdd(std::string_view key, bool& added) {
    const std::uint64_t hash = Hash(key);
    if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
    const std::uint32_t tag = TagOf(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        Slot& candidate = slots_[slot];
        if (candidate.id < 0) {
            candidate = Slot{Size(), tag};
            keys_.push_back(Key{hash, text_.size(), key.size()});
            text_.append(key);
            added = true;
            return candidate.id;
        }
        if (candidate.tag == tag &&
            SameTextAscii(KeyText(keys_[static_cast<std::size_t>(candidate.id)]), key)) {
            added = false;
            return candidate.id;
        }
    }
}

void GroupIndex::Grow() {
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
