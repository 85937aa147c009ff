#pragma once
// Frame lengths for the window. A display refreshes at a steady rate, but the measured time between frames
// jitters; played as measured, every frame has its own length. This gives the display's period instead,
// as long as game time stays within `tolerance` of real time, so steady play has one frame length (smooth
// motion, and a run record that stores a length only when it changes). A lag past the tolerance (a stall,
// a new refresh rate) is played in one frame, and the period is measured again.
namespace engine {

class SteadyFrameTime {
public:
    static constexpr double kDefaultTolerance = 0.008; // half a frame at 60 Hz

    explicit SteadyFrameTime(double tolerance = kDefaultTolerance) : tolerance_(tolerance) {}
    // Takes the frame's measured length (seconds, not negative) and returns the length to play.
    double next(double measuredSeconds);

private:
    double tolerance_;
    double lag_ = 0;      // real time not yet played; within the tolerance of zero between frames
    double period_ = 0;   // the length given while steady; 0 until measured
    double measured_ = 0; // real time since the period was last measured
    int frames_ = 0;      // frames since then
};

} // namespace engine
