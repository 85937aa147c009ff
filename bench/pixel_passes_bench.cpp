// The software renderer's post effects alone, over a 1920x1080 frame in memory: the level's bloom, and
// motion blur. Each iteration works on a fresh copy of the frame, made outside the timing. The passes do
// the same work whatever the pixels; this frame is a daylight sky, above the bloom's threshold in one
// channel everywhere, as in the level.
#include "engine/backend/sdl/PixelPasses.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr engine::BloomSettings kLevelBloom{.threshold = 0.8f, .intensity = 0.6f, .radius = 0.02f};

std::vector<std::uint32_t> skyFrame() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto red = static_cast<std::uint32_t>(120 + y * 80 / kHeight);
            const auto green = static_cast<std::uint32_t>(170 + (x * 3 + y) % 40);
            pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xff000000u | red << 16 | green << 8 | 250u;
        }
    return pixels;
}

template <class Pass> void timePass(benchmark::State& state, Pass&& pass) {
    const std::vector<std::uint32_t> sky = skyFrame();
    std::vector<std::uint32_t> frame = sky;
    for (auto _ : state) {
        state.PauseTiming();
        frame = sky;
        state.ResumeTiming();
        pass(engine::sdl::PixelFrame{frame.data(), kWidth, kHeight, kWidth});
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_Bloom1080p(benchmark::State& state) {
    engine::sdl::BloomPass bloom;
    timePass(state, [&](engine::sdl::PixelFrame frame) { bloom.apply(frame, kLevelBloom); });
}

void BM_MotionBlur1080p(benchmark::State& state) {
    engine::sdl::MotionBlurPass motion;
    timePass(state, [&](engine::sdl::PixelFrame frame) { motion.apply(frame, {.persistence = 0.6f}); });
}

BENCHMARK(BM_Bloom1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotionBlur1080p)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
