#include "engine/time/SteadyFrameTime.h"

#include <algorithm>
#include <cmath>

namespace engine {

double SteadyFrameTime::next(double measuredSeconds) {
    lag_ += measuredSeconds;
    if (period_ > 0 && std::abs(lag_ - period_) <= tolerance_) {
        lag_ -= period_;
        measured_ += measuredSeconds;
        ++frames_;
        return period_;
    }
    // The period is the mean of the steady frames since the last measure; without any, this frame's length.
    period_ = frames_ > 0 ? measured_ / frames_ : measuredSeconds;
    measured_ = 0;
    frames_ = 0;
    const double played = std::max(lag_, 0.0);
    lag_ -= played;
    return played;
}

} // namespace engine
