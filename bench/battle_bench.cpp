// Boss battles under load: one battle with every boss emitter firing at once (normally one at a time
// fires) and a level-3 weapon, 2,000 and 4,000 live bullets at the emitters' speeds, and a 30-minute
// invincible run through many battles (live objects over time).
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/emitter/Emitter.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneManager.h"
#include "game/GameStateManager.h"
#include "game/SpawnerScript.h"
#include "game/ZerazuScript.h"
#include "game/boss/BossScript.h"
#include "scenes/PowerUpTemplates.h"
#include "scenes/SceneTable.h"

#include "bench/FrameStats.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// The MEGA-mode level, in play, the avatar floating in its lane with hits and deaths only logged.
struct BattleLevel {
    engine::NullRenderBackend render;
    engine::NullAudioBackend audio;
    std::unique_ptr<engine::Engine> engine;
    quorzy::ZerazuScript* avatar = nullptr;
    quorzy::SpawnerScript* spawner = nullptr;

    BattleLevel() {
        engine::EngineConfig config;
        config.echoLog = false;
        engine = std::make_unique<engine::Engine>(config, render, audio);
        engine->prefs().setString("mode", "megamode");
        quorzy::scenes::registerAll(engine->scenes());
        engine->scenes().loadNow(quorzy::scenes::kLevel.name);
        frame();
        quorzy::ZerazuScript::invincible = true;
        avatar = quorzy::ZerazuScript::instance;
        spawner = engine->world().findComponent<quorzy::SpawnerScript>();
        if (auto* body = avatar->object().getComponent<engine::RigidBody>()) body->gravityScale = 0;
        quorzy::GameStateManager::GameState = quorzy::GameState::Playing;
    }
    ~BattleLevel() { quorzy::ZerazuScript::invincible = false; }
    void frame() { engine->runFrame({}, 1.0 / 60); }
};

std::size_t liveBullets(engine::World& world) { return world.findComponents<engine::EmitterBullet>().size(); }

void BM_BossBattleAllEmittersWithLevelThreeWeapon(benchmark::State& state) {
    for (auto _ : state) {
        BattleLevel level;
        level.spawner->spawnBoss();
        level.avatar->SetBullets(3);
        level.frame();
        auto* boss = level.engine->world().findComponent<quorzy::BossScript>();
        // The boss outlasts the measurement: its bar never falls to the killing mark.
        boss->health = 1000000;
        const auto allFiring = [boss] {
            for (engine::Object* emitter : boss->emitters) emitter->setActive(true);
        };
        for (int f = 0; f < 60 * 10; ++f) { // past the shield phase, bullets at full count
            level.frame();
            if (boss->start) allFiring();
        }
        bench::FrameStats times;
        std::size_t most = 0;
        for (int f = 0; f < 60 * 60; ++f) {
            times.time([&] { level.frame(); });
            allFiring();
            most = std::max(most, liveBullets(level.engine->world()));
        }
        times.report(state);
        state.counters["live_bullets_max"] = static_cast<double>(most);
    }
}
BENCHMARK(BM_BossBattleAllEmittersWithLevelThreeWeapon)->Unit(benchmark::kMillisecond)->Iterations(1);

// Live bullets flying at 6 to 7 m/s, as the emitters fire them, in every direction from a spot high above
// the field, where they meet nothing: the cost of carrying them.
void BM_LiveBullets(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BattleLevel level;
        engine::World& world = level.engine->world();
        const engine::Template shot = quorzy::scenes::bulletTemplate("BossBullet", "bullets/boss_bullet", 0.1f);
        const engine::Vec3 centre = level.avatar->object().position();
        for (int i = 0; i < count; ++i) {
            engine::Object& b = world.instantiate(shot, {centre.x + 4 + static_cast<float>(i % 40) * 0.3f,
                                                         centre.y + 30 + static_cast<float>(i / 40) * 0.3f, 0});
            const float speed = 6 + static_cast<float>(i % 11) * 0.1f;
            b.addComponent<engine::EmitterBullet>().velocity = engine::rotated({speed, 0}, static_cast<float>(i % 360));
        }
        level.frame();
        bench::FrameStats times;
        for (int f = 0; f < 60 * 10; ++f) times.time([&] { level.frame(); });
        times.report(state);
        state.counters["live_bullets"] = static_cast<double>(liveBullets(world));
    }
}
BENCHMARK(BM_LiveBullets)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ThirtyMinutesThroughBossBattles(benchmark::State& state) {
    for (auto _ : state) {
        BattleLevel level;
        bench::FrameStats times;
        std::size_t minObjects = SIZE_MAX, maxObjects = 0, lastFiveMinutesMax = 0;
        const long frames = 30L * 60 * 60;
        for (long f = 0; f < frames; ++f) {
            times.time([&] { level.frame(); });
            if (f < 60 * 60) continue;
            const std::size_t live = level.engine->world().objectCount();
            minObjects = std::min(minObjects, live);
            maxObjects = std::max(maxObjects, live);
            if (f >= frames - 5 * 60 * 60) lastFiveMinutesMax = std::max(lastFiveMinutesMax, live);
        }
        const auto& lines = level.engine->log().lines();
        times.report(state);
        state.counters["boss_deaths"] = static_cast<double>(std::count(lines.begin(), lines.end(), "BossDeath"));
        state.counters["live_objects_min"] = static_cast<double>(minObjects);
        state.counters["live_objects_max"] = static_cast<double>(maxObjects);
        state.counters["live_objects_max_last_5min"] = static_cast<double>(lastFiveMinutesMax);
    }
}
BENCHMARK(BM_ThirtyMinutesThroughBossBattles)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
