/*
 * Runs each callable under the steady clock and keeps its duration in microseconds, one sample per
 * call. Frames go through time() first; totalUs() and report() then read the samples without
 * changing them.
 */
#pragma once
// Per-frame wall times of a benchmark run, reported as mean, 99th percentile and worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

class FrameStats {
public:
    template <class F> void time(F&& frame) {
        const auto begin = std::chrono::steady_clock::now();
        frame();
        us_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    double totalUs() const {
        double total = 0;
        for (double us : us_) total += us;
        return total;
    }
    // Counters named `<prefix>mean_frame_us`, `<prefix>p99_frame_us` and `<prefix>worst_frame_us`.
    void report(benchmark::State& state, const std::string& prefix = "") const {
        // With no samples, size() - 1 would wrap around and back() would have no element to
        // return.
        if (us_.empty()) return;
        std::vector<double> sorted = us_;
        std::sort(sorted.begin(), sorted.end());
        // The cast truncates, so the index rounds down: 600 samples give 599 * 0.99 = 593.01,
        // index 593.
        const auto p99 = static_cast<std::size_t>(static_cast<double>(sorted.size() - 1) * 0.99);
        state.counters[prefix + "mean_frame_us"] = totalUs() / static_cast<double>(sorted.size());
        state.counters[prefix + "p99_frame_us"] = sorted[p99];
        state.counters[prefix + "worst_frame_us"] = sorted.back();
    }

private:
    std::vector<double> us_;
};

} // namespace bench
