// The level's spawning under load: a 30-minute run at the top speed tier (frame times, live objects,
// resident memory) and the cost of building, registering and removing obstacles from the templates.
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "game/GameStateManager.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "scenes/SceneTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f; // Time's fixed physics step

// The level in "play&earn" (every template in use), saved state in memory, the avatar untouchable
// and already past 40000 points, so the first scoring step puts it in the top speed tier.
struct BenchLevel {
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    std::unique_ptr<engine::Engine> engine;

    BenchLevel() {
        engine::EngineConfig config;
        config.echoLog = false;
        engine = std::make_unique<engine::Engine>(config, render, audio);
        engine->prefs().setString("mode", "play&earn");
        engine->prefs().setInt("MyScore", 40000);
        quorzy::scenes::registerAll(engine->scenes());
        engine->scenes().loadNow(quorzy::scenes::kLevel.name);
        frame();
        auto* avatar = quorzy::ZerazuScript::instance;
        avatar->CloseBoosterPanel();
        if (auto* c = avatar->object().getComponent<engine::CircleCollider>()) c->setEnabled(false);
        if (auto* body = avatar->object().getComponent<engine::RigidBody>()) body->gravityScale = 0;
        quorzy::GameStateManager::GameState = quorzy::GameState::Playing;
    }
    void frame() { engine->runFrame({}, 1.0 / 60); }
};

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void BM_ThirtyMinutesAtTopSpeed(benchmark::State& state) {
    for (auto _ : state) {
        BenchLevel level;
        const long frames = 30L * 60 * 60;
        double total = 0, worst = 0;
        std::size_t minObjects = SIZE_MAX, maxObjects = 0;
        long rssAfterMinute = 0;
        for (long f = 0; f < frames; ++f) {
            const auto begin = Clock::now();
            level.frame();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
            total += us;
            worst = std::max(worst, us);
            if (f >= 60 * 60) { // after the first minute, once the spawn speed has settled
                const std::size_t live = level.engine->world().objectCount();
                minObjects = std::min(minObjects, live);
                maxObjects = std::max(maxObjects, live);
            }
            if (f == 60 * 60) rssAfterMinute = residentKiB();
        }
        state.counters["mean_frame_us"] = total / static_cast<double>(frames);
        state.counters["worst_frame_us"] = worst;
        state.counters["live_objects_min"] = static_cast<double>(minObjects);
        state.counters["live_objects_max"] = static_cast<double>(maxObjects);
        state.counters["rss_growth_kib"] = static_cast<double>(residentKiB() - rssAfterMinute);
        state.counters["x_speed"] = quorzy::ZerazuScript::instance->XSpeed;
    }
}
BENCHMARK(BM_ThirtyMinutesAtTopSpeed)->Unit(benchmark::kSecond)->Iterations(1);

// One obstacle at a time, as the spawner sends them: built from its template, its colliders taken into the
// physics by one step, then destroyed and removed at the end of the frame, among the level's live objects.
void BM_SpawnStepAndDestroyAnObstacle(benchmark::State& state) {
    BenchLevel level;
    engine::World& world = level.engine->world();
    engine::Physics& physics = level.engine->physics();
    const auto& templates = world.findComponent<quorzy::SpawnerScript>()->SpawnObjects;
    std::size_t i = 0;
    for (auto _ : state) {
        engine::Object& o = world.instantiate(templates[i++ % templates.size()], {static_cast<float>(i % 100), 30, 0});
        physics.step(world, kStep);
        world.destroy(o);
        world.flushDestroys();
    }
    state.counters["us_per_obstacle"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["live_objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_SpawnStepAndDestroyAnObstacle)->Unit(benchmark::kMicrosecond);

// The same step with nothing spawned: the share of the figure above that the level costs anyway.
void BM_StepOfTheLevel(benchmark::State& state) {
    BenchLevel level;
    for (auto _ : state) level.engine->physics().step(level.engine->world(), kStep);
}
BENCHMARK(BM_StepOfTheLevel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
