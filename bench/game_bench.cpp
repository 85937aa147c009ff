// Whole-level headless runs: how much faster than real time the level plays, its frame times, and how
// long start-up takes.
#include "app/Options.h"
#include "app/Session.h"
#include "bench/FrameStats.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/render/Render.h"
#include "game/ZerazuScript.h"
#include "game/score/ScoreAddingManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

quorzy::app::Options benchOptions() {
    quorzy::app::Options options;
    options.headless = true;
    options.dataDir = std::filesystem::path(); // keep the saved state in memory
    options.scene.emplace(1, '1');             // "1": the level, not the menu that opens by default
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
    engine::HeadlessRenderBackend render;
    engine::NullAudioBackend audio;
    engine::Engine engine;
};

// Whether the avatar is inside the camera's view (it may fly above it, where nothing reaches it).
bool inView(engine::Engine& engine) {
    const auto* camera = engine.world().findComponent<engine::Camera>();
    const auto* avatar = quorzy::ZerazuScript::instance;
    if (!camera || !avatar) return false;
    const float y = avatar->object().position().y, centre = camera->object().position().y;
    return y >= centre - camera->orthographicSize && y <= centre + camera->orthographicSize;
}

// Ten minutes of game time in the level, flown by `script`, hits and deaths only logged.
void tenMinutesOfLevel(benchmark::State& state, const char* script) {
    const double gameSeconds = 600;
    const double frameTime = 1.0 / 60;
    for (auto _ : state) {
        auto options = benchOptions();
        options.invincible = true; // obstacles would otherwise end the run in seconds
        HeadlessLevel level(options);
        engine::Engine& engine = level.engine;
        auto taps = engine::InputScript::parse(script);
        const auto frames = static_cast<long long>(gameSeconds / frameTime);
        bench::FrameStats times;
        long long framesInView = 0;
        for (long long i = 0; i < frames; ++i) {
            times.time([&] {
                engine.runFrame(taps->next(static_cast<double>(i) * frameTime, frameTime, engine.screen()), frameTime);
            });
            framesInView += inView(engine) ? 1 : 0;
        }
        const auto& lines = engine.log().lines();
        state.counters["times_real_time"] = gameSeconds * 1e6 / times.totalUs();
        times.report(state);
        state.counters["in_view_percent"] = 100.0 * static_cast<double>(framesInView) / static_cast<double>(frames);
        state.counters["bosses_killed"] = static_cast<double>(std::count(lines.begin(), lines.end(), "BossDeath"));
        if (auto* score = quorzy::ScoreAddingManager::instance) state.counters["score"] = score->myScore;
    }
}

// As a player flies it: a tap about every 0.6 s holds the avatar in the field, where it meets the
// obstacles, pickups and bosses.
void BM_TenMinutesOfLevelAsPlayed(benchmark::State& state) { tenMinutesOfLevel(state, "every 0.6 tap from 0.5\n"); }
BENCHMARK(BM_TenMinutesOfLevelAsPlayed)->Unit(benchmark::kMillisecond)->Iterations(1);

// A tap every 0.4 s climbs off the top of the view after a while: a lighter load, kept for comparison.
void BM_TenMinutesOfLevelFastTaps(benchmark::State& state) { tenMinutesOfLevel(state, "every 0.4 tap from 0.5\n"); }
BENCHMARK(BM_TenMinutesOfLevelFastTaps)->Unit(benchmark::kMillisecond)->Iterations(1);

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
