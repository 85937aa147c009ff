#pragma once
// A map from 64-bit keys to values in one flat array (open addressing, linear probing), for per-datagram
// lookups where a node-based map would allocate on every insert and miss the cache on every find.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace net::datagrams {

template <class Value> class OpenTable {
public:
    Value* find(std::uint64_t key) {
        if (size_ == 0) return nullptr;
        for (std::size_t i = home(key);; i = next(i)) {
            auto& slot = slots_[i];
            if (!slot) return nullptr;
            if (slot->first == key) return &slot->second;
        }
    }

    // The key must not be in the table yet.
    void insert(std::uint64_t key, Value value) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        std::size_t i = home(key);
        while (slots_[i]) i = next(i);
        slots_[i].emplace(key, std::move(value));
        ++size_;
    }

    void erase(std::uint64_t key) {
        std::size_t hole = home(key);
        while (slots_[hole]->first != key) hole = next(hole);
        slots_[hole].reset();
        --size_;
        // Moves later entries of the run back, so that every entry stays reachable from its home slot.
        for (std::size_t i = next(hole); slots_[i]; i = next(i)) {
            const std::size_t want = home(slots_[i]->first);
            const bool passesHole = hole <= i ? (want <= hole || want > i) : (want <= hole && want > i);
            if (!passesHole) continue;
            slots_[hole] = std::move(slots_[i]);
            slots_[i].reset();
            hole = i;
        }
    }

    bool empty() const { return size_ == 0; }

private:
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

    void grow() {
        std::vector<std::optional<std::pair<std::uint64_t, Value>>> old(std::max<std::size_t>(slots_.size() * 2, 64));
        old.swap(slots_);
        bits_ = std::countr_zero(slots_.size());
        size_ = 0;
        for (auto& slot : old)
            if (slot) insert(slot->first, std::move(slot->second));
    }

    std::vector<std::optional<std::pair<std::uint64_t, Value>>> slots_;
    int bits_ = 0;
    std::size_t size_ = 0;
};

} // namespace net::datagrams
