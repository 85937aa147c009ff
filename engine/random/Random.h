#pragma once
// The one seeded random source (PCG32), so a seed always replays the same run.
// Float ranges include both ends; integer ranges exclude the upper end.
#include <cstdint>

namespace engine {

class Random {
public:
    // The generator's whole state, so a run can be stopped and resumed at the same draw.
    struct State {
        std::uint64_t state = 0;
        std::uint64_t increment = 0;
        bool operator==(const State&) const = default;
    };

    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    State state() const { return {state_, increment_}; }
    void restore(State state) {
        state_ = state.state;
        increment_ = state.increment | 1u; // PCG needs an odd increment
    }

    std::uint32_t next();
    // Uniform in [min, max], both ends included.
    float range(float min, float max);
    // Uniform in [min, max); returns min when max <= min.
    int range(int min, int max);
    // Uniform in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

} // namespace engine
