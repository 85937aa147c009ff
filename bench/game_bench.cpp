// Whole-level headless runs: how much faster than real time the level plays, and how long start-up takes.
#include "app/Options.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/render/Render.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

quorzy::app::Options benchOptions() {
    quorzy::app::Options options;
    options.headless = true;
    options.dataDir = std::filesystem::path(); // keep the saved state in memory
    options.scene.emplace(1, '1');                 // "1": the level, not the menu that opens by default
    return options;
}

// The level, headless and quiet, with its saved state in memory.
struct HeadlessLevel {
    explicit HeadlessLevel(const quorzy::app::Options& options) : engine(config(options), render, audio) {
        quorzy::app::startGame(engine, options);
    }
    static engine::EngineConfig config(const quorzy::app::Options& options) {
        engine::EngineConfig c = quorzy::app::engineConfig(options, 1280, 720, 96);
        c.dataDir.clear();
        c.echoLog = false;
        return c;
    }
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine;
};

// Ten minutes of game time in the level with a tap every 0.4 s.
void BM_TenMinutesOfLevel(benchmark::State& state) {
    const double gameSeconds = 600;
    const double frameTime = 1.0 / 60;
    for (auto _ : state) {
        auto options = benchOptions();
        options.invincible = true; // obstacles would otherwise end the run in seconds
        HeadlessLevel level(options);
        engine::Engine& engine = level.engine;
        auto script = engine::InputScript::parse("every 0.4 tap from 0.5\n");
        const auto frames = static_cast<long long>(gameSeconds / frameTime);
        const auto begin = std::chrono::steady_clock::now();
        for (long long i = 0; i < frames; ++i)
            engine.runFrame(script->next(static_cast<double>(i) * frameTime, frameTime, engine.screen()), frameTime);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.counters["times_real_time"] = gameSeconds / wall;
        state.counters["us_per_frame"] = wall * 1e6 / static_cast<double>(frames);
    }
}
BENCHMARK(BM_TenMinutesOfLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

// From nothing to the first frame of the level, headless.
void BM_HeadlessStartUp(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessLevel level(benchOptions());
        level.engine.runFrame({}, 1.0 / 60);
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_HeadlessStartUp)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
