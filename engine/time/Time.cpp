/*
 * Advances the scaled and unscaled clocks by a frame and carries physics time not yet stepped over
 * to the next.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <chrono>

namespace engine {

int Time::beginFrame(double unscaledSeconds) {
    unscaledDeltaTime = static_cast<float>(unscaledSeconds);
    unscaledTime += unscaledSeconds;
    deltaTime = unscaledDeltaTime * timeScale;
    time += static_cast<double>(unscaledSeconds) * timeScale;
    ++frameCount;
    accumulator_ += static_cast<double>(deltaTime);
    int steps = 0;
    // A small tolerance keeps 1/60 s frames from losing a step to rounding.
    while (accumulator_ + 1e-9 >= fixedDeltaTime && steps < maxStepsPerFrame) {
        accumulator_ -= fixedDeltaTime;
        ++steps;
    }
    // With 0.02 s steps, a 1 s frame runs five and has 0.9 s left; this cuts it to 0.02 s, so the
    // next frame owes one extra step, not 45.
    if (steps == maxStepsPerFrame) accumulator_ = std::min<double>(accumulator_, fixedDeltaTime);
    return steps;
}

double SystemClock::now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace engine
