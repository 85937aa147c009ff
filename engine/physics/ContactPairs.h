#pragma once
// Turns contact events, from Box2D and from the overlap pass, into one begin callback per collider pair
// each time the pair starts touching, and one trigger-end callback when a trigger pair stops. A contact
// that ends and begins again between two deliveries (a fixture rebuilt after a resize, or moved onto
// another body) counts as touching all along, so it fires neither twice. A pair that ends because one of
// its colliders leaves the physics (disabled, destroyed) ends silently.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class Collider;

// The two colliders' ids, ordered, so a pair has one key whichever side reports it.
struct PairKey {
    std::uint64_t low, high;
    friend bool operator==(PairKey, PairKey) = default;
};
PairKey pairKeyOf(std::uint64_t a, std::uint64_t b);

struct PairKeyHash {
    std::size_t operator()(PairKey k) const {
        return std::hash<std::uint64_t>{}(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
    }
};

class ContactPairs {
public:
    void begin(Collider& a, Collider& b, bool trigger);
    void end(Collider& a, Collider& b);
    // Calls the hooks of the pairs that started or stopped touching since the last delivery.
    void deliver();

private:
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        std::uint64_t idA = 0, idB = 0;
        int contacts = 0;
        bool trigger = false;
        bool reported = false;
        bool silent = false; // a side left the physics: its memory may be gone by the next delivery
    };
    struct Due {
        Touch touch;
        bool begins;
    };
    static void notify(Collider& self, std::uint64_t selfId, Collider& other, std::uint64_t otherId, const Due& due);

    std::unordered_map<PairKey, Touch, PairKeyHash> touching_;
    std::vector<PairKey> changed_; // pairs whose contact count moved since the last delivery
    std::vector<PairKey> pending_;
    std::vector<Due> due_;
};

} // namespace engine
