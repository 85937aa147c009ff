#pragma once
// Frame and physics time. `time` and `deltaTime` are scaled by `timeScale` (0 pauses the game);
// the unscaled values keep running so menus and paused panels still work.
#include <cstdint>

namespace engine {

class Time {
public:
    double time = 0;
    double unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    std::uint64_t frameCount = 0;
    // At most this many physics steps run in one frame; the rest of a long stall is dropped.
    int maxStepsPerFrame = 5;

    // Advances the clocks by one frame and returns how many physics steps are due.
    int beginFrame(double unscaledSeconds);
    // Physics time not yet stepped; saved and restored with the clocks to resume a run exactly.
    double accumulator() const { return accumulator_; }
    void setAccumulator(double seconds) { accumulator_ = seconds; }

private:
    double accumulator_ = 0;
};

// Where frame times come from. The window uses the monotonic clock; headless runs a fixed step.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary start; only differences matter.
    virtual double now() = 0;
};

class SystemClock final : public Clock {
public:
    double now() override;
};

// A clock that moves only when told to, for deterministic runs.
class ManualClock final : public Clock {
public:
    double now() override { return seconds_; }
    void advance(double seconds) { seconds_ += seconds; }

private:
    double seconds_ = 0;
};

} // namespace engine
