// Window frame lengths: steady play gets one length that keeps game time with real time; stalls and a
// new refresh rate are caught up at once.
#include "engine/time/SteadyFrameTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// Feeds `measured` lengths; reports the distinct lengths played from frame `settle` on and the largest gap
// between real and game time at any frame.
struct Played {
    std::set<double> lengths;
    double worstLag = 0;
};
Played play(const std::vector<double>& measured, std::size_t settle) {
    engine::SteadyFrameTime steady;
    Played out;
    double real = 0, game = 0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        real += measured[i];
        const double length = steady.next(measured[i]);
        EXPECT_GE(length, 0);
        game += length;
        if (i >= settle) out.lengths.insert(length);
        out.worstLag = std::max(out.worstLag, std::abs(real - game));
    }
    return out;
}

std::vector<double> jittered(double period, int frames, double jitter) {
    std::vector<double> out;
    for (int i = 0; i < frames; ++i) out.push_back(period + jitter * std::sin(i * 2.7)); // deterministic jitter
    return out;
}

TEST(SteadyFrameTime, SteadyPlayGetsOneLengthAndKeepsRealTime) {
    const struct Case {
        const char* name;
        double period, jitter;
    } cases[] = {{"60 Hz", 1.0 / 60, 0.002}, {"144 Hz", 1.0 / 144, 0.001}, {"30 Hz", 1.0 / 30, 0.003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = play(jittered(c.period, 3600, c.jitter), 0);
        EXPECT_LE(p.lengths.size(), 10u) << "a minute of frames has a handful of lengths, not one a frame";
        EXPECT_LE(p.worstLag, engine::SteadyFrameTime::kDefaultTolerance + c.period);
    }
}

TEST(SteadyFrameTime, AStallOrANewRateIsCaughtUpAtOnce) {
    std::vector<double> measured = jittered(1.0 / 60, 600, 0.001);
    measured.push_back(0.25); // a dragged window
    const std::vector<double> faster = jittered(1.0 / 120, 600, 0.0005);
    measured.insert(measured.end(), faster.begin(), faster.end());
    const Played p = play(measured, 0);
    EXPECT_LE(p.worstLag, engine::SteadyFrameTime::kDefaultTolerance + 1.0 / 60) << "game time never falls behind";
    EXPECT_GT(*p.lengths.rbegin(), 0.24) << "the stall is played in one frame";
}

} // namespace
