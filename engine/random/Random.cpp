/*
 * Steps a 64-bit linear congruential state and scrambles the state from before each step into 32
 * bits; the range functions map one such draw onto an interval.
 */
#include "engine/random/Random.h"

namespace engine {

void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    increment_ = (seed << 1u) | 1u;
    next();
    state_ += seed;
    next();
}

std::uint32_t Random::next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // With rot 0 the left shift would be 32, which is undefined; the mask turns it into 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::range(float min, float max) {
    const double unit = static_cast<double>(next()) / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

int Random::range(int min, int max) {
    // An empty range takes no draw, so the sequence does not move.
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift keeps the draw unbiased enough for game use without a rejection loop.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(next()) * span) >> 32u;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

} // namespace engine
