// The window's cost: the level drawn into a real window at 1920x1080, paced at 60 frames a second, as
// the share of one core the process uses (run under a display, for example Xvfb with a 1920x1080 screen).
// The software renderer is measured; the accelerated one too, though without a GPU its GL driver draws
// on the CPU as well.
#include "app/Options.h"
#include "app/Session.h"
#include "bench/FrameStats.h"
#include "engine/audio/Audio.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void windowAtSixtyFps(benchmark::State& state, bool accelerated) {
    constexpr double kFrame = 1.0 / 60;
    constexpr int kFrames = 60 * 10;
    for (auto _ : state) {
        quorzy::app::Options options;
        options.dataDir = std::filesystem::path();
        options.invincible = true;
        options.scene.emplace(1, '1'); // "1": the level, not the still menu that opens by default
        engine::Log bootLog;
        engine::WindowConfig config;
        config.placement.width = 1920;
        config.placement.height = 1080;
        config.assetDir = quorzy::app::assetDirectory();
        config.cacheDir = quorzy::app::cacheDirectory();
        config.accelerated = accelerated;
        auto window = engine::SdlWindow::open(config, bootLog);
        if (!window) {
            state.SkipWithError(window.error().c_str());
            return;
        }
        engine::NullAudioBackend audio;
        const engine::Screen screen = (*window)->screen();
        engine::EngineConfig engineConfig = quorzy::app::engineConfig(options, screen.width, screen.height, screen.dpi);
        engineConfig.dataDir.clear();
        engineConfig.echoLog = false;
        engine::Engine engine(engineConfig, **window, audio);
        quorzy::app::startGame(engine, options);
        auto taps = engine::InputScript::parse("every 0.6 tap from 0.5\n");
        // A second to rasterise the sprites, then the measured frames.
        for (int i = 0; i < 60; ++i) engine.runFrame(taps->next(i * kFrame, kFrame, engine.screen()), kFrame);
        bench::FrameStats times;
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        auto next = wall0;
        for (int i = 60; i < 60 + kFrames; ++i) {
            std::optional<bool> focus;
            (*window)->poll(focus);
            times.time([&] { engine.runFrame(taps->next(i * kFrame, kFrame, engine.screen()), kFrame); });
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["core_percent"] = 100 * (processCpuSeconds() - cpu0) / wall;
        times.report(state);
    }
}

void BM_WindowSoftware1080p(benchmark::State& state) { windowAtSixtyFps(state, false); }
BENCHMARK(BM_WindowSoftware1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowAccelerated1080p(benchmark::State& state) { windowAtSixtyFps(state, true); }
BENCHMARK(BM_WindowAccelerated1080p)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
