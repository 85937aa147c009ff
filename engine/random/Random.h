#pragma once
// The one seeded random source (PCG32), so a seed always replays the same run.
// Float ranges include both ends; integer ranges exclude the upper end.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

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
