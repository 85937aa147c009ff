#pragma once
// Hands out ids for spawned objects: a free slot and its next generation, so an id is never reused
// while a message for its old object may still be on the way.
#include "engine/net/wire/GameMessages.h"

#include <optional>
#include <vector>

namespace net {

class NetworkIdAllocator {
public:
    std::optional<wire::NetworkId> allocate() {
        std::uint16_t slot = 0;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else if (generations_.size() + 1 < wire::NetworkId::kFirstSceneSlot) {
            generations_.push_back(0);
            slot = static_cast<std::uint16_t>(generations_.size());
        } else {
            return std::nullopt;
        }
        std::uint16_t& generation = generations_[slot - 1];
        generation = static_cast<std::uint16_t>(generation + 1 == 0 ? 1 : generation + 1);
        return wire::NetworkId::of(slot, generation);
    }
    void release(wire::NetworkId id) {
        if (id.valid() && !id.isSceneObject() && id.slot() <= generations_.size()) free_.push_back(id.slot());
    }

private:
    std::vector<std::uint16_t> generations_; // by slot - 1
    std::vector<std::uint16_t> free_;
};

} // namespace net
