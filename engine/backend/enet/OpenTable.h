#pragma once
// A map from 64-bit keys to values in flat arrays (open addressing, linear probing), for per-datagram
// lookups where a node-based map would allocate on every insert and miss the cache on every find. The
// keys sit apart from the values, so a probe reads a few bytes a slot; all ones is not a key.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace net::datagrams {

template <class Value> class OpenTable {
public:
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

    Value* find(std::uint64_t key) {
        if (size_ == 0) return nullptr;
        for (std::size_t i = home(key);; i = next(i)) {
            if (keys_[i] == key) return &values_[i];
            if (keys_[i] == kNoKey) return nullptr;
        }
    }

    // The key must not be in the table yet.
    void insert(std::uint64_t key, Value value) {
        if ((size_ + 1) * 2 > keys_.size()) grow();
        std::size_t i = home(key);
        while (keys_[i] != kNoKey) i = next(i);
        keys_[i] = key;
        values_[i] = std::move(value);
        ++size_;
    }

    void erase(std::uint64_t key) {
        std::size_t hole = home(key);
        while (keys_[hole] != key) hole = next(hole);
        keys_[hole] = kNoKey;
        values_[hole] = Value{};
        --size_;
        // Moves later entries of the run back, so that every entry stays reachable from its home slot.
        for (std::size_t i = next(hole); keys_[i] != kNoKey; i = next(i)) {
            const std::size_t want = home(keys_[i]);
            const bool passesHole = hole <= i ? (want <= hole || want > i) : (want <= hole && want > i);
            if (!passesHole) continue;
            keys_[hole] = std::exchange(keys_[i], kNoKey);
            values_[hole] = std::exchange(values_[i], Value{});
            hole = i;
        }
    }

    bool empty() const { return size_ == 0; }

private:
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (keys_.size() - 1); }

    void grow() {
        const std::size_t capacity = std::max<std::size_t>(keys_.size() * 2, 64);
        std::vector<std::uint64_t> oldKeys(capacity, kNoKey);
        std::vector<Value> oldValues(capacity);
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        bits_ = std::countr_zero(capacity);
        size_ = 0;
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != kNoKey) insert(oldKeys[i], std::move(oldValues[i]));
    }

    std::vector<std::uint64_t> keys_;
    std::vector<Value> values_;
    int bits_ = 0;
    std::size_t size_ = 0;
};

} // namespace net::datagrams
