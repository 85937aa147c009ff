// The cost of a whole frame (update, physics, render submission; headless) with 1,000 dynamic bodies in
// the scene, against stepping the same bodies in a bare Box2D world. Both follow the game's clock: 60
// frames a second with physics at Time's fixed step, so five frames in six run one step.
//
// The bodies drift gravity-free through a grid, 2 m apart at one shared velocity: always awake, never
// touching, so every frame carries the same load (resting bodies would fall asleep, falling ones speed up).
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

namespace {

constexpr int kBodies = 1000;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr float kBoxSize = 0.5f;
constexpr engine::Vec2 kDrift{-2, 0.5f};

engine::Vec2 placeOf(int i) { return {static_cast<float>(i % 40) * 2, static_cast<float>(i / 40) * 2}; }

engine::EngineConfig quietConfig() {
    engine::EngineConfig config;
    config.echoLog = false;
    return config;
}

// A headless engine holding a camera and the bodies, each with a box collider and a sprite.
struct Scene {
    Scene() {
        engine::World& world = engine.world();
        world.create("camera").addComponent<engine::Camera>();
        std::vector<engine::RigidBody*> bodies;
        for (int i = 0; i < kBodies; ++i) {
            engine::Object& o = world.create("body");
            const engine::Vec2 at = placeOf(i);
            o.localPosition = {at.x, at.y, 0};
            auto& body = o.addComponent<engine::RigidBody>();
            body.gravityScale = 0;
            o.addComponent<engine::BoxCollider>().size = {kBoxSize, kBoxSize};
            auto& sprite = o.addComponent<engine::SpriteRenderer>();
            sprite.sprite = "props/crate";
            sprite.size = {kBoxSize, kBoxSize};
            bodies.push_back(&body);
        }
        world.wakePending();
        for (engine::RigidBody* body : bodies) body->setVelocity(kDrift);
    }

    engine::NullRenderBackend renderBackend;
    engine::NullAudioBackend audioBackend;
    engine::Engine engine{quietConfig(), renderBackend, audioBackend};
};

void engineFrame(benchmark::State& state) {
    Scene scene;
    const engine::InputFrame input;
    for (auto _ : state) scene.engine.runFrame(input, kFrameSeconds);
}

// The physics module's share of the frame: Physics::step alone, on the same clock.
void enginePhysics(benchmark::State& state) {
    Scene scene;
    engine::Time time;
    for (auto _ : state) {
        const int steps = time.beginFrame(kFrameSeconds);
        for (int i = 0; i < steps; ++i) scene.engine.physics().step(scene.engine.world(), time.fixedDeltaTime);
    }
}

void bareWorld(benchmark::State& state) {
    b2World world(b2Vec2(0, -9.81f));
    for (int i = 0; i < kBodies; ++i) {
        const engine::Vec2 at = placeOf(i);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(at.x, at.y);
        def.gravityScale = 0;
        def.fixedRotation = true;
        def.linearVelocity.Set(kDrift.x, kDrift.y);
        b2PolygonShape box;
        box.SetAsBox(kBoxSize / 2, kBoxSize / 2);
        world.CreateBody(&def)->CreateFixture(&box, 1 / (kBoxSize * kBoxSize)); // 1 kg, as RigidBody::mass
    }
    engine::Time time;
    for (auto _ : state) {
        const int steps = time.beginFrame(kFrameSeconds);
        for (int i = 0; i < steps; ++i) world.Step(time.fixedDeltaTime, 8, 3);
    }
}

} // namespace

BENCHMARK(engineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(enginePhysics)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWorld)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
