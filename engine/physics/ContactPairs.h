#pragma once
// Turns fixture contact events into one begin callback per collider pair each time the pair starts
// touching. A contact that ends and begins again between two deliveries (a fixture rebuilt after a
// resize, or moved onto another body) counts as touching all along, so it does not fire twice.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

class Collider;

class ContactPairs {
public:
    void begin(Collider& a, Collider& b, bool trigger);
    void end(Collider& a, Collider& b);
    // Calls the begin hooks of the pairs that started touching since the last delivery.
    void deliver();

private:
    struct Key {
        std::uint64_t low, high; // the two colliders' ids, ordered
        friend bool operator==(Key, Key) = default;
    };
    struct KeyHash {
        std::size_t operator()(Key k) const {
            return std::hash<std::uint64_t>{}(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
        }
    };
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        std::uint64_t idA = 0, idB = 0;
        int contacts = 0;
        bool trigger = false;
        bool reported = false;
    };
    static Key keyOf(Collider& a, Collider& b);
    static void notify(Collider& self, std::uint64_t selfId, Collider& other, std::uint64_t otherId,
                       bool trigger);

    std::unordered_map<Key, Touch, KeyHash> touching_;
    std::vector<Key> changed_; // pairs whose contact count moved since the last delivery
    std::vector<Key> pending_;
    std::vector<Touch> due_;
};

} // namespace engine
